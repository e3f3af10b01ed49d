#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "shared/Folders.h"
#include "settings/SettingsIndex.h"
#include "settings/TraySettings.h"

namespace wrenfold {

// The controls of the settings window's "Common" page that the settings file is written from.
// The values here are those of a fresh settings window.
struct CommonPageState {
  int rgTrayingDestination = -1;  // selected choice: 0 "Minimize to tray", 1 "Hide", -1 none
  bool cbReplMinWithTray = false;
  bool cbHideByRC = true;
  bool cbShowOnFocusSteal = true;
  bool cbSkipAnimation = false;
};

// Reads the whole file: [Default] into the defaults and the don't-ask-again answers, the
// per-application sections into the list. What is missing or unusable takes its default; a file
// that cannot be read gives all defaults. Never fails.
[[nodiscard]] Settings ReadSettingsFile(IFileSystem& files, const std::string& path, const ITextServices& text);

// Writes every setting, the shortcuts when given (the file written at first run has none: a missing
// key reads as the shortcut a new user gets); the file becomes exactly what is written. It is
// replaced in one step: on failure it raises "Unable to write to %s" and the file is left exactly
// as it was.
void StoreSettingsFile(IFileSystem& files, const std::string& path, const CommonPageState& common,
                       const DontShowFlags& flags, const TTraySettingsList& special,
                       const ShortcutSettings* shortcuts = nullptr);

// Don't-ask-again answers written at once, as "1" in [Default]; failures as above.
void WriteDontShowCancelConf(IFileSystem& files, const std::string& path);
void WriteDontShowCloseAllConf(IFileSystem& files, const std::string& path);

// Size of a file in bytes; -1 when it does not exist or cannot be asked.
[[nodiscard]] std::int64_t FileSizeOf(IFileSystem& files, const std::string& path);

}  // namespace wrenfold
