// Our reading of version resources against the system's own query, on real files.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "support/FakeText.h"
#include "verinfo/VerInfo.h"
#include "verinfo/VersionBlock.h"
#include "win32/Win32Text.h"
#include "win32/Win32VersionResources.h"
#include "WinTestSupport.h"

namespace wrenfold {
namespace {

std::string WindowsFolder() {
  char folder[MAX_PATH + 1] = {};
  ::GetWindowsDirectoryA(folder, MAX_PATH);
  return folder;
}

// What the system's query answers for a path of the block, as bytes; nothing when it finds none.
std::optional<std::vector<std::byte>> SystemQuery(std::vector<std::byte>& block, const std::u16string& path,
                                                  bool text) {
  void* value = nullptr;
  UINT length = 0;
  std::wstring widePath(path.begin(), path.end());
  if (!::VerQueryValueW(block.data(), widePath.c_str(), &value, &length) || value == nullptr) return std::nullopt;
  // Texts are measured in characters, with their terminating zero; the rest in bytes.
  const std::size_t bytes = text ? length * sizeof(wchar_t) : length;
  const auto* start = static_cast<const std::byte*>(value);
  return std::vector<std::byte>(start, start + bytes);
}

std::u16string TextUpToZero(const std::vector<std::byte>& bytes) {
  std::u16string text;
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
    const auto c = static_cast<char16_t>(std::to_integer<unsigned>(bytes[at]) |
                                         (std::to_integer<unsigned>(bytes[at + 1]) << 8));
    if (c == 0) break;
    text += c;
  }
  return text;
}

TEST(VersionResources, OurQueriesAnswerAsTheSystemsOnRealFiles) {
  const win32::Win32VersionResources resources;
  const std::string files[] = {wintest::BinFolder() + "wrenfold.exe", WindowsFolder() + "\\notepad.exe",
                               WindowsFolder() + "\\system32\\kernel32.dll", WindowsFolder() + "\\regedit.exe"};
  int compared = 0;
  for (const auto& file : files) {
    const auto size = resources.VersionBlockSize(file);
    if (size == 0) continue;
    auto block = resources.LoadVersionBlock(file, size);
    ASSERT_TRUE(block) << file;

    const auto fixed = SystemQuery(*block, u"\\", false);
    const auto ours = QueryVersionValue(*block, u"\\");
    ASSERT_EQ(fixed.has_value(), ours.has_value()) << file;
    if (fixed) EXPECT_EQ(*fixed, std::vector<std::byte>(ours->data.begin(), ours->data.end())) << file;

    const auto table = SystemQuery(*block, u"\\VarFileInfo\\Translation", false);
    const auto translations = ReadTranslations(*block);
    EXPECT_EQ(table ? table->size() / 4 : 0, translations.size()) << file;
    for (const auto& translation : translations) {
      char key[9];
      std::snprintf(key, sizeof key, "%04X%04X", translation.language, translation.codePage);
      const std::u16string wideKey(key, key + 8);
      for (const std::u16string name : {u"FileDescription", u"CompanyName", u"ProductName", u"NoSuchValue"}) {
        const auto theirs = SystemQuery(*block, u"\\StringFileInfo\\" + wideKey + u"\\" + name, true);
        EXPECT_EQ(ReadVersionString(*block, wideKey, name), theirs ? TextUpToZero(*theirs) : u"")
            << file << " " << key << " " << std::string(name.begin(), name.end());
        ++compared;
      }
    }
  }
  // Our own program has a resource at least; without it nothing was compared.
  EXPECT_GE(compared, 4);
}

TEST(VersionResources, TheDescriptionOfOurOwnProgram) {
  const win32::Win32VersionResources resources;
  const fake::FakeTextServices text;
  const std::string exe = wintest::BinFolder() + "wrenfold.exe";
  EXPECT_EQ(GetFileDescription(resources, text, std::u16string(exe.begin(), exe.end())), u"Wrenfold");
  // A file without a resource.
  const std::string plain = wintest::BinFolder() + "no-such-file.exe";
  EXPECT_EQ(resources.VersionBlockSize(plain), 0u);
  EXPECT_THROW((void)GetFileDescription(resources, text, std::u16string(plain.begin(), plain.end())), Error);
}

}  // namespace
}  // namespace wrenfold
