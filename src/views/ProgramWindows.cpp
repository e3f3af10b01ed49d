#include "views/ProgramWindows.h"

namespace wrenfold::win32 {

ProgramWindows::ProgramWindows(const ProgramServices& services)
    : options_(special_), program_(services, {tray_, tray_, tray_, tray_, options_, dlg_, dlgLarge_, about_}) {}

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
  // Nothing reaches the program before its own window exists; the others are owned by it.
  return app_.Create(program_) && options_.Create(program_.Options(), app_.Handle()) &&
         dlgLarge_.Create(L"TfDlgDontShowAgainLarge", app_.Handle()) &&
         special_.Create(program_.Options().AppEditor(), app_.Handle()) &&
         dlg_.Create(L"TfDlgDontShowAgain", app_.Handle()) && about_.Create(program_.About(), app_.Handle());
}

void ProgramWindows::DestroyWindows() {
  about_.Destroy();
  dlg_.Destroy();
  special_.Destroy();
  dlgLarge_.Destroy();
  options_.Destroy();
  app_.Destroy();  // runs the program's clean-up
}

ProgramWindows::~ProgramWindows() { DestroyWindows(); }

}  // namespace wrenfold::win32
