#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Text.h"
#include "platform/VersionResources.h"

namespace wrenfold {

inline constexpr std::string_view kCantLoadVersionInfo = "Can't load version information";
inline constexpr std::string_view kCantReadFixedInfo = "Can't read fixed file information";
inline constexpr std::string_view kFixedInfoWrongSize = "Fixed file information record wrong size";
inline constexpr std::string_view kNoSuchTranslation = "No such translation in the version information";

// VS_FIXEDFILEINFO: thirteen 32-bit fields, as the resource stores them.
struct FixedFileInfo {
  std::uint32_t dwSignature = 0, dwStrucVersion = 0, dwFileVersionMS = 0, dwFileVersionLS = 0,
                dwProductVersionMS = 0, dwProductVersionLS = 0, dwFileFlagsMask = 0, dwFileFlags = 0, dwFileOS = 0,
                dwFileType = 0, dwFileSubtype = 0, dwFileDateMS = 0, dwFileDateLS = 0;
  friend bool operator==(const FixedFileInfo&, const FixedFileInfo&) = default;
};
inline constexpr std::size_t kFixedFileInfoSize = 52;

// One entry of a resource's translation table.
struct TranslationEntry {
  std::uint16_t language = 0;
  std::uint16_t codePage = 0;
  friend bool operator==(const TranslationEntry&, const TranslationEntry&) = default;
};
using TranslationList = std::vector<TranslationEntry>;

// Size of the file's version resource; 0 without one.
[[nodiscard]] std::uint32_t VersionBlockSize(const IVersionResources& resources, const std::string& fileName);
// The resource, `size` bytes; raises "Can't load version information".
[[nodiscard]] std::vector<std::byte> LoadVersionBlock(const IVersionResources& resources, const std::string& fileName,
                                                      std::uint32_t size);
// The fixed record at "\"; raises when it is missing or not exactly 52 bytes.
[[nodiscard]] FixedFileInfo ReadFixedInfo(std::span<const std::byte> block);
// The table at "\VarFileInfo\Translation"; whole entries only; empty without one.
[[nodiscard]] TranslationList ReadTranslations(std::span<const std::byte> block);
// The text at "\StringFileInfo\<key>\<name>" up to its terminating zero; empty without one.
[[nodiscard]] std::u16string ReadVersionString(std::span<const std::byte> block, std::u16string_view key,
                                               std::u16string_view name);

// An executable's version resource, read once at construction.
class VersionInfo {
 public:
  // Raises the errors of LoadVersionBlock and ReadFixedInfo; a file without a resource gives an
  // empty object.
  VersionInfo(const IVersionResources& resources, const std::string& fileName);

  FixedFileInfo FixedInfo;
  TranslationList Translations;
  bool HasVersionInfo = false;

  // The language and code page of translation `index` as eight upper-case hex digits, e.g.
  // "040904E4"; raises for an index outside the table.
  [[nodiscard]] std::u16string TranslationKey(std::size_t index) const;
  [[nodiscard]] std::u16string StringValue(std::u16string_view key, std::u16string_view name) const;

 private:
  std::vector<std::byte> Block;
};

// The "FileDescription" of the executable at `path` under its first translation. Raises when the
// file has no resource or no translation, and the errors of VersionInfo. The text stays UTF-16 all
// the way: a description in any script shows as written.
[[nodiscard]] std::u16string GetFileDescription(const IVersionResources& resources, const ITextServices& text,
                                                std::u16string_view path);

}  // namespace wrenfold
