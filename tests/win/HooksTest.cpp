// wfnhooks.dll against real windows and real (injected) input: the library is loaded as the
// program loads it, its reports land in a hidden "TApplication" window of this thread, and a hook
// of ours installed below the library's shows which button events it let through.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "WinTestSupport.h"
#include "shared/Folders.h"
#include "shared/HookEvents.h"
#include "storage/SettingsFile.h"
#include "win32/ProcessQueries.h"

namespace wrenfold {
namespace {

using hooks::HookEvent;
using wintest::BinFolder;
using wintest::ForeignWindow;
using wintest::PumpUntil;

bool SamePath(const std::string& a, const std::string& b) { return ::lstrcmpiA(a.c_str(), b.c_str()) == 0; }

void PumpFor(DWORD ms) { PumpUntil([] { return false; }, ms); }

// ---- The program's side: its hidden application window, and what the library posts to it.

struct Report {
  HWND window;
  LPARAM code;
};
UINT g_hooksMessage = 0;
std::vector<Report> g_reports;

LRESULT CALLBACK ApplicationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == g_hooksMessage && message != 0) {
    g_reports.push_back({reinterpret_cast<HWND>(wParam), lParam});
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// A window of this thread; `className` "TApplication" makes it the one the library reports to.
HWND MakeWindow(const wchar_t* className, const wchar_t* title, DWORD style, int x, int y) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ApplicationProc;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = className;
  ::RegisterClassW(&windowClass);  // fails harmlessly when already registered
  return ::CreateWindowExW(0, className, title, style, x, y, 360, 240, nullptr, nullptr, windowClass.hInstance,
                           nullptr);
}

// ---- Below the library's hook: which button events went on.

std::vector<WPARAM> g_passed;

LRESULT CALLBACK ObserverProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && wParam != WM_MOUSEMOVE) g_passed.push_back(wParam);
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
bool Passed(WPARAM message) {
  for (const WPARAM seen : g_passed)
    if (seen == message) return true;
  return false;
}

// ---- The library, loaded the way the program loads it.

struct HooksLibrary {
  using RegisterFn = unsigned char(__stdcall*)(HMODULE);
  using UnregisterFn = void(__stdcall*)();

  explicit HooksLibrary(const char* file = "wfnhooks.dll") : module(::LoadLibraryA((BinFolder() + file).c_str())) {
    if (module == nullptr) return;
    Register = reinterpret_cast<RegisterFn>(reinterpret_cast<void*>(::GetProcAddress(module, "RegisterHooks")));
    Unregister = reinterpret_cast<UnregisterFn>(reinterpret_cast<void*>(::GetProcAddress(module, "UnregisterHooks")));
  }
  ~HooksLibrary() {
    if (module != nullptr) ::FreeLibrary(module);
  }
  HooksLibrary(const HooksLibrary&) = delete;
  HooksLibrary& operator=(const HooksLibrary&) = delete;

  HMODULE module;
  RegisterFn Register = nullptr;
  UnregisterFn Unregister = nullptr;
};


// ---- Where the parts of a caption are, found by asking the window as the library does.

int HitTestAt(HWND window, int x, int y) {
  DWORD_PTR answer = HTNOWHERE;
  if (!::SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 2000, &answer)) return -100;
  return static_cast<int>(static_cast<LRESULT>(answer));
}

enum class Part { Minimize, Close, Caption, Client };
const char* NameOf(Part part) {
  switch (part) {
    case Part::Minimize: return "Minimize";
    case Part::Close: return "Close";
    case Part::Caption: return "caption";
    case Part::Client: return "client area";
  }
  return "?";
}

using CaptionPoints = std::map<Part, POINT>;

// The middle of each part on the row through the middle of the Minimize button.
std::optional<CaptionPoints> ProbeCaption(HWND window) {
  RECT frame{};
  if (!::GetWindowRect(window, &frame)) return std::nullopt;
  const auto spansOfRow = [&](int y) {
    std::map<int, std::pair<int, int>> spans;  // hit code -> first and last x
    for (int x = frame.left; x < frame.right; ++x) {
      spans.try_emplace(HitTestAt(window, x, y), x, x).first->second.second = x;
    }
    return spans;
  };
  const auto middle = [](const std::pair<int, int>& span) { return (span.first + span.second) / 2; };
  for (int top = frame.top; top < frame.top + 64 && top < frame.bottom; ++top) {
    auto spans = spansOfRow(top);
    if (!spans.contains(HTMINBUTTON)) continue;
    const int x = middle(spans[HTMINBUTTON]);
    int bottom = top;
    while (HitTestAt(window, x, bottom + 1) == HTMINBUTTON) ++bottom;
    const int y = (top + bottom) / 2;
    spans = spansOfRow(y);
    if (!spans.contains(HTMINBUTTON) || !spans.contains(HTCLOSE) || !spans.contains(HTCAPTION)) return std::nullopt;
    CaptionPoints points;
    points[Part::Minimize] = {middle(spans[HTMINBUTTON]), y};
    points[Part::Close] = {middle(spans[HTCLOSE]), y};
    points[Part::Caption] = {middle(spans[HTCAPTION]), y};
    points[Part::Client] = {(frame.left + frame.right) / 2, frame.bottom - 40};
    if (HitTestAt(window, points[Part::Client].x, points[Part::Client].y) != HTCLIENT) return std::nullopt;
    return points;
  }
  return std::nullopt;
}

// ---- Input, injected as the user's.

void SendMouse(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  ::SendInput(1, &input, sizeof input);
}
void SendKey(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  ::SendInput(1, &input, sizeof input);
}

// Presses `key` and returns once it has stayed held for a while, waiting with `wait(done, ms)`.
// The key's state reaches the desktop's key table a moment after SendInput returns, and the hook
// reads that table. Under Wine a window's thread also brings the modifiers in line with the X
// server's (which never saw the key) when the pointer comes over the window or its X focus
// arrives, whenever that thread gets to it: a modifier pressed before then is let go again, and
// is pressed again here.
template <typename Wait>
bool HoldSteadily(WORD key, int& presses, Wait wait) {
  const auto held = [key] { return (::GetAsyncKeyState(key) & 0x8000) != 0; };
  for (presses = 1; presses <= 5; ++presses) {
    SendKey(key, false);
    if (!wait(held, 5000)) return false;
    if (!wait([&] { return !held(); }, 500)) return true;
  }
  presses = 5;
  return false;
}

struct ClickOutcome {
  std::vector<Report> reports;
  bool pressPassed = false;
  bool releasePassed = false;
  bool modifierHeld = true;  // the modifier, if any, stayed held up to the click
  long long pressMs = 0;  // from sending the press until it was through (or judged swallowed)
};

// One click at `at`, with `modifier` (a virtual key, 0 for none) held around it.
ClickOutcome Click(POINT at, MouseButton button, WORD modifier = 0) {
  PumpFor(20);
  g_reports.clear();
  ::SetCursorPos(at.x, at.y);
  PumpFor(30);
  g_passed.clear();
  const bool left = button == MouseButton::Left;
  const WPARAM pressMessage = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
  const WPARAM releaseMessage = left ? WM_LBUTTONUP : WM_RBUTTONUP;

  ClickOutcome outcome;
  int presses = 0;
  if (modifier != 0) {
    outcome.modifierHeld =
        HoldSteadily(modifier, presses, [](const auto& done, DWORD ms) { return PumpUntil(done, ms); });
  }
  // Wine runs this thread's hooks inside SendInput; the pumping below covers systems that don't.
  const auto start = std::chrono::steady_clock::now();
  SendMouse(left ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN);
  outcome.pressPassed = PumpUntil([&] { return Passed(pressMessage); }, 150);
  outcome.pressMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  SendMouse(left ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP);
  outcome.releasePassed = PumpUntil([&] { return Passed(releaseMessage); }, 150);
  if (modifier != 0) SendKey(modifier, true);
  PumpUntil([] { return !g_reports.empty(); }, 300);
  PumpFor(100);  // a second, wrong report would show up here
  outcome.reports = g_reports;
  return outcome;
}

std::string Describe(const ClickOutcome& outcome) {
  std::string text = std::string(outcome.modifierHeld ? "" : "the modifier never stayed held, ") + "press " +
                     std::string(outcome.pressPassed ? "passed" : "swallowed") + ", release " +
                     (outcome.releasePassed ? "passed" : "swallowed") + ", reports:";
  char code[32];
  for (const auto& report : outcome.reports) {
    std::snprintf(code, sizeof code, " 0x%llX", static_cast<unsigned long long>(report.code));
    text += code;
  }
  return text;
}

// ---- The setting-up every click test shares.

// HOMEDRIVE/HOMEPATH point into a temporary folder for the test, so the settings file is ours.
class TemporaryHome {
 public:
  TemporaryHome() {
    char temp[MAX_PATH + 1] = {};
    ::GetTempPathA(MAX_PATH, temp);
    home_ = std::string(temp) + "wrenfold-hooks-" + std::to_string(::GetCurrentProcessId());
    saved_[0] = Get("HOMEDRIVE");
    saved_[1] = Get("HOMEPATH");
    // "C:" and "\users\...": the parts as Windows sets them.
    ::SetEnvironmentVariableA("HOMEDRIVE", home_.substr(0, 2).c_str());
    ::SetEnvironmentVariableA("HOMEPATH", home_.substr(2).c_str());
    folder_ = DataFolderFor(false, "", home_.substr(0, 2), home_.substr(2));
    for (std::size_t cut = home_.size(); cut != std::string::npos; cut = folder_.find('\\', cut + 1)) {
      ::CreateDirectoryA(folder_.substr(0, cut).c_str(), nullptr);
    }
  }
  ~TemporaryHome() {
    ::DeleteFileA(SettingsFile().c_str());
    ::DeleteFileA((folder_ + "wrenfold.journal").c_str());
    for (std::size_t cut = folder_.size() - 1; cut >= home_.size(); cut = folder_.rfind('\\', cut - 1)) {
      ::RemoveDirectoryA(folder_.substr(0, cut).c_str());
    }
    ::RemoveDirectoryA(home_.c_str());
    Restore("HOMEDRIVE", saved_[0]);
    Restore("HOMEPATH", saved_[1]);
  }
  TemporaryHome(const TemporaryHome&) = delete;
  TemporaryHome& operator=(const TemporaryHome&) = delete;

  [[nodiscard]] std::string SettingsFile() const { return folder_ + std::string(kSettingsFileName); }
  [[nodiscard]] const std::string& Folder() const { return folder_; }

 private:
  static std::optional<std::string> Get(const char* name) {
    char value[4096];
    const DWORD length = ::GetEnvironmentVariableA(name, value, sizeof value);
    if (length == 0 || length >= sizeof value) return std::nullopt;
    return std::string(value, length);
  }
  static void Restore(const char* name, const std::optional<std::string>& value) {
    ::SetEnvironmentVariableA(name, value ? value->c_str() : nullptr);
  }

  std::string home_;
  std::string folder_;  // with trailing backslash
  std::optional<std::string> saved_[2];
};

class HooksClicks : public ::testing::Test {
 protected:
  // `observe`: a hook of this thread below the library's, to see which events went on. It ties
  // the events to this thread's pumping, so tests of a busy thread go without it.
  explicit HooksClicks(const char* library = "wfnhooks.dll", bool observe = true)
      : library_(library), observe_(observe) {}

  void SetUp() override {
    g_hooksMessage = ::RegisterWindowMessageA(std::string(hooks::kMessageName).c_str());
    application_ = MakeWindow(L"TApplication", L"Wrenfold", WS_OVERLAPPED, 0, 0);  // hidden, like the program's
    ASSERT_NE(application_, nullptr);
    if (observe_) {
      observer_ = ::SetWindowsHookExW(WH_MOUSE_LL, ObserverProc, ::GetModuleHandleW(nullptr), 0);
      ASSERT_NE(observer_, nullptr);
    }
    ASSERT_NE(library_.module, nullptr) << "the hooks library beside the test program";
    ASSERT_NE(library_.Register, nullptr);
    ASSERT_NE(library_.Unregister, nullptr);
    ASSERT_NE(library_.Register(library_.module), 0);
  }
  void TearDown() override {
    if (library_.Unregister != nullptr) library_.Unregister();
    if (observer_ != nullptr) ::UnhookWindowsHookEx(observer_);
    if (application_ != nullptr) ::DestroyWindow(application_);
    PumpFor(20);
  }

  // A foreign window with its caption measured; fails the test when it cannot be had.
  static void Open(std::optional<ForeignWindow>& foreign, CaptionPoints& points, int x, int y) {
    foreign.emplace(x, y);
    ASSERT_NE(foreign->Window(), nullptr) << "wftestwindow.exe did not show its window";
    const auto probed = ProbeCaption(foreign->Window());
    ASSERT_TRUE(probed.has_value()) << "no Minimize, Close and caption found on the test window";
    points = *probed;
    // What the library sees there; under Wine, nothing when the caption is left to the X side.
    ASSERT_EQ(::GetAncestor(::WindowFromPoint(points[Part::Minimize]), GA_ROOT), foreign->Window());
  }

  TemporaryHome home_;  // before RegisterHooks: the library finds its settings file from it
  HWND application_ = nullptr;
  HHOOK observer_ = nullptr;
  HooksLibrary library_;
  bool observe_;
};

// ---- The cases.

TEST(HooksLibrary, ExportsAndTheApplicationWindow) {
  HooksLibrary library;
  ASSERT_NE(library.module, nullptr);
  ASSERT_NE(library.Register, nullptr);
  ASSERT_NE(library.Unregister, nullptr);
  library.Unregister();  // without RegisterHooks: nothing to do

  // A thread without a "TApplication" window has nobody to report to.
  unsigned char answer = 1;
  std::thread([&] {
    const HWND other = MakeWindow(L"WrenfoldNotTheApplication", L"Wrenfold", WS_OVERLAPPED, 0, 0);
    answer = library.Register(library.module);
    ::DestroyWindow(other);
  }).join();
  EXPECT_EQ(answer, 0);

  const HWND application = MakeWindow(L"TApplication", L"Wrenfold", WS_OVERLAPPED, 0, 0);
  EXPECT_NE(library.Register(library.module), 0);
  library.Unregister();
  library.Unregister();  // twice is harmless
  ::DestroyWindow(application);
}

TEST(HooksExePathOfWindow, NamesTheExecutableOfTheWindowsProcess) {
  char own[MAX_PATH + 1] = {};
  ::GetModuleFileNameA(nullptr, own, MAX_PATH);
  const HWND mine = MakeWindow(L"WrenfoldOwnWindow", L"own", WS_OVERLAPPEDWINDOW, 0, 0);
  EXPECT_TRUE(SamePath(win32::ProcessImagePath(mine), own)) << win32::ProcessImagePath(mine);
  ::DestroyWindow(mine);
  EXPECT_EQ(win32::ProcessImagePath(mine), "");  // no longer a window
  EXPECT_EQ(win32::ProcessImagePath(nullptr), "");

  ForeignWindow foreign(600, 400);
  ASSERT_NE(foreign.Window(), nullptr);
  const auto path = win32::ProcessImagePath(foreign.Window());
  EXPECT_TRUE(SamePath(path, BinFolder() + "wftestwindow.exe")) << path;
}

// Every gesture on a window of another process, and the clicks that are not ours.
TEST_F(HooksClicks, ReportsGesturesAndSwallowsTheirClicks) {
  std::optional<ForeignWindow> foreign;
  CaptionPoints points;
  ASSERT_NO_FATAL_FAILURE(Open(foreign, points, 100, 100));
  const HWND window = foreign->Window();

  const struct {
    Part part;
    MouseButton button;
    WORD modifier;
    std::optional<HookEvent> reported;  // none: the click goes through untouched
  } cases[] = {
      {Part::Minimize, MouseButton::Right, 0, HookEvent::Tray},  // no settings file: the default is Tray
      {Part::Close, MouseButton::Right, 0, HookEvent::CloseRightClick},
      {Part::Minimize, MouseButton::Left, 0, HookEvent::MinimizeLeftClick},
      {Part::Caption, MouseButton::Right, VK_SHIFT, HookEvent::TrayAlt},
      {Part::Minimize, MouseButton::Right, VK_SHIFT, HookEvent::TrayAlt},
      {Part::Close, MouseButton::Right, VK_SHIFT, HookEvent::TrayAlt},
      {Part::Client, MouseButton::Right, 0, std::nullopt},
      {Part::Client, MouseButton::Right, VK_SHIFT, std::nullopt},
      {Part::Caption, MouseButton::Left, 0, std::nullopt},
      {Part::Client, MouseButton::Left, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto outcome = Click(points[c.part], c.button, c.modifier);
    SCOPED_TRACE(std::string(c.modifier == VK_SHIFT ? "shift + " : "") +
                 (c.button == MouseButton::Left ? "left" : "right") + " click on " + NameOf(c.part) + ": " +
                 Describe(outcome));
    ASSERT_TRUE(outcome.modifierHeld);
    if (c.reported) {
      ASSERT_EQ(outcome.reports.size(), 1u);
      EXPECT_EQ(outcome.reports[0].window, window);
      EXPECT_EQ(outcome.reports[0].code, static_cast<LPARAM>(*c.reported));
    } else {
      EXPECT_TRUE(outcome.reports.empty());
    }
    EXPECT_EQ(outcome.pressPassed, !c.reported);
    EXPECT_EQ(outcome.releasePassed, !c.reported);
    EXPECT_TRUE(::IsWindow(window));
    EXPECT_TRUE(::IsWindowVisible(window));
    EXPECT_FALSE(::IsIconic(window));
  }

  // A left click with Ctrl held is not ours: it goes through and the window minimizes, as the
  // swallowed clicks above would have made it do.
  const auto outcome = Click(points[Part::Minimize], MouseButton::Left, VK_CONTROL);
  ASSERT_TRUE(outcome.modifierHeld) << Describe(outcome);
  EXPECT_TRUE(outcome.reports.empty()) << Describe(outcome);
  EXPECT_TRUE(outcome.pressPassed && outcome.releasePassed) << Describe(outcome);
  EXPECT_TRUE(PumpUntil([&] { return ::IsIconic(window) != FALSE; }, 3000)) << "the window did not minimize";
}

// Right click on Minimize: the application's own record, else the default, from the settings
// file as it stands at the click.
TEST_F(HooksClicks, RightClickDestinationFollowsTheSettingsFile) {
  std::optional<ForeignWindow> foreign;
  CaptionPoints points;
  ASSERT_NO_FATAL_FAILURE(Open(foreign, points, 100, 100));
  const std::string file = home_.SettingsFile();

  const struct {
    const char* contents;  // null: no file
    HookEvent reported;
  } cases[] = {
      {"[Default]\r\nRCMinDest=1\r\n", HookEvent::Hide},
      {"[Default]\r\nRCMinDest=1\r\n[SpecApp0]\r\nAppName=wftestwindow.exe\r\nRCMinDest=0\r\n", HookEvent::Tray},
      {"[Default]\r\nRCMinDest=0\r\n[SpecApp0]\r\nAppName=WFTestWindow.EXE\r\nRCMinDest=1\r\n", HookEvent::Hide},
      {"[Default]\r\nRCMinDest=0\r\n[SpecApp0]\r\nAppName=notepad.exe\r\nRCMinDest=1\r\n", HookEvent::Tray},
      {"[Default]\r\nRCMinDest=1\r\n[SpecApp0]\r\nAppName=notepad.exe\r\nRCMinDest=0\r\n", HookEvent::Hide},
      {nullptr, HookEvent::Tray},
  };
  for (const auto& c : cases) {
    if (c.contents != nullptr) {
      wintest::WriteRawFile(file, c.contents);
    } else {
      ::DeleteFileA(file.c_str());
    }
    const auto outcome = Click(points[Part::Minimize], MouseButton::Right);
    SCOPED_TRACE(std::string(c.contents ? c.contents : "no settings file") + " -> " + Describe(outcome));
    ASSERT_EQ(outcome.reports.size(), 1u);
    EXPECT_EQ(outcome.reports[0].code, static_cast<LPARAM>(c.reported));
    EXPECT_FALSE(outcome.pressPassed || outcome.releasePassed);
  }
}

// A window that answers nothing: the click goes on within the time limit, and nothing is reported.
TEST_F(HooksClicks, HungWindowsClickPassesThroughUnreported) {
  std::optional<ForeignWindow> foreign;
  CaptionPoints points;
  ASSERT_NO_FATAL_FAILURE(Open(foreign, points, 500, 300));
  ASSERT_TRUE(foreign->Hang()) << "the test window still answers";

  const auto outcome = Click(points[Part::Minimize], MouseButton::Right);
  EXPECT_TRUE(outcome.reports.empty()) << Describe(outcome);
  EXPECT_TRUE(outcome.pressPassed && outcome.releasePassed) << Describe(outcome);
  EXPECT_LT(outcome.pressMs, 500) << "the press waited on the hung window";
  std::printf("hung window: the press went on after %lld ms\n", outcome.pressMs);
}

// This process's own windows behave as usual, even where they answer HTMINBUTTON.
LRESULT CALLBACK AllMinimizeButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCHITTEST) return HTMINBUTTON;
  return ::DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(HooksClicks, OwnWindowsAreLeftAlone) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = AllMinimizeButtonProc;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"WrenfoldAllMinimizeButton";
  ::RegisterClassW(&windowClass);
  // No caption of its own: Wine leaves none of it to the X window manager.
  const HWND own = ::CreateWindowExW(0, windowClass.lpszClassName, L"own", WS_POPUP | WS_VISIBLE, 500, 300, 200, 100,
                                     nullptr, nullptr, windowClass.hInstance, nullptr);
  ASSERT_NE(own, nullptr);
  PumpFor(100);
  const POINT middle{600, 350};
  ASSERT_EQ(::GetAncestor(::WindowFromPoint(middle), GA_ROOT), own);

  const auto outcome = Click(middle, MouseButton::Right);
  EXPECT_TRUE(outcome.reports.empty()) << Describe(outcome);
  EXPECT_TRUE(outcome.pressPassed && outcome.releasePassed) << Describe(outcome);
  ::DestroyWindow(own);
}

// ---- The hook on a thread of the library's own.

long long MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// Polls without touching this thread's messages (for threads other than the busy one).
template <typename Done>
bool WaitUntil(Done done, DWORD timeoutMs) {
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  while (!done()) {
    if (::GetTickCount64() >= deadline) return false;
    ::Sleep(10);
  }
  return true;
}

class HooksBusyProgram : public HooksClicks {
 protected:
  HooksBusyProgram() : HooksClicks("wfnhooks.dll", false) {}
};

// A command over many windows keeps the program's thread from its messages for seconds. The mouse
// of the whole desktop must not wait for it: a hook on that thread would hold every event until
// the system gives up on the hook (2 s an event under Wine; Windows then drops the hook for good).
// Here the test's thread plays the program's and handles none of its messages while another
// thread clicks.
TEST_F(HooksBusyProgram, ClicksGoOnAndAreReportedWhileTheProgramsThreadIsBusy) {
  std::optional<ForeignWindow> foreign;
  CaptionPoints points;
  ASSERT_NO_FATAL_FAILURE(Open(foreign, points, 100, 100));
  const HWND window = foreign->Window();
  const POINT minimize = points[Part::Minimize];
  // Under Wine a key counts as held only once the thread in front has read it: that must be a
  // thread that reads its input, not this one, which is about to stop reading.
  ::SetForegroundWindow(window);
  PumpUntil([&] { return ::GetForegroundWindow() == window; }, 5000);
  ASSERT_EQ(::GetForegroundWindow(), window) << "the foreign window did not come to the front";
  PumpFor(50);
  MSG stale;
  while (::PeekMessageW(&stale, nullptr, 0, 0, PM_REMOVE)) {
  }

  // Under Wine a stalled hook holds each of the press and the release for 2 s.
  constexpr long long kPromptMs = 3000;
  long long minimizedAfterMs = -1;
  bool ctrlHeld = false;
  int ctrlPresses = 0;
  bool restored = false;
  std::string userFailure;
  const HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(done, nullptr);
  std::thread user([&] {
    // Not ours, Ctrl + left click on Minimize: it goes on to the window, which minimizes.
    ::SetCursorPos(minimize.x, minimize.y);
    ctrlHeld = HoldSteadily(VK_CONTROL, ctrlPresses, [](const auto& done, DWORD ms) { return WaitUntil(done, ms); });
    const auto start = std::chrono::steady_clock::now();
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    SendMouse(MOUSEEVENTF_LEFTUP);
    // Wine asks the hook about the press after SendInput has returned, and reads the keys as they
    // are then: Ctrl stays held until the press has had its effect.
    if (WaitUntil([&] { return ::IsIconic(window) != FALSE; }, 30000)) minimizedAfterMs = MsSince(start);
    SendKey(VK_CONTROL, true);
    // Ours, a right click on Minimize of the window as it was.
    ::ShowWindow(window, SW_RESTORE);
    restored = WaitUntil([&] { return !::IsIconic(window) && HitTestAt(window, minimize.x, minimize.y) == HTMINBUTTON; },
                         30000);
    if (restored) {
      ::SetCursorPos(minimize.x, minimize.y);
      SendMouse(MOUSEEVENTF_RIGHTDOWN);
      SendMouse(MOUSEEVENTF_RIGHTUP);
    }
    ::SetEvent(done);
  });

  // Busy: this thread neither handles its messages nor lets a hook run; it only looks whether a
  // message was posted to it, which runs nothing.
  bool userDone = false;
  bool posted = false;
  const ULONGLONG deadline = ::GetTickCount64() + 60000;
  while (!(userDone && posted) && ::GetTickCount64() < deadline) {
    userDone = ::WaitForSingleObject(done, 20) == WAIT_OBJECT_0;
    posted = (HIWORD(::GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE) != 0;
  }
  const DWORD busyUntil = ::GetTickCount();
  user.join();
  ::CloseHandle(done);

  EXPECT_TRUE(ctrlHeld) << "Ctrl never stayed held, pressed " << ctrlPresses << " times";
  EXPECT_GE(minimizedAfterMs, 0) << "the Ctrl + left click did not minimize the window";
  EXPECT_LT(minimizedAfterMs, kPromptMs) << "the window's click waited for the busy thread";
  ASSERT_TRUE(restored) << "the window did not come back with its Minimize button where it was";
  ASSERT_TRUE(posted) << "nothing was posted while the program's thread was busy";

  MSG report{};
  ASSERT_TRUE(::PeekMessageW(&report, application_, g_hooksMessage, g_hooksMessage, PM_REMOVE)) << "no report";
  EXPECT_EQ(reinterpret_cast<HWND>(report.wParam), window);
  EXPECT_EQ(report.lParam, static_cast<LPARAM>(HookEvent::Tray));
  EXPECT_LE(static_cast<LONG>(report.time - busyUntil), 0) << "posted only once the thread was free again";
  PumpFor(200);
  MSG second{};
  EXPECT_FALSE(::PeekMessageW(&second, application_, g_hooksMessage, g_hooksMessage, PM_REMOVE))
      << "a second report, code " << second.lParam;
}

// The library built for the tests, with its seam into the settings thread.
class HooksTestSeam : public HooksClicks {
 protected:
  HooksTestSeam() : HooksClicks("wfnhooks_testseam.dll") {}

  // Has the settings thread read the file as it stands now.
  [[nodiscard]] bool ReadSettingsNow() const { return Call<BOOL (__stdcall*)()>("ReadSettingsNow")() != FALSE; }
  // Holds the settings thread for `ms` in its next read, as a slow network folder would.
  [[nodiscard]] bool StallSettings(DWORD ms) const {
    return Call<BOOL (__stdcall*)(DWORD)>("StallSettingsRefresh")(ms) != FALSE;
  }

 private:
  template <typename Fn>
  Fn Call(const char* name) const {
    const auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(library_.module, name)));
    if (fn == nullptr) throw std::runtime_error(std::string("no ") + name + " in the test library");
    return fn;
  }
};

// The settings are read when their folder changes (the journal beside them changes at every click)
// and when a question comes, and the file again only when its size or last-write time changed. A
// library built for the tests holds the settings thread while the file is changed behind the same
// size and time, so that the change and the time put back are seen together.
using HooksSettingsStamp = HooksTestSeam;

TEST_F(HooksSettingsStamp, SettingsFileIsReadAgainOnlyWhenItChanged) {
  std::optional<ForeignWindow> foreign;
  CaptionPoints points;
  ASSERT_NO_FATAL_FAILURE(Open(foreign, points, 100, 100));
  const std::string file = home_.SettingsFile();
  const auto code = [&] {
    const auto outcome = Click(points[Part::Minimize], MouseButton::Right);
    // The answer may wait for the settings thread to come out of its stall.
    PumpUntil([] { return !g_reports.empty(); }, 10000);
    return g_reports.size() == 1 ? g_reports[0].code : LPARAM{-1};
  };
  const auto setWritten = [&](const FILETIME& written) {
    const HANDLE handle = ::CreateFileA(file.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(::SetFileTime(handle, nullptr, nullptr, &written));
    ::CloseHandle(handle);
  };
  wintest::WriteRawFile(file, "[Default]\r\nRCMinDest=1\r\n");
  WIN32_FILE_ATTRIBUTE_DATA first{};
  ASSERT_TRUE(::GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &first));
  EXPECT_EQ(code(), static_cast<LPARAM>(HookEvent::Hide));

  // Same size, same time: the library keeps what it read, however often the folder changed.
  ASSERT_TRUE(StallSettings(1500)) << "the settings thread was not held";
  wintest::WriteRawFile(file, "[Default]\r\nRCMinDest=0\r\n");
  ASSERT_NO_FATAL_FAILURE(setWritten(first.ftLastWriteTime));
  wintest::WriteRawFile(home_.Folder() + "wrenfold.journal", "; windows held\r\n");
  EXPECT_EQ(code(), static_cast<LPARAM>(HookEvent::Hide));

  // A new time alone is enough to read it again.
  FILETIME later = first.ftLastWriteTime;
  later.dwHighDateTime += 1;
  ASSERT_NO_FATAL_FAILURE(setWritten(later));
  EXPECT_EQ(code(), static_cast<LPARAM>(HookEvent::Tray));
}

// The system drops a hook that kept the input waiting too long, without a word. A library built
// for the tests only can unhook behind its thread's back, as the system does; the library notices
// input it never saw and registers again, and says so in the program's trace.
class HooksDropped : public HooksClicks {
 protected:
  HooksDropped() : HooksClicks("wfnhooks_testseam.dll") {
    // Read by RegisterHooks, in SetUp.
    ::SetEnvironmentVariableA("WRENFOLD_TRACE", trace_.c_str());
  }
  ~HooksDropped() override { ::SetEnvironmentVariableA("WRENFOLD_TRACE", nullptr); }

  // The texts of the trace's lines ("pid tick text").
  [[nodiscard]] std::vector<std::string> Trace() const {
    std::vector<std::string> texts;
    const std::string bytes = wintest::ReadRawFile(trace_);
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = bytes.substr(start, end - start);
      const std::size_t tick = line.find(' ');
      const std::size_t text = tick == std::string::npos ? tick : line.find(' ', tick + 1);
      texts.push_back(text == std::string::npos ? line : line.substr(text + 1));
    }
    return texts;
  }
  [[nodiscard]] long Count(const std::string& text) const {
    const auto texts = Trace();
    return static_cast<long>(std::count(texts.begin(), texts.end(), text));
  }

  wintest::TempFolder folder_;
  std::string trace_ = folder_.Path("trace.txt");
};

TEST_F(HooksDropped, ADroppedHookIsNoticedAndRegisteredAgain) {
  std::optional<ForeignWindow> foreign;
  CaptionPoints points;
  ASSERT_NO_FATAL_FAILURE(Open(foreign, points, 100, 100));
  const HWND window = foreign->Window();
  EXPECT_EQ(Count("hook registered"), 1);
  ASSERT_EQ(Click(points[Part::Minimize], MouseButton::Right).reports.size(), 1u);

  using DropFn = void(__stdcall*)();
  const auto drop = reinterpret_cast<DropFn>(reinterpret_cast<void*>(::GetProcAddress(library_.module, "SimulateHookDrop")));
  ASSERT_NE(drop, nullptr);
  const std::string noticed = "hook dropped; registered again";
  const long noticedBefore = Count(noticed);
  drop();

  // The pointer wanders away from where the hook last saw it, unseen, until the library notices
  // (it looks once a second).
  // Under Wine the notice came after 2 to 19 s, depending on when the checks fall between the moves.
  for (int step = 0; Count(noticed) == noticedBefore && step < 300; ++step) {
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dx = step == 0 ? 40 : (step % 2 ? 6 : -6);
    move.mi.dy = step == 0 ? 40 : 0;
    move.mi.dwFlags = MOUSEEVENTF_MOVE;
    ::SendInput(1, &move, sizeof move);
    PumpFor(200);
  }
  ASSERT_EQ(Count(noticed), noticedBefore + 1) << "the library did not notice within 60 s";

  // The hook is back in place: the click is reported again.
  const auto outcome = Click(points[Part::Minimize], MouseButton::Right);
  ASSERT_EQ(outcome.reports.size(), 1u) << Describe(outcome);
  EXPECT_EQ(outcome.reports[0].window, window);
  EXPECT_EQ(outcome.reports[0].code, static_cast<LPARAM>(HookEvent::Tray));

  library_.Unregister();
  EXPECT_EQ(Count("hook unregistered"), 1);
}

// The settings file may sit on a slow or unreachable network folder. A library built for the tests
// holds the settings' reading in its next refresh for seconds, as such a folder would; the
// desktop's mouse must not wait for it, and the right click that needs the settings is reported
// once they are known.
using HooksSlowSettings = HooksTestSeam;

TEST_F(HooksSlowSettings, ClicksGoOnWhileTheSettingsFileIsSlow) {
  std::optional<ForeignWindow> foreign;
  CaptionPoints points;
  ASSERT_NO_FATAL_FAILURE(Open(foreign, points, 100, 100));
  const HWND window = foreign->Window();
  wintest::WriteRawFile(home_.SettingsFile(), "[Default]\r\nRCMinDest=1\r\n");

  // Long beside the clicks below (about 1.5 s) and beside the 2 s Wine gives a stalled hook.
  constexpr DWORD kStallMs = 6000;
  ASSERT_TRUE(StallSettings(kStallMs)) << "the settings were not refreshed within 5 s";
  const auto stalled = std::chrono::steady_clock::now();

  // Not ours: goes on at once.
  const auto passing = Click(points[Part::Client], MouseButton::Left);
  EXPECT_TRUE(passing.pressPassed && passing.releasePassed) << Describe(passing);
  EXPECT_LT(passing.pressMs, 500) << "the press waited for the settings";
  EXPECT_TRUE(passing.reports.empty()) << Describe(passing);

  // Ours: swallowed at once, reported once the settings are known.
  const auto right = Click(points[Part::Minimize], MouseButton::Right);
  const long long clicksMs = MsSince(stalled);
  EXPECT_FALSE(right.pressPassed || right.releasePassed) << Describe(right);
  EXPECT_TRUE(right.reports.empty()) << "reported before the settings were read: " << Describe(right);
  EXPECT_LT(clicksMs, static_cast<long long>(kStallMs)) << "the clicks waited for the settings";
  ASSERT_TRUE(PumpUntil([] { return !g_reports.empty(); }, 3 * kStallMs)) << "the right click was never reported";
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_EQ(g_reports[0].window, window);
  EXPECT_EQ(g_reports[0].code, static_cast<LPARAM>(HookEvent::Hide));
  std::printf("settings stalled: the left press went on after %lld ms, both clicks took %lld ms\n",
              passing.pressMs, clicksMs);
}

// Left clicks on Close: the library reads the settings file as it stands before each click (the test
// library's seam), or is held in a read of it (a slow network folder).
using HooksCloseClicks = HooksTestSeam;

// A plain left click on Close is taken only for a program whose Close goes to the tray; any other
// closes the window as it always did.
TEST_F(HooksCloseClicks, ALeftClickOnCloseIsTakenOnlyWhereCloseGoesToTheTray) {
  const std::string file = home_.SettingsFile();
  const struct {
    const char* contents;
    WORD modifier;
    bool taken;
  } cases[] = {
      {"[Default]\r\nCloseToTray=1\r\n", 0, true},
      {"[Default]\r\n[SpecApp0]\r\nAppName=wftestwindow.exe\r\nUseWrenfold=1\r\nCloseToTray=1\r\n", 0, true},
      {"[Default]\r\nCloseToTray=1\r\n", VK_SHIFT, false},
      {"[Default]\r\nCloseToTray=1\r\n[SpecApp0]\r\nAppName=wftestwindow.exe\r\nUseWrenfold=0\r\n", 0, false},
      {"[Default]\r\nHideByRC=1\r\n", 0, false},
  };
  for (const auto& c : cases) {
    wintest::WriteRawFile(file, c.contents);
    ASSERT_TRUE(ReadSettingsNow()) << "the settings were not read";
    std::optional<ForeignWindow> foreign;
    CaptionPoints points;
    ASSERT_NO_FATAL_FAILURE(Open(foreign, points, 100, 100));
    const HWND window = foreign->Window();
    const auto outcome = Click(points[Part::Close], MouseButton::Left, c.modifier);
    SCOPED_TRACE(std::string(c.modifier ? "shift + " : "") + c.contents + " -> " + Describe(outcome));
    ASSERT_TRUE(outcome.modifierHeld);
    if (c.taken) {
      ASSERT_EQ(outcome.reports.size(), 1u);
      EXPECT_EQ(outcome.reports[0].window, window);
      EXPECT_EQ(outcome.reports[0].code, static_cast<LPARAM>(HookEvent::CloseLeftClick));
      EXPECT_FALSE(outcome.pressPassed || outcome.releasePassed);
      EXPECT_TRUE(::IsWindow(window) && ::IsWindowVisible(window));
    } else {
      EXPECT_TRUE(outcome.reports.empty());
      EXPECT_TRUE(outcome.pressPassed && outcome.releasePassed);
      EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(window); }, 5000)) << "the window did not close";
    }
  }
}

// A left click on Close while the settings are being read again, where those read last sent Close to
// the tray: taken at once, since it may be ours; once they say it is not, the window gets the close
// the click would have made.
TEST_F(HooksCloseClicks, OneTakenWhileTheSettingsAreReadStillClosesWhenItProvesNotOurs) {
  std::optional<ForeignWindow> foreign;
  CaptionPoints points;
  ASSERT_NO_FATAL_FAILURE(Open(foreign, points, 100, 100));
  const HWND window = foreign->Window();
  wintest::WriteRawFile(home_.SettingsFile(), "[Default]\r\nCloseToTray=1\r\n");
  ASSERT_TRUE(ReadSettingsNow());
  // Held in a read before the change is read: the change is what the question finds.
  constexpr DWORD kStallMs = 3000;
  ASSERT_TRUE(StallSettings(kStallMs)) << "the settings were not refreshed within 5 s";
  wintest::WriteRawFile(home_.SettingsFile(), "[Default]\r\nCloseToTray=0\r\n");

  const auto outcome = Click(points[Part::Close], MouseButton::Left);
  EXPECT_FALSE(outcome.pressPassed || outcome.releasePassed) << Describe(outcome);
  EXPECT_TRUE(outcome.reports.empty()) << Describe(outcome);
  EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(window); }, 4 * kStallMs)) << "the window was never closed";
  EXPECT_TRUE(g_reports.empty()) << "a click that was not ours was reported";
}

// Where the settings read last send no Close to the tray, a left click on Close goes on at once even
// while the file is being read again: nothing waits for a file the user's Close has nothing to do with.
TEST_F(HooksCloseClicks, WithoutCloseToTheTrayAnywhereCloseIsNeverTaken) {
  std::optional<ForeignWindow> foreign;
  CaptionPoints points;
  ASSERT_NO_FATAL_FAILURE(Open(foreign, points, 100, 100));
  const HWND window = foreign->Window();
  wintest::WriteRawFile(home_.SettingsFile(), "[Default]\r\nHideByRC=1\r\n");
  ASSERT_TRUE(ReadSettingsNow());
  ASSERT_TRUE(StallSettings(3000)) << "the settings were not refreshed within 5 s";

  const auto outcome = Click(points[Part::Close], MouseButton::Left);
  EXPECT_TRUE(outcome.pressPassed && outcome.releasePassed) << Describe(outcome);
  EXPECT_LT(outcome.pressMs, 500) << "the press waited for the settings";
  EXPECT_TRUE(outcome.reports.empty()) << Describe(outcome);
  EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(window); }, 5000)) << "the window did not close";
}

}  // namespace
}  // namespace wrenfold
