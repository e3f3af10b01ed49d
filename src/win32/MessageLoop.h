#pragma once

#include <windows.h>

#include <functional>
#include <vector>

namespace wrenfold::win32 {

// Every message our loops retrieve passes this filter first; true means it was consumed.
using MessageFilter = std::function<bool(const MSG&)>;
void SetMessageFilter(MessageFilter filter);

// A window of ours, not modal, that takes the keyboard as a dialog does (Tab, arrow keys, Esc)
// while it is visible. It stays registered for the program's life.
void AddDialogWindow(HWND window);

// Runs until WM_QUIT; gives its exit code.
int RunMessageLoop();
// A modal loop for a dialog of ours: until done() or WM_QUIT (which stays queued), every message
// passes our filter first, then the dialog's keyboard handling (Tab, Esc).
void RunModalLoop(HWND dialog, const std::function<bool()>& done);
// Handles what is already waiting, then returns. A quit request stays queued for the main loop.
void ProcessWaitingMessages();
// Waits for `handle` on the program's thread while its messages go on as in the main loop (our
// filter first), so that no window of ours stops answering meanwhile. A quit request that comes
// meanwhile stays queued for the main loop; after it only messages sent to us are handled. Whether
// the handle was signalled within `timeoutMs`.
[[nodiscard]] bool WaitHandlingMessages(HANDLE handle, DWORD timeoutMs = INFINITE);

// Disables the thread's other windows while a modal dialog is up, and enables them again after.
class ModalScope {
 public:
  // Called while the dialog is still hidden, so it is not among them.
  ModalScope() {
    ::EnumThreadWindows(::GetCurrentThreadId(), &ModalScope::Collect, reinterpret_cast<LPARAM>(this));
    for (HWND window : disabled_) ::EnableWindow(window, FALSE);
  }
  ~ModalScope() {
    for (HWND window : disabled_) ::EnableWindow(window, TRUE);
  }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  static BOOL CALLBACK Collect(HWND window, LPARAM self) {
    auto* scope = reinterpret_cast<ModalScope*>(self);
    if (::IsWindowVisible(window) && ::IsWindowEnabled(window)) scope->disabled_.push_back(window);
    return TRUE;
  }
  std::vector<HWND> disabled_;
};

}  // namespace wrenfold::win32
