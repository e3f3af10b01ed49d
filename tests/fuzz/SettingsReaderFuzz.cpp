// Any bytes as a settings file: reading must neither crash nor hang, a shortcut read must read back
// as it is written, and a key we write into whatever was there must read back as written.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "storage/IniFile.h"
#include "storage/SettingsFile.h"
#include "support/FakeFileSystem.h"
#include "support/FakeText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace wrenfold;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = "C:\\wrenfold.ini";

  fake::FakeFileSystem files;
  fake::FakeTextServices text;
  files.files[path] = bytes;
  auto read = ReadSettingsFile(files, path, text);
  for (const ShortcutId id : kShortcutIds) {
    const Hotkey hotkey = read.Shortcuts[id];
    if (!hotkey.Off() && !IsUsableHotkey(hotkey)) std::abort();
    if (ParseHotkey(FormatHotkey(hotkey)) != hotkey) std::abort();
  }
  SettingsLookup settings(text);
  settings.Take(std::move(read.Defaults), std::move(read.Special));
  if (!settings.Defaults().UseWrenfold) std::abort();
  for (std::size_t i = 0; i < settings.Special().Count(); ++i) {
    const auto& record = settings.Special()[i];
    if (record.AppName.empty()) std::abort();
    // A plain file name always finds a record (the first of its name).
    if (record.AppName.find_first_of("\\:") == std::string::npos && !settings.Find(record.AppName)) std::abort();
  }

  WriteDontShowCloseAllConf(files, path);
  const auto reread = IniDocument::Parse(files.files[path]);
  if (reread.ReadString("Default", "DontShowCloseAllConf") != "1") std::abort();
  return 0;
}
