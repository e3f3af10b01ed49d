#include "storage/StartAtLogon.h"

#include "shared/Folders.h"

namespace wrenfold {

std::string GetSpecialFolderPath(const ISystem& system, int csidl) {
  const auto folder = system.SpecialFolder(csidl);
  return folder && !folder->empty() ? *folder + "\\" : std::string();
}

bool CreateShortcut(ISystem& system, const std::string& folder, const std::string& target, std::string_view name) {
  std::string link = folder;
  if (link.empty() || link.back() != '\\') link += '\\';
  link += name;
  link += ".lnk";
  return system.SaveShellLink(link, target, FolderOf(target), target, 0);
}

std::string StartAtLogonShortcut(const std::string& startupFolder) {
  return startupFolder + std::string(kShortcutName) + ".lnk";
}

bool StartAtLogonShortcutExists(const ISystem& system, const std::string& startupFolder) {
  return !startupFolder.empty() && system.FileExists(StartAtLogonShortcut(startupFolder));
}

void ApplyStartAtLogon(ISystem& system, const std::string& startupFolder, const std::string& exePath, bool ticked) {
  // Without a Startup folder the shortcut's path would be relative to wherever we run.
  if (startupFolder.empty()) return;
  const auto shortcut = StartAtLogonShortcut(startupFolder);
  const bool exists = system.FileExists(shortcut);
  if (ticked && !exists) {
    // Starting at logon is a convenience: a shortcut we could not save costs nothing else.
    (void)CreateShortcut(system, startupFolder, exePath, kShortcutName);
  } else if (!ticked && exists) {
    (void)system.RemoveFile(shortcut);
  }
}

LogonStart CurrentLogonStart(const ISystem& system, const ILogonTask* task, const std::string& startupFolder) {
  const bool byTask = task != nullptr && task->Exists();
  return {byTask || StartAtLogonShortcutExists(system, startupFolder), byTask};
}

ElevatedStep ApplyLogonStart(ISystem& system, ILogonTask* task, const std::string& startupFolder,
                             const std::string& exePath, LogonStart wanted) {
  if (task == nullptr) {
    ApplyStartAtLogon(system, startupFolder, exePath, wanted.atLogon);
    return ElevatedStep::Done;
  }
  const bool byTask = wanted.atLogon && wanted.withAdminRights;
  // An existing task is left as it is, wherever it points, as the shortcut is.
  if (byTask != task->Exists()) {
    const auto step = byTask ? task->Register(exePath) : task->Remove();
    if (step != ElevatedStep::Done) return step;
  }
  // Two ways to start would start it twice: the shortcut only where there is no task.
  ApplyStartAtLogon(system, startupFolder, exePath, wanted.atLogon && !byTask);
  return ElevatedStep::Done;
}

}  // namespace wrenfold
