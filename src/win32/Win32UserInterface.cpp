#include "win32/Win32UserInterface.h"

#include <windows.h>

#include "win32/Win32Text.h"

namespace wrenfold::win32 {

unsigned Win32UserInterface::RegisterMessage(std::string_view name) {
  return ::RegisterWindowMessageA(std::string(name).c_str());
}

void Win32UserInterface::BroadcastMessage(unsigned message) {
  // Posted: our hooks put nothing into other programs that they would have to clear up first,
  // and at session end every other program is busy; waiting on them could only hold us up.
  ::PostMessageW(HWND_BROADCAST, message, 0, 0);
}

void Win32UserInterface::ShowMessage(const std::string& text) {
  ::MessageBoxW(nullptr, Widen(text).c_str(), L"Wrenfold", MB_OK);
}

}  // namespace wrenfold::win32
