#pragma once

#include <string>
#include <string_view>

#include "platform/LogonTask.h"
#include "platform/System.h"

namespace wrenfold {

inline constexpr int kCsidlStartup = 7;
inline constexpr std::string_view kShortcutName = "Wrenfold";

// A shell special folder with a trailing backslash; empty when the shell cannot give it.
[[nodiscard]] std::string GetSpecialFolderPath(const ISystem& system, int csidl);

// Saves folder\name.lnk pointing at target, started in target's folder, with target's first icon.
[[nodiscard]] bool CreateShortcut(ISystem& system, const std::string& folder, const std::string& target, std::string_view name);

// The start-at-logon setting is the existence of this shortcut in the Startup folder.
[[nodiscard]] std::string StartAtLogonShortcut(const std::string& startupFolder);
[[nodiscard]] bool StartAtLogonShortcutExists(const ISystem& system, const std::string& startupFolder);

// A new user's program starts at logon: the first run makes the shortcut.
inline constexpr bool kNewUserStartsAtLogon = true;

// Creates the shortcut when ticked and missing (an existing one is left as it is, wherever it
// points); deletes it when clear and present. Nothing is reported, and nothing is done without a
// Startup folder. Neither outcome is reported: the box shows the file system as it stands.
void ApplyStartAtLogon(ISystem& system, const std::string& startupFolder, const std::string& exePath, bool ticked);

// How the program starts at logon: by the shortcut, or with administrator rights by the user's
// logon task, which then stands in the shortcut's place.
struct LogonStart {
  bool atLogon = false;
  bool withAdminRights = false;
  friend bool operator==(const LogonStart&, const LogonStart&) = default;
};

// As the Startup folder and the task scheduler stand; without a task port, by the shortcut alone.
[[nodiscard]] LogonStart CurrentLogonStart(const ISystem& system, const ILogonTask* task,
                                           const std::string& startupFolder);

// Makes the logon start what is wanted. The task is registered or removed first, which may ask for
// administrator rights; when that step is refused or fails, nothing else changes and its outcome
// is the answer. The shortcut goes where the task stands, and comes back where it goes.
[[nodiscard]] ElevatedStep ApplyLogonStart(ISystem& system, ILogonTask* task, const std::string& startupFolder,
                                           const std::string& exePath, LogonStart wanted);

}  // namespace wrenfold
