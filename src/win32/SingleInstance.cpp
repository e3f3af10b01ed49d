#include "win32/SingleInstance.h"

#include "shared/HookEvents.h"
#include "shared/ProgramState.h"
#include "win32/Win32Text.h"

namespace wrenfold::win32 {
namespace {

std::wstring MutexName() { return Widen(kApplicationTitle); }

}  // namespace

SingleInstance::SingleInstance() {
  ::SetLastError(0);
  mutex_.Reset(::CreateMutexW(nullptr, TRUE, MutexName().c_str()));
  // An elevated instance's mutex refuses a start without those rights (no handle, access denied):
  // that one runs, and we are not the first.
  first_ = mutex_ && ::GetLastError() == 0;
}

void SingleInstance::Release() {
  if (std::exchange(first_, false)) ::ReleaseMutex(mutex_.Get());
  mutex_.Reset();
}

bool InstanceRunning() {
  const UniqueKernelHandle mutex(::OpenMutexW(SYNCHRONIZE, FALSE, MutexName().c_str()));
  return mutex || ::GetLastError() == ERROR_ACCESS_DENIED;
}

void WakeRunningInstance() {
  // Also when the running one is elevated and we are not: finding a window only reads, and bringing
  // it forward is no window message, which is what the system filters between integrity levels.
  if (HWND running = ::FindWindowW(Widen(hooks::kApplicationWindowClass).c_str(), Widen(kApplicationTitle).c_str())) {
    ::SetForegroundWindow(running);
  }
}

}  // namespace wrenfold::win32
