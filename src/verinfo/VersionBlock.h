#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace wrenfold {

// One value of a version resource: its bytes, and whether it is text (UTF-16, up to its
// terminating zero).
struct VersionValue {
  std::span<const std::byte> data;
  bool text = false;
};

// Finds the value at a path of a version resource as a file holds it (the 32-bit layout:
// VS_VERSIONINFO and its children), the way the system's version query does: "\" is the root's
// value (the fixed file information), "\VarFileInfo\Translation" the translation table,
// "\StringFileInfo\040904E4\FileDescription" a text. Names are compared without regard to the
// case of ASCII letters. The block comes from a file and is not trusted: every length and offset
// is checked against it, nothing outside it is ever read, and a malformed node answers nothing.
[[nodiscard]] std::optional<VersionValue> QueryVersionValue(std::span<const std::byte> block, std::u16string_view path);

}  // namespace wrenfold
