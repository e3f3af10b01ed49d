#pragma once

#include <windows.h>

#include <string>

#include "platform/System.h"
#include "win32/ProgramPath.h"

namespace wrenfold::win32 {

class Win32System final : public ISystem {
 public:
  [[nodiscard]] std::string ExecutablePath() const override;
  [[nodiscard]] DriveKind DriveKindOf(const std::string& folder) const override;
  [[nodiscard]] std::string EnvironmentVariable(const std::string& name) const override;
  [[nodiscard]] bool ForceDirectories(const std::string& folder) override;
  [[nodiscard]] std::optional<std::string> ReadMachineText(const std::string& key,
                                                           const std::string& name) const override;
  [[nodiscard]] bool FileExists(const std::string& path) const override;
  [[nodiscard]] bool RemoveFile(const std::string& path) override;
  [[nodiscard]] std::optional<std::string> SpecialFolder(int csidl) const override;
  [[nodiscard]] bool SaveShellLink(const std::string& linkPath, const std::string& target,
                                   const std::string& workingFolder, const std::string& iconPath,
                                   int iconIndex) override;
  [[nodiscard]] std::optional<std::array<std::uint16_t, 4>> FileVersion(const std::string& path) const override;
};

}  // namespace wrenfold::win32
