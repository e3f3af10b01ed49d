#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "verinfo/VerInfo.h"

namespace wrenfold::fake {

// A node of a version resource as a resource compiler lays it out.
struct VersionNode {
  std::u16string name;
  std::vector<std::byte> value;
  bool text = false;
  std::vector<VersionNode> children;

  // A text value, stored with its terminating zero.
  static VersionNode Text(std::u16string name, const std::u16string& value);
};

// The 32-bit layout: lengths, names, 32-bit padding, values and children.
[[nodiscard]] std::vector<std::byte> BuildVersionBlock(const VersionNode& root);
[[nodiscard]] std::vector<std::byte> Bytes(const FixedFileInfo& info);
// Version 2.5.0.17; a string table per translation, the first with this description and each
// with the company name.
[[nodiscard]] std::vector<std::byte> TypicalVersionBlock(const std::u16string& description,
                                                        const std::vector<TranslationEntry>& translations);

// Version resources by file name; a file whose resource cannot be read is listed with nothing.
class FakeVersionResources final : public IVersionResources {
 public:
  [[nodiscard]] std::uint32_t VersionBlockSize(const std::string& path) const override {
    const auto found = sizes.find(path);
    return found == sizes.end() ? 0 : found->second;
  }
  [[nodiscard]] std::optional<std::vector<std::byte>> LoadVersionBlock(const std::string& path,
                                                                     std::uint32_t size) const override {
    const auto found = blocks.find(path);
    if (found == blocks.end() || size != found->second.size()) return std::nullopt;
    return found->second;
  }
  void Add(const std::string& path, std::vector<std::byte> block) {
    sizes[path] = static_cast<std::uint32_t>(block.size());
    blocks[path] = std::move(block);
  }
  std::map<std::string, std::uint32_t> sizes;
  std::map<std::string, std::vector<std::byte>> blocks;
};

}  // namespace wrenfold::fake
