#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wrenfold {

// Reading an executable's version resource, as the system hands it out. Paths are ANSI text.
class IVersionResources {
 public:
  virtual ~IVersionResources() = default;
  // Size in bytes of the file's version resource; 0 when it has none or cannot be read.
  [[nodiscard]] virtual std::uint32_t VersionBlockSize(const std::string& path) const = 0;
  // The resource, `size` bytes; nothing when the system cannot read it.
  [[nodiscard]] virtual std::optional<std::vector<std::byte>> LoadVersionBlock(const std::string& path,
                                                                             std::uint32_t size) const = 0;
};

}  // namespace wrenfold
