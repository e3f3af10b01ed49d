#pragma once

#include <string>
#include <string_view>

#include "platform/System.h"

namespace wrenfold {

// Below HOMEDRIVE + HOMEPATH: the family's per-user folder of settings.
inline constexpr std::string_view kDataSubfolder = "\\Local Settings\\Application Data\\Pellbrook\\QuillmoorUtilities\\";

inline constexpr std::string_view kSettingsFileName = "wrenfold.ini";

// The settings file in a data folder (which ends with a backslash). The program and the hooks
// library both find it here.
[[nodiscard]] inline std::string SettingsFileIn(std::string_view dataFolder) {
  return std::string(dataFolder) + std::string(kSettingsFileName);
}

// The folder part of a path, with its trailing backslash ("" when the path names no folder).
[[nodiscard]] std::string FolderOf(std::string_view path);

// Where the settings file lives: beside the program when it runs from a removable drive, else in
// the per-user folder. An unset variable counts as empty.
[[nodiscard]] std::string DataFolderFor(bool programOnRemovableDrive, std::string_view programFolder,
                                        std::string_view homeDrive, std::string_view homePath);

// The data folder of a program run from `programFolder`, asked of the system. The program and the
// hooks library both find the settings file through here.
[[nodiscard]] std::string DataFolderOf(const ISystem& system, const std::string& programFolder);

}  // namespace wrenfold
