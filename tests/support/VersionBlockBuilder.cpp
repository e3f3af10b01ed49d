#include "support/VersionBlockBuilder.h"

#include <cstdint>
#include <cstring>

namespace wrenfold::fake {
namespace {

void PutWord(std::vector<std::byte>& out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<std::byte>(value & 0xFF);
  out[at + 1] = static_cast<std::byte>(value >> 8);
}

void Append(std::vector<std::byte>& out, std::uint16_t value) {
  out.push_back(static_cast<std::byte>(value & 0xFF));
  out.push_back(static_cast<std::byte>(value >> 8));
}

void Pad(std::vector<std::byte>& out) {
  while (out.size() % 4 != 0) out.push_back(std::byte{0});
}

// Nodes start on 32-bit boundaries of the block, so each is laid out from an aligned start.
void Lay(std::vector<std::byte>& out, const VersionNode& node) {
  Pad(out);
  const std::size_t start = out.size();
  out.resize(start + 6);
  for (const char16_t c : node.name) Append(out, c);
  Append(out, 0);
  Pad(out);
  out.insert(out.end(), node.value.begin(), node.value.end());
  for (const auto& child : node.children) Lay(out, child);
  PutWord(out, start, static_cast<std::uint16_t>(out.size() - start));
  PutWord(out, start + 2, static_cast<std::uint16_t>(node.text ? node.value.size() / 2 : node.value.size()));
  PutWord(out, start + 4, node.text ? 1 : 0);
}

}  // namespace

VersionNode VersionNode::Text(std::u16string name, const std::u16string& value) {
  VersionNode node{std::move(name), {}, true, {}};
  for (const char16_t c : value) Append(node.value, c);
  Append(node.value, 0);
  return node;
}

std::vector<std::byte> BuildVersionBlock(const VersionNode& root) {
  std::vector<std::byte> out;
  Lay(out, root);
  return out;
}

std::vector<std::byte> Bytes(const FixedFileInfo& info) {
  std::vector<std::byte> out(sizeof info);
  std::memcpy(out.data(), &info, sizeof info);
  return out;
}

std::vector<std::byte> TypicalVersionBlock(const std::u16string& description,
                                           const std::vector<TranslationEntry>& translations) {
  FixedFileInfo fixed;
  fixed.dwSignature = 0xFEEF04BD;
  fixed.dwStrucVersion = 0x00010000;
  fixed.dwFileVersionMS = 0x00020005;
  fixed.dwFileVersionLS = 0x00000011;
  fixed.dwFileOS = 0x00040004;
  fixed.dwFileType = 1;
  VersionNode strings{u"StringFileInfo"};
  std::vector<std::byte> table;
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  for (std::size_t i = 0; i < translations.size(); ++i) {
    std::u16string key;
    for (const std::uint16_t part : {translations[i].language, translations[i].codePage}) {
      for (int shift = 12; shift >= 0; shift -= 4) key += kDigits[(part >> shift) & 0xF];
    }
    VersionNode entries{key};
    entries.children.push_back(VersionNode::Text(u"CompanyName", u"Pellbrook"));
    if (i == 0) entries.children.push_back(VersionNode::Text(u"FileDescription", description));
    entries.children.push_back(VersionNode::Text(u"FileVersion", u"2.5.0.17"));
    strings.children.push_back(std::move(entries));
    Append(table, translations[i].language);
    Append(table, translations[i].codePage);
  }
  VersionNode root{u"VS_VERSION_INFO", Bytes(fixed)};
  root.children.push_back(std::move(strings));
  root.children.push_back(VersionNode{u"VarFileInfo", {}, false, {VersionNode{u"Translation", table}}});
  return BuildVersionBlock(root);
}

}  // namespace wrenfold::fake
