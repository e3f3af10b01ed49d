#include "verinfo/VersionBlock.h"

#include <algorithm>
#include <cstdint>

namespace wrenfold {
namespace {

// Every node: wLength, wValueLength, wType, then its zero-terminated UTF-16 name, padding to a
// 32-bit boundary, its value, padding, and its children up to wLength.
constexpr std::size_t kHeaderSize = 6;
constexpr std::uint16_t kTextType = 1;

std::uint16_t Word(std::span<const std::byte> block, std::size_t offset) {
  return static_cast<std::uint16_t>(std::to_integer<unsigned>(block[offset]) |
                                    (std::to_integer<unsigned>(block[offset + 1]) << 8));
}

// Offsets count from the start of the block, which the system hands out 32-bit aligned.
constexpr std::size_t AlignUp(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

struct Node {
  std::size_t start = 0;
  std::size_t end = 0;       // one past its last byte
  std::size_t nameStart = 0;
  std::size_t nameLength = 0;  // in characters, without the zero
  std::size_t valueStart = 0;
  std::size_t valueSize = 0;   // in bytes
  bool text = false;
  std::size_t childrenStart = 0;
};

// The node at `start`, which must lie wholly before `limit`.
std::optional<Node> ReadNode(std::span<const std::byte> block, std::size_t start, std::size_t limit) {
  if (start > limit || limit - start < kHeaderSize) return std::nullopt;
  Node node;
  node.start = start;
  const std::size_t length = Word(block, start);
  if (length < kHeaderSize || length > limit - start) return std::nullopt;
  node.end = start + length;
  const std::size_t valueLength = Word(block, start + 2);
  node.text = Word(block, start + 4) == kTextType;

  node.nameStart = start + kHeaderSize;
  std::size_t at = node.nameStart;
  for (;; at += 2) {
    if (node.end - at < 2) return std::nullopt;  // no zero before the node ends
    if (Word(block, at) == 0) break;
  }
  node.nameLength = (at - node.nameStart) / 2;
  node.valueStart = AlignUp(at + 2);
  // A text's length counts characters. A value said to run past its node is cut at the node's
  // end, as some resource compilers count text in bytes.
  const std::size_t wanted = node.text ? valueLength * 2 : valueLength;
  if (node.valueStart >= node.end) {
    node.valueStart = node.end;
    node.valueSize = 0;
  } else {
    node.valueSize = std::min(wanted, node.end - node.valueStart);
  }
  node.childrenStart = AlignUp(node.valueStart + node.valueSize);
  return node;
}

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c; }

bool NameIs(std::span<const std::byte> block, const Node& node, std::u16string_view name) {
  if (node.nameLength != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (AsciiLower(static_cast<char16_t>(Word(block, node.nameStart + 2 * i))) != AsciiLower(name[i])) return false;
  }
  return true;
}

std::optional<Node> FindChild(std::span<const std::byte> block, const Node& parent, std::u16string_view name) {
  // Each child takes at least a header, so the walk ends.
  for (std::size_t at = parent.childrenStart; at < parent.end;) {
    const auto child = ReadNode(block, at, parent.end);
    if (!child) return std::nullopt;
    if (NameIs(block, *child, name)) return child;
    at = AlignUp(child->end);
  }
  return std::nullopt;
}

}  // namespace

std::optional<VersionValue> QueryVersionValue(std::span<const std::byte> block, std::u16string_view path) {
  auto node = ReadNode(block, 0, block.size());
  if (!node) return std::nullopt;
  while (!path.empty()) {
    const auto cut = path.find(u'\\');
    const auto name = path.substr(0, cut);
    path = cut == std::u16string_view::npos ? std::u16string_view() : path.substr(cut + 1);
    if (name.empty()) continue;
    node = FindChild(block, *node, name);
    if (!node) return std::nullopt;
  }
  return VersionValue{block.subspan(node->valueStart, node->valueSize), node->text};
}

}  // namespace wrenfold
