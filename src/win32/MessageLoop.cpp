#include "win32/MessageLoop.h"

#include <optional>
#include <vector>

namespace wrenfold::win32 {
namespace {

MessageFilter& Filter() {
  static MessageFilter filter;
  return filter;
}

std::vector<HWND>& DialogWindows() {
  static std::vector<HWND> windows;
  return windows;
}

void Deliver(const MSG& message) {
  if (Filter() && Filter()(message)) return;
  for (HWND dialog : DialogWindows()) {
    if (::IsWindowVisible(dialog) && ::IsDialogMessageW(dialog, const_cast<MSG*>(&message))) return;
  }
  ::TranslateMessage(&message);
  ::DispatchMessageW(&message);
}

}  // namespace

void SetMessageFilter(MessageFilter filter) { Filter() = std::move(filter); }

void AddDialogWindow(HWND window) { DialogWindows().push_back(window); }

int RunMessageLoop() {
  MSG message{};
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) Deliver(message);
  return static_cast<int>(message.wParam);
}

void RunModalLoop(HWND dialog, const std::function<bool()>& done) {
  MSG message{};
  while (!done()) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (Filter() && Filter()(message)) continue;
    if (::IsDialogMessageW(dialog, &message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

void ProcessWaitingMessages() {
  MSG message{};
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    Deliver(message);
  }
}

bool WaitHandlingMessages(HANDLE handle, DWORD timeoutMs) {
  const ULONGLONG deadline = timeoutMs == INFINITE ? 0 : ::GetTickCount64() + timeoutMs;
  std::optional<int> quit;
  bool signalled = false;
  for (;;) {
    DWORD left = INFINITE;
    if (timeoutMs != INFINITE) {
      const ULONGLONG now = ::GetTickCount64();
      left = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
    }
    const DWORD woke =
        ::MsgWaitForMultipleObjectsEx(1, &handle, left, quit ? QS_SENDMESSAGE : QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woke == WAIT_OBJECT_0) {
      signalled = true;
      break;
    }
    if (woke != WAIT_OBJECT_0 + 1) break;  // time up, or the handle is no handle
    MSG message{};
    if (quit) {
      // The loop that will end the program is not ours: only what other threads wait on goes on.
      ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
      continue;
    }
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quit = static_cast<int>(message.wParam);
        break;
      }
      Deliver(message);
    }
  }
  if (quit) ::PostQuitMessage(*quit);
  return signalled;
}

}  // namespace wrenfold::win32
