#include "win32/ProgramWindows.h"

namespace wrenfold::win32 {

// The windows hold on to the program made after them: they only use it once they exist.
ProgramWindows::ProgramWindows(const ProgramServices& services)
    : tray_(ProgramToCome(), app_),
      app_(ProgramToCome(), tray_),
      options_(ProgramToCome(), tray_, special_),
      program_(services, {tray_, options_, dlg_, dlgLarge_, about_}) {
  options_.SpecialPage().Attach(&program_.Options());
  special_.Attach(&program_.Options().SpecialSettingsForm());
  about_.Attach(&program_.About());
}

std::unique_ptr<ProgramWindows> ProgramWindows::Create(const ProgramServices& services) {
  std::unique_ptr<ProgramWindows> windows(new ProgramWindows(services));
  if (!windows->CreateWindows()) {
    const DWORD error = ::GetLastError();
    windows->DestroyWindows();
    ::SetLastError(error);
    return nullptr;
  }
  return windows;
}

bool ProgramWindows::CreateWindows() {
  // The settings window first after the application window: it is the main window.
  return app_.Create() && options_.Create(app_.Handle()) &&
         dlgLarge_.Create(L"TfDlgDontShowAgainLarge", app_.Handle()) && special_.Create(app_.Handle()) &&
         dlg_.Create(L"TfDlgDontShowAgain", app_.Handle()) && about_.Create(app_.Handle());
}

void ProgramWindows::DestroyWindows() {
  about_.Destroy();
  dlg_.Destroy();
  special_.Destroy();
  dlgLarge_.Destroy();
  options_.Destroy();  // runs the program's clean-up
  app_.Destroy();
}

ProgramWindows::~ProgramWindows() { DestroyWindows(); }

}  // namespace wrenfold::win32
