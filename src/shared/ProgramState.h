#pragma once
// The program's name and what it knows of itself.

#include <string>
#include <string_view>

#include "shared/Folders.h"

namespace wrenfold {

inline constexpr std::string_view kApplicationTitle = "Wrenfold";

// What the program knows of itself, found at start-up and read by its windows.
struct ProgramState {
  std::string ExePath;  // the program's own executable
  std::string ProgramFolder;
  std::string DataFolder;
  std::string UpdaterPath;
  std::string VersionString;
  std::string StartupFolder;
  std::string HelpFile;
  unsigned HooksMessage = 0;
  unsigned ClearWindowMenuMessage = 0;
  bool HooksActive = false;
  bool SessionEnding = false;

  [[nodiscard]] std::string SettingsFilePath() const { return SettingsFileIn(DataFolder); }
};

}  // namespace wrenfold
