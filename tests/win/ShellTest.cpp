// The help question's box and where the help viewer comes from, against the real API.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "WinTestSupport.h"
#include "win32/Win32Shell.h"

namespace wrenfold {
namespace {

using win32::Win32Shell;

// The key the user presses once the question is up, and what the box looked like then.
UINT pendingKey = 0;
std::wstring seenCaption;
bool seenErrorIcon = false;

bool watchdogFired = false;

// The message box of this thread, if it is up.
HWND QuestionBox() {
  HWND found = nullptr;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM out) {
        wchar_t name[16] = {};
        ::GetClassNameW(window, name, 16);
        if (std::wstring(name) != L"#32770") return TRUE;
        *reinterpret_cast<HWND*>(out) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// A key that did not end the box must not hang the tests: the box is ended, and the test fails.
void CALLBACK Watchdog(HWND, UINT, UINT_PTR timer, DWORD) {
  ::KillTimer(nullptr, timer);
  if (HWND box = QuestionBox()) {
    watchdogFired = true;
    ::EndDialog(box, IDABORT);
  }
}

void CALLBACK AnswerQuestion(HWND, UINT, UINT_PTR timer, DWORD) {
  // The box is this thread's, so its focus is ours to ask for.
  HWND box = QuestionBox();
  if (box == nullptr) return;
  ::KillTimer(nullptr, timer);
  wchar_t caption[64] = {};
  ::GetWindowTextW(box, caption, 64);
  seenCaption = caption;
  // The icon lies in a static control of its own; the system's error icon is the one set.
  seenErrorIcon = false;
  for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const auto icon = reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0));
    if (icon && icon == ::LoadIconW(nullptr, IDI_ERROR)) seenErrorIcon = true;
  }
  HWND focus = ::GetFocus();
  ::PostMessageW(focus ? focus : box, WM_KEYDOWN, pendingKey, 0);
}

bool AskWithKey(UINT key) {
  pendingKey = key;
  seenCaption.clear();
  Win32Shell shell;
  watchdogFired = false;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, &AnswerQuestion);
  const UINT_PTR watchdog = ::SetTimer(nullptr, 0, 20000, &Watchdog);
  const bool yes = shell.AskError(u"Would you like to?");
  ::KillTimer(nullptr, timer);
  ::KillTimer(nullptr, watchdog);
  EXPECT_FALSE(watchdogFired) << "the key did not answer the question";
  return yes;
}

TEST(HelpQuestion, EnterIsYesAndEscIsNo) {
  EXPECT_TRUE(AskWithKey(VK_RETURN));
  EXPECT_EQ(seenCaption, L"Error");
  EXPECT_TRUE(seenErrorIcon);
  EXPECT_FALSE(AskWithKey(VK_ESCAPE));
  EXPECT_EQ(seenCaption, L"Error");
}

// A question asked while another is up: the state of each step, as the timer saw it.
struct NestedQuestions {
  Win32Shell* shell = nullptr;
  HWND window = nullptr;  // a window of ours, as the settings window is
  HWND outer = nullptr;
  int step = 0;
  bool windowEnabledUnderOuter = true;
  bool windowEnabledUnderInner = true;
  bool outerEnabledUnderInner = true;
  bool innerYes = true;
} nested;

// This thread's message boxes.
std::vector<HWND> QuestionBoxes() {
  std::vector<HWND> found;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM out) {
        wchar_t name[16] = {};
        ::GetClassNameW(window, name, 16);
        if (std::wstring(name) == L"#32770") reinterpret_cast<std::vector<HWND>*>(out)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

void PressIn(HWND box, UINT key) {
  HWND focus = ::GetFocus();
  ::PostMessageW(focus && ::IsChild(box, focus) ? focus : box, WM_KEYDOWN, key, 0);
}

// Runs inside the questions' own loops, and inside itself once the second question is up.
void CALLBACK StepNestedQuestions(HWND, UINT, UINT_PTR, DWORD) {
  const auto boxes = QuestionBoxes();
  switch (nested.step) {
    case 0:  // the first question is up: a second comes, as from the tray menu
      if (boxes.size() != 1) return;
      nested.outer = boxes.front();
      nested.windowEnabledUnderOuter = ::IsWindowEnabled(nested.window);
      nested.step = 1;
      nested.innerYes = nested.shell->AskError(u"And now?");
      nested.step = 3;
      return;
    case 1:  // the second is up: it gets Esc
      if (boxes.size() != 2) return;
      nested.windowEnabledUnderInner = ::IsWindowEnabled(nested.window);
      nested.outerEnabledUnderInner = ::IsWindowEnabled(nested.outer);
      PressIn(boxes.front() == nested.outer ? boxes.back() : boxes.front(), VK_ESCAPE);
      nested.step = 2;
      return;
    case 3:  // back to the first: it gets Enter
      PressIn(nested.outer, VK_RETURN);
      nested.step = 4;
      return;
    default:
      return;
  }
}

void CALLBACK EndAllQuestions(HWND, UINT, UINT_PTR, DWORD) {
  for (HWND box : QuestionBoxes()) {
    watchdogFired = true;
    ::EndDialog(box, IDABORT);
  }
}

TEST(HelpQuestion, IsModalToAllOurWindowsAndEachQuestionKeepsItsOwnKeys) {
  HWND window = ::CreateWindowExW(0, L"STATIC", L"ours", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                                  nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ::SetForegroundWindow(window);
  ASSERT_TRUE(wintest::PumpUntil([&] { return ::GetActiveWindow() == window; }, 5000));

  // Owned, as in the program, by a hidden window of ours.
  HWND application = ::CreateWindowExW(0, L"STATIC", L"application", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                       nullptr);
  ASSERT_NE(application, nullptr);
  Win32Shell shell;
  shell.SetOwner(application);
  nested = NestedQuestions{&shell, window};
  watchdogFired = false;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, &StepNestedQuestions);
  const UINT_PTR watchdog = ::SetTimer(nullptr, 0, 20000, &EndAllQuestions);
  const bool outerYes = shell.AskError(u"Would you like to?");
  ::KillTimer(nullptr, timer);
  ::KillTimer(nullptr, watchdog);

  EXPECT_FALSE(watchdogFired) << "a key did not answer its question";
  EXPECT_EQ(nested.step, 4);
  EXPECT_FALSE(nested.windowEnabledUnderOuter) << "our window took input behind the question";
  EXPECT_FALSE(nested.windowEnabledUnderInner);
  EXPECT_FALSE(nested.outerEnabledUnderInner) << "the first question took input behind the second";
  EXPECT_FALSE(nested.innerYes) << "Esc on the second question";
  EXPECT_TRUE(outerYes) << "Enter on the first question, after the second";
  EXPECT_TRUE(::IsWindowEnabled(window));
  EXPECT_EQ(::GetActiveWindow(), window) << "the window the question came from did not get the keyboard back";
  ::DestroyWindow(window);
  ::DestroyWindow(application);
}

TEST(HelpViewer, ComesFromTheSystemFolderByFullPath) {
  wchar_t system[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
  ASSERT_GT(length, 0u);
  const std::wstring path = win32::HelpViewerLibraryPath();
  EXPECT_EQ(path, std::wstring(system, length) + L"\\hhctrl.ocx");
  EXPECT_NE(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << "no viewer in the system folder";

  // Loaded on first use, and from there.
  EXPECT_EQ(::GetModuleHandleW(L"hhctrl.ocx"), nullptr);
  Win32Shell shell;
  shell.ShowHelpTopic(wintest::BinFolder() + "no such help.chm", 530);
  const HMODULE viewer = ::GetModuleHandleW(L"hhctrl.ocx");
  ASSERT_NE(viewer, nullptr);
  wchar_t loaded[MAX_PATH] = {};
  ::GetModuleFileNameW(viewer, loaded, MAX_PATH);
  EXPECT_EQ(::lstrcmpiW(loaded, path.c_str()), 0) << "loaded from elsewhere";
}

}  // namespace
}  // namespace wrenfold
