#pragma once

#include "platform/VersionResources.h"

namespace wrenfold::win32 {

// The system's version-resource functions, from version.dll in the system folder, loaded on first
// use: never from the program's own folder, where anything may lie beside a downloaded program.
class Win32VersionResources final : public IVersionResources {
 public:
  [[nodiscard]] std::uint32_t VersionBlockSize(const std::string& path) const override;
  [[nodiscard]] std::optional<std::vector<std::byte>> LoadVersionBlock(const std::string& path,
                                                                     std::uint32_t size) const override;
};

}  // namespace wrenfold::win32
