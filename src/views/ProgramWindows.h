#pragma once

#include <windows.h>

#include <memory>

#include "app/Program.h"
#include "views/AboutWindow.h"
#include "views/ConfirmDialog.h"
#include "views/MainWindows.h"
#include "views/SpecialSettingsDialog.h"
#include "views/TrayHost.h"

namespace wrenfold::win32 {

// The program with its windows, made together and taken down in order.
class ProgramWindows {
 public:
  // Makes every window of the program, then hands the program its views. Null when a window could
  // not be made (GetLastError tells why); nothing of it is left then.
  [[nodiscard]] static std::unique_ptr<ProgramWindows> Create(const ProgramServices& services);
  ProgramWindows(const ProgramWindows&) = delete;
  ProgramWindows& operator=(const ProgramWindows&) = delete;
  // The windows go first, in order; the program's window last, whose end releases the hooks and
  // brings every held window back. The program goes after them.
  ~ProgramWindows();

  [[nodiscard]] Program& Logic() { return program_; }
  [[nodiscard]] HWND ApplicationWindow() const { return app_.Handle(); }
  // The command pipe that the application window takes requests from; null for none.
  void ServeCommands(CommandPipeServer* commands) { app_.ServeCommands(commands); }

 private:
  explicit ProgramWindows(const ProgramServices& services);
  [[nodiscard]] bool CreateWindows();
  void DestroyWindows();

  // The views first, as objects only; the program over them; then the windows, each made for the
  // logic that hears its messages.
  TrayHost tray_;
  AppWindow app_{tray_};
  SpecialSettingsDialog special_;
  OptionsWindow options_;
  ConfirmDialog dlgLarge_{ConfirmDialog::Size::Large};
  ConfirmDialog dlg_{ConfirmDialog::Size::Small};
  AboutWindow about_;
  Program program_;
};

}  // namespace wrenfold::win32
