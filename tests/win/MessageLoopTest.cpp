// Waiting on the program's thread for a handle (the elevated copy's end) while its messages go on.
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "win32/MessageLoop.h"
#include "win32/UniqueHandle.h"

namespace wrenfold {
namespace {

using win32::UniqueKernelHandle;

constexpr UINT kSignal = WM_APP + 1;

// A window of the waiting thread whose kSignal handler sets the event waited for: the wait can
// end only if the message was handled during it.
class SignalWindow {
 public:
  explicit SignalWindow(HANDLE event) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &SignalWindow::Procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"WrenfoldWaitTest";
    ::RegisterClassW(&windowClass);
    window_.Reset(::CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    windowClass.hInstance, nullptr));
    ::SetWindowLongPtrW(window_.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(event));
  }
  [[nodiscard]] HWND Handle() const { return window_.Get(); }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kSignal) {
      ::SetEvent(reinterpret_cast<HANDLE>(::GetWindowLongPtrW(window, GWLP_USERDATA)));
      return 1;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  win32::UniqueWindow window_;
};

TEST(MessageLoop, AWaitForAHandleHandlesTheThreadsMessagesAndKeepsAQuitRequest) {
  struct Case {
    const char* what;
    bool quitFirst;   // a quit request is made before the wait
    bool fromThread;  // the message is sent by another thread, else posted to our queue
  };
  const Case cases[] = {
      {"a message posted to us", false, false},
      {"a message another thread sends us", false, true},
      // A quit request comes out of the queue after the messages posted before it.
      {"a message posted before a quit request", true, false},
      {"a message sent to us while a quit request waits", true, true},
  };
  for (const auto& c : cases) {
    const UniqueKernelHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const SignalWindow window(event.Get());
    ASSERT_NE(window.Handle(), nullptr);
    std::thread sender;
    if (c.fromThread) {
      if (c.quitFirst) ::PostQuitMessage(7);
      sender = std::thread([&] {
        DWORD_PTR result = 0;
        ::SendMessageTimeoutW(window.Handle(), kSignal, 0, 0, SMTO_NORMAL, 20000, &result);
      });
    } else {
      ::PostMessageW(window.Handle(), kSignal, 0, 0);
      if (c.quitFirst) ::PostQuitMessage(7);
    }
    EXPECT_TRUE(win32::WaitHandlingMessages(event.Get(), 20000)) << c.what;
    if (sender.joinable()) sender.join();
    MSG message{};
    const bool quitKept = ::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && message.wParam == 7;
    EXPECT_EQ(quitKept, c.quitFirst) << c.what;
  }
  // Nothing comes: the wait ends at its time, unsignalled.
  const UniqueKernelHandle never(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  EXPECT_FALSE(win32::WaitHandlingMessages(never.Get(), 50));
}

}  // namespace
}  // namespace wrenfold
