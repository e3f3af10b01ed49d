#pragma once

#include <cstddef>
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
                                                        const std::vector<TTransRec>& translations);

}  // namespace wrenfold::fake
