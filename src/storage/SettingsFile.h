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

// Reads the whole file into one value, key by key as kSettingsKeys says: [Default] into the
// defaults, the don't-ask-again answers and the shortcuts, the per-application sections into the
// list. What is missing or unusable takes its default; a file that cannot be read gives all
// defaults. Never fails.
[[nodiscard]] Settings ReadSettingsFile(IFileSystem& files, const std::string& path, const ITextServices& text);

// Whether a write has the shortcuts' keys. The file written at first run has none: a missing key
// reads as the shortcut a new user gets.
enum class WithShortcuts : bool { No, Yes };

// Writes the settings, key by key as kSettingsKeys says; the file becomes exactly what is written.
// A fresh Settings without shortcuts is the file of a first run. The file is replaced in one step:
// on failure it raises "Unable to write to %s" and the file is left exactly as it was.
void StoreSettingsFile(IFileSystem& files, const std::string& path, const Settings& settings,
                       WithShortcuts shortcuts);

// Don't-ask-again answers written at once, as "1" in [Default]; failures as above.
void WriteDontShowCancelConf(IFileSystem& files, const std::string& path);
void WriteDontShowCloseAllConf(IFileSystem& files, const std::string& path);

// Size of a file in bytes; -1 when it does not exist or cannot be asked.
[[nodiscard]] std::int64_t FileSizeOf(IFileSystem& files, const std::string& path);

}  // namespace wrenfold
