#include "verinfo/VerInfo.h"

#include <cstring>

#include "platform/Error.h"
#include "verinfo/VersionBlock.h"

namespace wrenfold {

std::uint32_t VersionBlockSize(const IVersionResources& resources, const std::string& fileName) {
  return resources.VersionBlockSize(fileName);
}

std::vector<std::byte> LoadVersionBlock(const IVersionResources& resources, const std::string& fileName,
                                        std::uint32_t size) {
  auto block = resources.LoadVersionBlock(fileName, size);
  if (!block) throw Error(std::string(kCantLoadVersionInfo));
  return std::move(*block);
}

FixedFileInfo ReadFixedInfo(std::span<const std::byte> block) {
  const auto value = QueryVersionValue(block, u"\\");
  if (!value) throw Error(std::string(kCantReadFixedInfo));
  if (value->data.size() != kFixedFileInfoSize) throw Error(std::string(kFixedInfoWrongSize));
  std::uint32_t fields[13];
  static_assert(sizeof fields == kFixedFileInfoSize && sizeof(FixedFileInfo) == kFixedFileInfoSize);
  // Little-endian, as the resource is and as every Windows machine is.
  for (std::size_t i = 0; i < 13; ++i) {
    std::uint32_t field = 0;
    for (std::size_t b = 0; b < 4; ++b) field |= std::to_integer<std::uint32_t>(value->data[4 * i + b]) << (8 * b);
    fields[i] = field;
  }
  FixedFileInfo info;
  std::memcpy(&info, fields, sizeof info);
  return info;
}

TranslationList ReadTranslations(std::span<const std::byte> block) {
  TranslationList table;
  const auto value = QueryVersionValue(block, u"\\VarFileInfo\\Translation");
  if (!value) return table;
  const auto word = [&](std::size_t at) {
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(value->data[at]) |
                                      (std::to_integer<unsigned>(value->data[at + 1]) << 8));
  };
  for (std::size_t at = 0; at + 4 <= value->data.size(); at += 4) table.push_back({word(at), word(at + 2)});
  return table;
}

std::u16string ReadVersionString(std::span<const std::byte> block, std::u16string_view key, std::u16string_view name) {
  std::u16string path = u"\\StringFileInfo\\";
  path.append(key).append(u"\\").append(name);
  const auto value = QueryVersionValue(block, path);
  if (!value) return {};
  std::u16string text;
  for (std::size_t at = 0; at + 2 <= value->data.size(); at += 2) {
    const auto c = static_cast<char16_t>(std::to_integer<unsigned>(value->data[at]) |
                                         (std::to_integer<unsigned>(value->data[at + 1]) << 8));
    if (c == u'\0') break;
    text += c;
  }
  return text;
}

VersionInfo::VersionInfo(const IVersionResources& resources, const std::string& fileName) {
  const auto size = VersionBlockSize(resources, fileName);
  HasVersionInfo = size > 0;
  if (!HasVersionInfo) return;
  Block = LoadVersionBlock(resources, fileName, size);
  FixedInfo = ReadFixedInfo(Block);
  Translations = ReadTranslations(Block);
}

std::u16string VersionInfo::TranslationKey(std::size_t index) const {
  if (index >= Translations.size()) throw Error(std::string(kNoSuchTranslation));
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string key;
  for (const std::uint16_t part : {Translations[index].language, Translations[index].codePage}) {
    for (int shift = 12; shift >= 0; shift -= 4) key += kDigits[(part >> shift) & 0xF];
  }
  return key;
}

std::u16string VersionInfo::StringValue(std::u16string_view key, std::u16string_view name) const {
  if (Block.empty()) return {};
  return ReadVersionString(Block, key, name);
}

std::u16string GetFileDescription(const IVersionResources& resources, const ITextServices& text,
                                  std::u16string_view path) {
  const VersionInfo info(resources, text.WideToAnsi(path));
  return info.StringValue(info.TranslationKey(0), u"FileDescription");
}

}  // namespace wrenfold
