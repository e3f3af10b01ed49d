// Our reading of version resources against the system's own query, on real files.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/Error.h"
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

// Real files of the system and our own program. Wine's notepad carries no version resource, so
// its description must fail as the system finds none; the others carry one with a description,
// so a comparison of real text never drops out unseen.
struct RealFile {
  std::string path;
  bool hasDescription;
};

std::vector<RealFile> RealFiles() {
  return {{wintest::BinFolder() + "wrenfold.exe", true},
          {WindowsFolder() + "\\notepad.exe", false},
          {WindowsFolder() + "\\regedit.exe", true},
          {WindowsFolder() + "\\system32\\kernel32.dll", true}};
}

std::string Key(const TranslationEntry& translation) {
  char key[9];
  std::snprintf(key, sizeof key, "%04X%04X", translation.language, translation.codePage);
  return key;
}

// The description as the system's own functions give it, from a block the system loaded: the
// "FileDescription" under the first translation, "" when there is none there. Nothing when our
// reader must refuse the file: no resource, no fixed record of 52 bytes, no translation.
std::optional<std::u16string> SystemDescription(const std::string& file) {
  const std::wstring path(file.begin(), file.end());
  DWORD unused = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &unused);
  if (size == 0) return std::nullopt;
  std::vector<std::byte> block(size);
  if (!::GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return std::nullopt;
  const auto fixed = SystemQuery(block, u"\\", false);
  if (!fixed || fixed->size() != kFixedFileInfoSize) return std::nullopt;
  const auto table = SystemQuery(block, u"\\VarFileInfo\\Translation", false);
  if (!table || table->size() < 4) return std::nullopt;
  const TranslationEntry first{static_cast<std::uint16_t>(std::to_integer<unsigned>((*table)[0]) |
                                                   (std::to_integer<unsigned>((*table)[1]) << 8)),
                        static_cast<std::uint16_t>(std::to_integer<unsigned>((*table)[2]) |
                                                   (std::to_integer<unsigned>((*table)[3]) << 8))};
  const std::string key = Key(first);
  const auto description =
      SystemQuery(block, u"\\StringFileInfo\\" + std::u16string(key.begin(), key.end()) + u"\\FileDescription", true);
  return description ? TextUpToZero(*description) : u"";
}

TEST(VersionResources, OurQueriesAnswerAsTheSystemsOnRealFiles) {
  const win32::Win32VersionResources resources;
  for (const auto& [file, hasDescription] : RealFiles()) {
    const auto size = resources.VersionBlockSize(file);
    if (size == 0) {
      EXPECT_FALSE(hasDescription) << file << " has no version resource";
      continue;
    }
    auto block = resources.LoadVersionBlock(file, size);
    ASSERT_TRUE(block) << file;

    const auto fixed = SystemQuery(*block, u"\\", false);
    const auto ours = QueryVersionValue(*block, u"\\");
    ASSERT_EQ(fixed.has_value(), ours.has_value()) << file;
    if (fixed) {
      EXPECT_EQ(*fixed, std::vector<std::byte>(ours->data.begin(), ours->data.end())) << file;
    }

    const auto table = SystemQuery(*block, u"\\VarFileInfo\\Translation", false);
    const auto translations = ReadTranslations(*block);
    EXPECT_EQ(table ? table->size() / 4 : 0, translations.size()) << file;
    EXPECT_FALSE(hasDescription && translations.empty()) << file << " has no translation";
    for (const auto& translation : translations) {
      const std::string key = Key(translation);
      const std::u16string wideKey(key.begin(), key.end());
      for (const std::u16string name : {u"FileDescription", u"CompanyName", u"ProductName", u"NoSuchValue"}) {
        const auto theirs = SystemQuery(*block, u"\\StringFileInfo\\" + wideKey + u"\\" + name, true);
        EXPECT_EQ(ReadVersionString(*block, wideKey, name), theirs ? TextUpToZero(*theirs) : u"")
            << file << " " << key << " " << std::string(name.begin(), name.end());
      }
    }
  }
}

TEST(VersionResources, DescriptionsOfRealFilesAreTheSystems) {
  const win32::Win32VersionResources resources;
  const win32::Win32TextServices text;
  for (const auto& [file, hasDescription] : RealFiles()) {
    const auto theirs = SystemDescription(file);
    if (hasDescription) {
      ASSERT_TRUE(theirs) << file << " has no usable version resource";
      EXPECT_NE(*theirs, u"") << file;
    }
    const std::u16string path(file.begin(), file.end());
    if (theirs) {
      EXPECT_EQ(GetFileDescription(resources, text, path), *theirs) << file;
    } else {
      EXPECT_THROW((void)GetFileDescription(resources, text, path), Error) << file;
    }
  }
  // A file that is not there has no resource either.
  const std::string missing = wintest::BinFolder() + "no-such-file.exe";
  EXPECT_EQ(resources.VersionBlockSize(missing), 0u);
  EXPECT_THROW((void)GetFileDescription(resources, text, std::u16string(missing.begin(), missing.end())), Error);
}

}  // namespace
}  // namespace wrenfold
