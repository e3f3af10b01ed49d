// Win32Desktop and Win32WaysBack against real windows: windows of this process, a window of
// another process (wftestwindow.exe), the shell's notification area and a real popup menu.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <set>
#include <utility>
#include <vector>

#include "WinTestSupport.h"
#include "trayer/Placement.h"
#include "trayer/WindowHelpers.h"
#include "win32/Win32Desktop.h"
#include "win32/NotificationArea.h"
#include "win32/ProcessQueries.h"
#include "win32/Win32Text.h"
#include "win32/WaysBack.h"

namespace wrenfold {
namespace {

using win32::ToHwnd;
using wintest::BinFolder;
using wintest::ForeignWindow;
using wintest::PumpUntil;
using win32::ToWindowId;

// ---- Windows of this process.

constexpr wchar_t kPlainClass[] = L"WrenfoldDesktopTestWindow";
constexpr wchar_t kChildClass[] = L"WrenfoldDesktopTestChild";

// A window of ours, destroyed with the object.
class OurWindow {
 public:
  OurWindow(const std::wstring& title, DWORD style, DWORD exStyle = 0, HWND owner = nullptr,
             const wchar_t* className = kPlainClass, RECT place = {40, 40, 400, 300}) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    for (const wchar_t* name : {kPlainClass, kChildClass}) {
      WNDCLASSW windowClass{};
      windowClass.lpfnWndProc = ::DefWindowProcW;
      windowClass.hInstance = instance;
      windowClass.lpszClassName = name;
      ::RegisterClassW(&windowClass);  // fails harmlessly when already registered
    }
    window_ = ::CreateWindowExW(exStyle, className, title.c_str(), style, place.left, place.top,
                                place.right - place.left, place.bottom - place.top, owner, nullptr, instance, nullptr);
  }
  ~OurWindow() { Destroy(); }
  OurWindow(const OurWindow&) = delete;
  OurWindow& operator=(const OurWindow&) = delete;

  void Destroy() {
    if (window_ != nullptr) ::DestroyWindow(window_);
    window_ = nullptr;
  }
  [[nodiscard]] HWND Handle() const { return window_; }
  [[nodiscard]] WindowId Id() const { return ToWindowId(window_); }

 private:
  HWND window_ = nullptr;
};


// ---- The core's window helpers over Win32Desktop.

TEST(Win32DesktopHelpers, TopLevelOwnerFollowsRealOwnerChains) {
  win32::Win32Desktop desktop;
  const OurWindow main(L"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  const OurWindow dialog(L"dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, WS_EX_DLGMODALFRAME, main.Handle());
  const OurWindow child(L"child", WS_CHILD | WS_VISIBLE, 0, main.Handle(), kChildClass, {0, 0, 50, 50});
  const OurWindow tool(L"tool", WS_POPUP | WS_CAPTION | WS_VISIBLE, WS_EX_TOOLWINDOW);
  const OurWindow appTool(L"app tool", WS_POPUP | WS_CAPTION | WS_VISIBLE, WS_EX_TOOLWINDOW | WS_EX_APPWINDOW);
  const OurWindow hidden(L"hidden", WS_OVERLAPPEDWINDOW);
  const OurWindow hiddenOwner(L"hidden owner", WS_POPUP | WS_CAPTION, 0, main.Handle());
  const OurWindow ownedByHidden(L"owned by hidden", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, hiddenOwner.Handle());

  const struct {
    const char* name;
    const OurWindow& window;
    WindowId owner;
    bool topApp;
  } cases[] = {
      {"main window", main, main.Id(), true},
      {"popup owned by the main window", dialog, main.Id(), false},
      {"child of the main window", child, main.Id(), false},
      {"unowned tool window", tool, {}, false},
      {"tool window that asks for a task-bar button", appTool, appTool.Id(), true},
      {"hidden unowned window", hidden, {}, false},
      {"owned by a hidden window owned by the main window", ownedByHidden, main.Id(), false},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.window.Handle(), nullptr) << c.name;
    EXPECT_EQ(TopLevelOwner(desktop, c.window.Id()).value, c.owner.value) << c.name;
    EXPECT_EQ(IsTopAppWindow(desktop, c.window.Id()), c.topApp) << c.name;
  }
  EXPECT_EQ(desktop.OwnerOf(child.Id()), main.Id());
  EXPECT_EQ(desktop.OwnerOf(hiddenOwner.Id()), main.Id());
  EXPECT_FALSE(desktop.OwnerOf(main.Id()));
  EXPECT_FALSE(TopLevelOwner(desktop, {}));
}

TEST(Win32DesktopHelpers, TitlesComeBackWholeAndExact) {
  win32::Win32Desktop desktop;
  OurWindow window(L"", WS_OVERLAPPEDWINDOW);
  ASSERT_NE(window.Handle(), nullptr);

  const auto digits = [](std::size_t length) {
    std::u16string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char16_t>(u'0' + i % 10);
    return text;
  };
  const std::u16string emoji = u"\U0001F600";  // a surrogate pair
  const std::u16string titles[] = {
      u"",
      u"Notes",
      digits(300),
      digits(255), digits(256), digits(257), digits(511), digits(512), digits(513), digits(5000),
      u"\u7a93\u306e\u984c\u540d \u2014 \u4e2d\u6587 " + emoji + u" caf\u00e9 & \u20ac",
      digits(254) + emoji,  // the pair straddles a likely buffer edge
      digits(255) + emoji,
  };
  for (const auto& title : titles) {
    ASSERT_TRUE(::SetWindowTextW(window.Handle(), reinterpret_cast<const wchar_t*>(title.c_str())));
    EXPECT_EQ(desktop.Title(window.Id()), title) << "length " << title.size();
    EXPECT_EQ(ReadWindowTitle(desktop, window.Id()), title) << "length " << title.size();
  }

  const WindowId gone = window.Id();
  window.Destroy();
  EXPECT_EQ(desktop.Title(gone), u"");
  EXPECT_EQ(ReadWindowTitle(desktop, {}), u"");
}

TEST(Win32DesktopHelpers, OwnWindowsAndExecutablePaths) {
  win32::Win32Desktop desktop;
  win32::Win32TextServices text;
  char own[MAX_PATH + 1] = {};
  ::GetModuleFileNameA(nullptr, own, MAX_PATH);

  OurWindow mine(L"mine", WS_OVERLAPPEDWINDOW);
  ASSERT_NE(mine.Handle(), nullptr);
  EXPECT_EQ(text.AnsiLowerCase(ExePathOfWindow(desktop, mine.Id())), text.AnsiLowerCase(own));
  EXPECT_TRUE(IsOwnWindow(desktop, mine.Id()));
  EXPECT_EQ(desktop.ProcessIdOf(mine.Id()), ::GetCurrentProcessId());
  EXPECT_EQ(desktop.ClassName(mine.Id()), "WrenfoldDesktopTestWindow");

  const ForeignWindow foreign;
  ASSERT_NE(foreign.Window(), nullptr) << "wftestwindow.exe did not show its window";
  const std::string helper = BinFolder() + "wftestwindow.exe";
  EXPECT_EQ(text.AnsiLowerCase(ExePathOfWindow(desktop, ToWindowId(foreign.Window()))), text.AnsiLowerCase(helper));
  EXPECT_FALSE(IsOwnWindow(desktop, ToWindowId(foreign.Window())));
  const auto foreignProcess = desktop.ProcessIdOf(ToWindowId(foreign.Window()));
  EXPECT_NE(foreignProcess, 0u);
  EXPECT_NE(foreignProcess, ::GetCurrentProcessId());
  // Start times tell processes apart: ours and the helper's are known and differ.
  const auto ours = desktop.ProcessCreationTime(::GetCurrentProcessId());
  const auto theirs = desktop.ProcessCreationTime(foreignProcess);
  ASSERT_TRUE(ours && theirs);
  EXPECT_NE(*ours, *theirs);

  const WindowId gone = mine.Id();
  mine.Destroy();
  EXPECT_EQ(ExePathOfWindow(desktop, gone), "");
  EXPECT_FALSE(IsOwnWindow(desktop, gone));
  EXPECT_EQ(desktop.ProcessIdOf(gone), 0u);
  EXPECT_EQ(desktop.ClassName(gone), "");
}

// Wine has no integrity levels to speak of: every process runs at one level, so all this can
// show is that an ordinary window, ours or another program's, is not above us. A program run as
// administrator on Windows is the fakes' (tests/unit/OutOfReachTest.cpp).
TEST(Win32Desktop, AnOrdinaryWindowDoesNotRunAboveUs) {
  win32::Win32Desktop desktop;
  HANDLE token = nullptr;
  ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
  const auto own = win32::IntegrityLevelOf(token);
  ::CloseHandle(token);
  ASSERT_TRUE(own) << "our own integrity level could not be read";

  OurWindow mine(L"mine", WS_OVERLAPPEDWINDOW);
  ASSERT_NE(mine.Handle(), nullptr);
  const ForeignWindow foreign;
  ASSERT_NE(foreign.Window(), nullptr) << "wftestwindow.exe did not show its window";
  DWORD foreignProcess = 0;
  ::GetWindowThreadProcessId(foreign.Window(), &foreignProcess);
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, foreignProcess);
  ASSERT_NE(process, nullptr);
  ASSERT_TRUE(::OpenProcessToken(process, TOKEN_QUERY, &token));
  ::CloseHandle(process);
  EXPECT_EQ(win32::IntegrityLevelOf(token), own) << "the helper runs at another level than ours";
  ::CloseHandle(token);

  EXPECT_FALSE(desktop.RunsAboveUs(mine.Id()));
  EXPECT_FALSE(desktop.RunsAboveUs(ToWindowId(foreign.Window())));
  const WindowId gone = mine.Id();
  mine.Destroy();
  EXPECT_FALSE(desktop.RunsAboveUs(gone));
}

TEST(Win32DesktopHelpers, ShellWindows) {
  win32::Win32Desktop desktop;
  win32::Win32TextServices text;
  const OurWindow start(L"Start", WS_OVERLAPPEDWINDOW);
  const OurWindow notShell(L"Program Manager", WS_OVERLAPPEDWINDOW);  // not explorer's
  const OurWindow plain(L"Notes", WS_OVERLAPPEDWINDOW);
  EXPECT_TRUE(IsShellWindow(desktop, text, desktop.DesktopWindow()));
  EXPECT_EQ(ToHwnd(desktop.DesktopWindow()), ::GetDesktopWindow());
  EXPECT_TRUE(IsShellWindow(desktop, text, start.Id()));
  EXPECT_FALSE(IsShellWindow(desktop, text, notShell.Id()));
  EXPECT_FALSE(IsShellWindow(desktop, text, plain.Id()));
}

// ---- Win32Desktop's own answers and requests.

TEST(Win32Desktop, AnswersAboutWindowsOfThisProcess) {
  win32::Win32Desktop desktop;
  const OurWindow main(L"main", WS_POPUP | WS_CAPTION | WS_VISIBLE, WS_EX_TOOLWINDOW, nullptr, kPlainClass,
                        {30, 50, 330, 250});
  const OurWindow child(L"child", WS_CHILD | WS_VISIBLE, 0, main.Handle(), kChildClass, {0, 0, 50, 50});
  OurWindow other(L"other", WS_POPUP | WS_VISIBLE, 0, nullptr, kPlainClass, {100, 100, 200, 200});
  ASSERT_NE(main.Handle(), nullptr);

  EXPECT_TRUE(desktop.IsWindow(main.Id()));
  EXPECT_TRUE(desktop.IsVisible(main.Id()));
  EXPECT_FALSE(desktop.IsIconic(main.Id()));
  EXPECT_EQ(desktop.Style(main.Id()) & (WS_POPUP | WS_CAPTION | WS_VISIBLE | WS_CHILD),
            static_cast<std::uint32_t>(WS_POPUP | WS_CAPTION | WS_VISIBLE));
  EXPECT_TRUE(desktop.ExStyle(main.Id()) & style::ToolWindow);
  EXPECT_TRUE(desktop.Style(child.Id()) & style::Child);
  EXPECT_EQ(desktop.WindowRect(main.Id()), (Rect{30, 50, 330, 250}));

  EXPECT_EQ(desktop.FindTopLevel("WrenfoldDesktopTestChild"), WindowId{});  // children are not top-level
  EXPECT_EQ(desktop.FindChild(main.Id(), "WrenfoldDesktopTestChild"), child.Id());
  EXPECT_EQ(desktop.FindChild(other.Id(), "WrenfoldDesktopTestChild"), WindowId{});
  EXPECT_EQ(desktop.FindTopLevel("WrenfoldNoSuchClass"), WindowId{});
  const WindowId found = desktop.FindTopLevel("WrenfoldDesktopTestWindow");
  EXPECT_TRUE(found == main.Id() || found == other.Id());

  // Enumeration order is front to back.
  for (const OurWindow* front : {&main, static_cast<const OurWindow*>(&other)}) {
    ::SetWindowPos(front->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    const OurWindow& back = front == &main ? other : main;
    const auto windows = desktop.TopLevelWindows();
    const auto at = [&](const OurWindow& window) { return std::find(windows.begin(), windows.end(), window.Id()); };
    ASSERT_NE(at(main), windows.end());
    ASSERT_NE(at(other), windows.end());
    EXPECT_LT(at(*front), at(back));
    EXPECT_EQ(std::find(windows.begin(), windows.end(), child.Id()), windows.end());
  }

  ::ShowWindow(main.Handle(), SW_MINIMIZE);
  EXPECT_TRUE(desktop.IsIconic(main.Id()));
  const WindowId gone = other.Id();
  EXPECT_EQ(desktop.PresenceOf(gone), Presence::Shown);
  ::ShowWindow(other.Handle(), SW_HIDE);
  EXPECT_EQ(desktop.PresenceOf(gone), Presence::Hidden);
  ::SetWindowLongPtrW(other.Handle(), GWL_STYLE, 0);  // a style of nothing at all is still a window
  EXPECT_EQ(desktop.PresenceOf(gone), Presence::Hidden);
  other.Destroy();
  EXPECT_FALSE(desktop.IsWindow(gone));
  EXPECT_FALSE(desktop.IsVisible(gone));
  EXPECT_EQ(desktop.PresenceOf(gone), Presence::Gone);
  EXPECT_EQ(desktop.WindowRect(gone), Rect{});
}

TEST(Win32Desktop, RequestsReachAWindowOfAnotherProcess) {
  win32::Win32Desktop desktop;
  const ForeignWindow foreign;
  ASSERT_NE(foreign.Window(), nullptr) << "wftestwindow.exe did not show its window";
  const WindowId window = ToWindowId(foreign.Window());
  EXPECT_EQ(desktop.Title(window), u"Wrenfold test window");

  const auto settles = [&](bool visible, bool iconic) {
    return PumpUntil([&] { return desktop.IsVisible(window) == visible && desktop.IsIconic(window) == iconic; }, 3000) &&
           desktop.PresenceOf(window) == (visible ? Presence::Shown : Presence::Hidden);
  };
  desktop.PostSysCommand(window, syscommand::Minimize);
  EXPECT_TRUE(settles(true, true)) << "minimize";
  desktop.Show(window, ShowCommand::Hide);
  EXPECT_TRUE(settles(false, true)) << "hide";
  desktop.Show(window, ShowCommand::Show);  // shows it as it was: still minimized
  EXPECT_TRUE(settles(true, true)) << "show";
  desktop.Show(window, ShowCommand::Hide);
  EXPECT_TRUE(settles(false, true)) << "hide again";
  desktop.Show(window, ShowCommand::ShowNormal);  // shows it restored
  EXPECT_TRUE(settles(true, false)) << "show normal";
  desktop.PostSysCommand(window, syscommand::Minimize);
  EXPECT_TRUE(settles(true, true)) << "minimize again";
  desktop.PostSysCommand(window, syscommand::Restore);
  EXPECT_TRUE(settles(true, false)) << "restore";
  desktop.PostSysCommand(window, syscommand::Close);
  EXPECT_TRUE(PumpUntil([&] { return !desktop.IsWindow(window); }, 3000)) << "close";
  EXPECT_EQ(desktop.PresenceOf(window), Presence::Gone);
}

TEST(Win32Desktop, AReceiptComesOnceTheWindowsThreadHasTakenTheRequestsBeforeIt) {
  win32::Win32Desktop desktop;
  const ForeignWindow foreign(600, 400, "--busy 1500");
  ASSERT_NE(foreign.Window(), nullptr) << "wftestwindow.exe did not show its window";
  const WindowId window = ToWindowId(foreign.Window());

  // Busy: the hide waits in the window's queue, and the receipt behind it.
  ASSERT_TRUE(foreign.GoBusy()) << "the test window still answers";
  desktop.Show(window, ShowCommand::Hide);
  const auto hidden = desktop.RequestReceipt(window);
  EXPECT_FALSE(PumpUntil([&] { return hidden->State() != ReceiptState::Waiting; }, 300));
  EXPECT_TRUE(desktop.IsVisible(window));
  ASSERT_TRUE(PumpUntil([&] { return hidden->State() != ReceiptState::Waiting; }, 10000)) << "no answer";
  EXPECT_EQ(hidden->State(), ReceiptState::TakenHidden);
  EXPECT_FALSE(desktop.IsVisible(window));

  // An answer while the window shows says so; a receipt let go is never answered into freed memory.
  desktop.Show(window, ShowCommand::ShowNoActivate);
  const auto shown = desktop.RequestReceipt(window);
  (void)desktop.RequestReceipt(window);
  ASSERT_TRUE(PumpUntil([&] { return shown->State() != ReceiptState::Waiting; }, 10000)) << "no answer";
  EXPECT_EQ(shown->State(), ReceiptState::TakenShown);

  // No window, no question.
  EXPECT_EQ(desktop.RequestReceipt(WindowId{0x7FFFFFF0})->State(), ReceiptState::Unavailable);
}

TEST(Win32Desktop, NothingWaitsOnAHungWindow) {
  win32::Win32Desktop desktop;
  const ForeignWindow foreign;
  ASSERT_NE(foreign.Window(), nullptr) << "wftestwindow.exe did not show its window";
  ASSERT_TRUE(foreign.Hang()) << "the test window still answers";

  const auto took = [](auto call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  };
  std::u16string title;
  EXPECT_LT(took([&] { title = desktop.Title(ToWindowId(foreign.Window())); }), 200);
  EXPECT_EQ(title, u"Wrenfold test window");
  EXPECT_LT(took([&] { desktop.Show(ToWindowId(foreign.Window()), ShowCommand::Hide); }), 200);
  EXPECT_LT(took([&] { desktop.PostSysCommand(ToWindowId(foreign.Window()), syscommand::Minimize); }), 200);
  EXPECT_LT(took([&] { desktop.Show(ToWindowId(foreign.Window()), ShowCommand::ShowNormal); }), 200);
  EXPECT_LT(took([&] { (void)desktop.PlacementOf(ToWindowId(foreign.Window())); }), 200);
  EXPECT_LT(took([&] { desktop.MoveTo(ToWindowId(foreign.Window()), {-5000, -5000, -4000, -4000}); }), 200);
  // Brought back from off every monitor: a placement read, moves and shows asked, none waited for.
  EXPECT_LT(took([&] { ShowAsPutAway(desktop, ToWindowId(foreign.Window()), Activation::Activate); }), 200);
  EXPECT_TRUE(desktop.IsWindow(ToWindowId(foreign.Window())));
}

// ---- Placements and monitors.

[[nodiscard]] Rect FromRect(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// The system's own answers, to hold the adapter's against.
[[nodiscard]] MonitorArea SystemMonitor(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  EXPECT_TRUE(::GetMonitorInfoW(monitor, &info));
  return {FromRect(info.rcMonitor), FromRect(info.rcWork)};
}

[[nodiscard]] WINDOWPLACEMENT SystemPlacement(HWND window) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  EXPECT_TRUE(::GetWindowPlacement(window, &placement));
  return placement;
}

// A rectangle beyond the right of every monitor, by the system's own measure of the desktop.
[[nodiscard]] Rect BeyondEveryMonitor(int width, int height) {
  const int right = ::GetSystemMetrics(SM_XVIRTUALSCREEN) + ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {right + 2000, top + 100, right + 2000 + width, top + 100 + height};
}

TEST(Win32Desktop, PlacementsAndMonitorsAreTheSystemsOwn) {
  win32::Win32Desktop desktop;
  OurWindow window(L"placed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr, kPlainClass, {60, 70, 460, 370});
  ASSERT_NE(window.Handle(), nullptr);
  const WINDOWPLACEMENT normal = SystemPlacement(window.Handle());

  const auto placement = [&] { return desktop.PlacementOf(window.Id()).value_or(WindowPlacement{}); };
  const Rect normalPlace = FromRect(normal.rcNormalPosition);
  EXPECT_EQ(placement(), (WindowPlacement{WindowState::Normal, normalPlace, false}));
  // Each state; a window minimized from maximized restores to maximized.
  const struct {
    int show;
    WindowPlacement expected;
  } steps[] = {
      {SW_MAXIMIZE, {WindowState::Maximized, normalPlace, false}},
      {SW_MINIMIZE, {WindowState::Minimized, normalPlace, true}},
      {SW_RESTORE, {WindowState::Maximized, normalPlace, false}},
      {SW_RESTORE, {WindowState::Normal, normalPlace, false}},
      {SW_MINIMIZE, {WindowState::Minimized, normalPlace, false}},
      {SW_HIDE, {WindowState::Minimized, normalPlace, false}},  // kept while hidden
  };
  for (const auto& step : steps) {
    ::ShowWindow(window.Handle(), step.show);
    const WINDOWPLACEMENT system = SystemPlacement(window.Handle());
    const auto read = placement();
    EXPECT_EQ(read.state, step.expected.state) << "show " << step.show << ", system's " << system.showCmd;
    EXPECT_EQ(read.normal, FromRect(system.rcNormalPosition)) << "show " << step.show;
    EXPECT_EQ(read.normal, step.expected.normal) << "show " << step.show;
    // The flag counts only for a minimized window, whatever else the system leaves in it.
    EXPECT_EQ(read.restoresMaximized, step.expected.restoresMaximized) << "show " << step.show;
    if (read.state == WindowState::Minimized) {
      EXPECT_EQ(read.restoresMaximized, (system.flags & WPF_RESTORETOMAXIMIZED) != 0) << "show " << step.show;
    }
  }
  ::ShowWindow(window.Handle(), SW_RESTORE);

  // Monitors: the one that shows a window, and for a rectangle no monitor shows, none or the nearest.
  const Rect place = desktop.WindowRect(window.Id());
  const RECT placeRect{place.left, place.top, place.right, place.bottom};
  const auto showing = desktop.MonitorOf(place, OffScreen::NoMonitor);
  ASSERT_TRUE(showing.has_value());
  EXPECT_EQ(*showing, SystemMonitor(::MonitorFromRect(&placeRect, MONITOR_DEFAULTTONULL)));
  EXPECT_EQ(showing, desktop.MonitorOf(place, OffScreen::NearestMonitor));
  const Rect away = BeyondEveryMonitor(400, 300);
  const RECT awayRect{away.left, away.top, away.right, away.bottom};
  ASSERT_EQ(::MonitorFromRect(&awayRect, MONITOR_DEFAULTTONULL), nullptr);
  EXPECT_FALSE(desktop.MonitorOf(away, OffScreen::NoMonitor).has_value());
  EXPECT_EQ(desktop.MonitorOf(away, OffScreen::NearestMonitor),
            SystemMonitor(::MonitorFromRect(&awayRect, MONITOR_DEFAULTTONEAREST)));

  const WindowId gone = window.Id();
  window.Destroy();
  EXPECT_FALSE(desktop.PlacementOf(gone).has_value());
}

TEST(Win32DesktopHelpers, AWindowOfAnotherProcessComesBackAsItWentAndOnAMonitor) {
  win32::Win32Desktop desktop;
  const ForeignWindow foreign(200, 150);
  ASSERT_NE(foreign.Window(), nullptr) << "wftestwindow.exe did not show its window";
  const HWND hwnd = foreign.Window();
  const WindowId window = ToWindowId(hwnd);
  const Rect start = desktop.WindowRect(window);
  // Its normal place in screen coordinates, as the system keeps it for the window.
  const auto normalPlace = [&] {
    return NormalPlaceOnScreen(desktop, window, desktop.PlacementOf(window).value_or(WindowPlacement{}));
  };
  const Rect startNormal = normalPlace();
  EXPECT_EQ(startNormal, start);
  const Rect away = BeyondEveryMonitor(start.Width(), start.Height());
  const RECT awayRect{away.left, away.top, away.right, away.bottom};
  const MonitorArea nearest = SystemMonitor(::MonitorFromRect(&awayRect, MONITOR_DEFAULTTONEAREST));

  // Set up through the system's synchronous calls: the helper answers. Under Wine, maximizing and
  // minimizing need a window manager, which this runner has none of (the normal place of a window
  // minimized here comes back as its icon's); the end-to-end tests, inside Wine's virtual desktop,
  // bring maximized and minimized windows back.
  struct Case {
    const char* what;
    std::function<void()> put;  // the window's state as it is put away
    std::function<void()> whileHidden;
    bool normalMoved;  // its normal place was brought onto a monitor
  };
  const Case cases[] = {
      {"normal", [] {}, nullptr, false},
      {"normal, moved off every monitor while hidden", [] {},
       [&] { ::SetWindowPos(hwnd, nullptr, away.left, away.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::ShowWindow(hwnd, SW_SHOWNORMAL);
    ::SetWindowPos(hwnd, nullptr, start.left, start.top, start.Width(), start.Height(), SWP_NOZORDER);
    c.put();
    ::ShowWindow(hwnd, SW_HIDE);
    if (c.whileHidden) c.whileHidden();
    ASSERT_FALSE(::IsWindowVisible(hwnd));

    ShowAsPutAway(desktop, window, Activation::Activate);
    const bool settled = PumpUntil([&] {
      return ::IsWindowVisible(hwnd) && !::IsIconic(hwnd) && !::IsZoomed(hwnd) &&
             desktop.MonitorOf(desktop.WindowRect(window), OffScreen::NoMonitor).has_value();
    }, 5000);
    EXPECT_TRUE(settled) << "visible " << ::IsWindowVisible(hwnd) << ", minimized " << ::IsIconic(hwnd)
                         << ", maximized " << ::IsZoomed(hwnd);
    const Rect normal = normalPlace();
    if (c.normalMoved) {
      // Inside the work area of the monitor nearest to where it was, its size kept.
      EXPECT_EQ(FitInto(normal, nearest.work), normal);
      EXPECT_EQ(normal.Width(), start.Width());
      EXPECT_EQ(normal.Height(), start.Height());
    } else {
      EXPECT_EQ(normal, startNormal);
    }
    EXPECT_EQ(desktop.WindowRect(window), normal);
  }
}

// ---- Win32WaysBack: tray icons and menu entries.

constexpr UINT kTrayCallback = WM_APP + 7;
win32::Win32WaysBack* g_waysBack = nullptr;

// What the owner window saw of a menu drawing an entry's picture: the item's state and, in the
// menu's own drawing, the pixels at the picture's corner, in its middle and just left of it.
struct SeenPicture {
  UINT state;
  COLORREF corner, middle, beside;
};
std::vector<SeenPicture> g_seenPictures;
int g_measuredPictures = 0;
std::function<void()> g_onTimer;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kTrayCallback && g_waysBack != nullptr && g_waysBack->HandleTrayCallback(wParam, lParam)) return 0;
  if (message == WM_COMMAND && g_waysBack != nullptr && g_waysBack->HandleMenuCommand(LOWORD(wParam))) return 0;
  if (g_waysBack != nullptr && g_waysBack->HandleMenuPictureMessage(message, lParam)) {
    if (message == WM_MEASUREITEM) ++g_measuredPictures;
    if (message == WM_DRAWITEM) {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      const RECT& r = item.rcItem;
      g_seenPictures.push_back({item.itemState, ::GetPixel(item.hDC, r.left, r.top),
                                ::GetPixel(item.hDC, (r.left + r.right) / 2, (r.top + r.bottom) / 2),
                                ::GetPixel(item.hDC, r.left - 1, r.top)});
    }
    return TRUE;
  }
  if (message == WM_TIMER && g_onTimer) g_onTimer();
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// Whether the shell holds an icon (owner, id): only a known icon can be modified.
bool ShellHasIcon(HWND owner, UINT id) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = owner;
  data.uID = id;
  data.uFlags = NIF_TIP;
  return ::Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

std::wstring MenuString(HMENU menu, int position) {
  wchar_t text[256] = {};
  ::GetMenuStringW(menu, static_cast<UINT>(position), text, 255, MF_BYPOSITION);
  return text;
}

struct Clicked {
  int tag;
  MouseButton button;
  friend bool operator==(const Clicked&, const Clicked&) = default;
};

class WaysBackTest : public ::testing::Test {
 protected:
  // One icon of the suite's own stays in the notification area throughout: it tells whether the
  // shell takes icons at all, and under Wine it spares each test the seconds the tray takes to
  // go away when its last icon does.
  static void SetUpTestSuite() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"WrenfoldWaysBackKeeper";
    ::RegisterClassW(&windowClass);
    keeper_ = ::CreateWindowExW(0, windowClass.lpszClassName, L"keeper", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                                nullptr, windowClass.hInstance, nullptr);
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = keeper_;
    data.uID = 1;
    data.uFlags = NIF_ICON;
    data.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
    trayWorks_ = keeper_ != nullptr && ::Shell_NotifyIconW(NIM_ADD, &data);
  }
  static void TearDownTestSuite() {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = keeper_;
    data.uID = 1;
    if (trayWorks_) ::Shell_NotifyIconW(NIM_DELETE, &data);
    if (keeper_ != nullptr) ::DestroyWindow(keeper_);
    keeper_ = nullptr;
  }

  void SetUp() override {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = OwnerProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"WrenfoldWaysBackOwner";
    ::RegisterClassW(&windowClass);
    owner_ = ::CreateWindowExW(0, windowClass.lpszClassName, L"owner", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                               nullptr, windowClass.hInstance, nullptr);  // hidden, like the program's
    ASSERT_NE(owner_, nullptr);
    menu_ = ::CreatePopupMenu();
    ::AppendMenuW(menu_, MF_STRING, 1, L"Settings");
    ::AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu_, MF_STRING, 2, L"Exit");
    waysBack_ = std::make_unique<win32::Win32WaysBack>(owner_, kTrayCallback, menu_);
    g_waysBack = waysBack_.get();
    // An executable with an icon of its own, on Windows and in Wine's.
    wchar_t windows[MAX_PATH + 1] = {};
    ::GetWindowsDirectoryW(windows, MAX_PATH);
    exe_ = win32::Narrow(windows) + "\\notepad.exe";
  }
  void TearDown() override {
    g_waysBack = nullptr;
    waysBack_.reset();
    if (menu_ != nullptr) ::DestroyMenu(menu_);
    if (owner_ != nullptr) ::DestroyWindow(owner_);
  }

  // An identity by number alone, one no icon of this test has had, as the trayer gives them.
  IconAddress NextNumber() { return {nextNumber_++, std::nullopt}; }

  TrayIconEvents Recording(int tag) {
    TrayIconEvents events;
    events.click = [this, tag](MouseButton button) { clicks_.push_back({tag, button}); };
    events.mouseMove = [this, tag] { moves_.push_back(tag); };
    return events;
  }

  // The ids the icon tagged so answers to, found from outside by trying every id below 1000.
  std::vector<UINT> IdsAnsweredBy(int tag) {
    std::vector<UINT> ids;
    for (UINT id = 0; id < 1000; ++id) {
      moves_.clear();
      if (waysBack_->HandleTrayCallback(id, WM_MOUSEMOVE) && moves_ == std::vector<int>{tag}) ids.push_back(id);
    }
    moves_.clear();
    return ids;
  }

  // The tray-icon tests need a shell that takes icons. Where it refuses them they fail, saying
  // so: passing them unchecked would hide that the icons were never tried.
  static ::testing::AssertionResult ShellTakesIcons() {
    if (trayWorks_) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the shell refused a notification icon (Shell_NotifyIcon NIM_ADD failed), so the tray icons "
              "cannot be tested here: run the tests where there is a notification area (under Wine, the "
              "default desktop's shell or a virtual desktop's task bar, explorer /desktop=NAME,WxH)";
  }

  static inline HWND keeper_ = nullptr;
  static inline bool trayWorks_ = false;
  HWND owner_ = nullptr;
  HMENU menu_ = nullptr;
  std::unique_ptr<win32::Win32WaysBack> waysBack_;
  std::string exe_;
  std::vector<Clicked> clicks_;
  std::vector<int> moves_;
  unsigned nextNumber_ = 100;
};

TEST_F(WaysBackTest, TrayIconsHaveIdsOfTheirOwnAndTakeTheirClicks) {
  ASSERT_TRUE(ShellTakesIcons());
  const IconAddress firstIdentity = NextNumber();
  auto first = waysBack_->AddTrayIcon(firstIdentity, exe_, u"first", Recording(1));
  auto second = waysBack_->AddTrayIcon(NextNumber(), exe_, u"second \U0001F600", Recording(2));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // A number a live icon has would take its mouse messages.
  EXPECT_EQ(waysBack_->AddTrayIcon(firstIdentity, exe_, u"twin", Recording(3)), nullptr);

  // Each answers to the number of its identity, and to nothing else.
  const auto firstIds = IdsAnsweredBy(1);
  const auto secondIds = IdsAnsweredBy(2);
  ASSERT_EQ(firstIds.size(), 1u);
  ASSERT_EQ(secondIds.size(), 1u);
  const UINT firstId = firstIds[0];
  const UINT secondId = secondIds[0];
  EXPECT_EQ(firstId, firstIdentity.number);
  EXPECT_TRUE(IdsAnsweredBy(3).empty());
  EXPECT_TRUE(ShellHasIcon(owner_, firstId));
  EXPECT_TRUE(ShellHasIcon(owner_, secondId));
  second->SetTooltip(std::u16string(200, u'x'));  // longer than the shell takes
  EXPECT_TRUE(ShellHasIcon(owner_, secondId));

  // Through the owner window's queue, as the shell delivers them.
  const struct {
    UINT mouseMessage;
    std::vector<Clicked> clicks;
  } cases[] = {
      {WM_LBUTTONUP, {{2, MouseButton::Left}}},
      {WM_RBUTTONUP, {{2, MouseButton::Right}}},
      {WM_MBUTTONUP, {{2, MouseButton::Middle}}},
      {WM_LBUTTONDOWN, {}},
      {WM_RBUTTONDOWN, {}},
      {WM_LBUTTONDBLCLK, {}},
  };
  for (const auto& c : cases) {
    clicks_.clear();
    ASSERT_TRUE(::PostMessageW(owner_, kTrayCallback, secondId, c.mouseMessage));
    PumpUntil([&] { return !clicks_.empty(); }, 200);
    EXPECT_EQ(clicks_, c.clicks) << "mouse message 0x" << std::hex << c.mouseMessage;
  }
  EXPECT_FALSE(waysBack_->HandleTrayCallback(1, WM_LBUTTONUP));  // the main icon's id is not ours

  first.reset();
  EXPECT_FALSE(ShellHasIcon(owner_, firstId));
  EXPECT_FALSE(waysBack_->HandleTrayCallback(firstId, WM_LBUTTONUP));
  EXPECT_TRUE(ShellHasIcon(owner_, secondId));
  clicks_.clear();
  EXPECT_TRUE(waysBack_->HandleTrayCallback(secondId, WM_LBUTTONUP));
  EXPECT_EQ(clicks_, (std::vector<Clicked>{{2, MouseButton::Left}}));
  second.reset();
  EXPECT_FALSE(ShellHasIcon(owner_, secondId));
}

TEST_F(WaysBackTest, IconsComeBackWhenTheShellStartsAfresh) {
  ASSERT_TRUE(ShellTakesIcons());
  auto kept = waysBack_->AddTrayIcon(NextNumber(), exe_, u"kept", Recording(1));
  auto dropped = waysBack_->AddTrayIcon(NextNumber(), exe_, u"dropped", Recording(2));
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(dropped, nullptr);
  const UINT keptId = IdsAnsweredBy(1).at(0);
  const UINT droppedId = IdsAnsweredBy(2).at(0);
  dropped.reset();

  // A new shell knows none of our icons.
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = owner_;
  data.uID = keptId;
  ASSERT_TRUE(::Shell_NotifyIconW(NIM_DELETE, &data));
  ASSERT_FALSE(ShellHasIcon(owner_, keptId));

  kept->AddAgain();
  EXPECT_TRUE(ShellHasIcon(owner_, keptId));
  EXPECT_FALSE(ShellHasIcon(owner_, droppedId));
}

// A shell that refuses every icon while `g_shellRefuses` is set, and otherwise is the real one.
bool g_shellRefuses = false;
BOOL WINAPI RefusingShell(DWORD request, PNOTIFYICONDATAW data) {
  if (g_shellRefuses && request != NIM_DELETE) return FALSE;
  return ::Shell_NotifyIconW(request, data);
}

TEST_F(WaysBackTest, RefusedIconGivesNull) {
  ASSERT_TRUE(ShellTakesIcons());
  waysBack_ = std::make_unique<win32::Win32WaysBack>(owner_, kTrayCallback, menu_, RefusingShell);
  g_waysBack = waysBack_.get();
  g_shellRefuses = true;
  EXPECT_EQ(waysBack_->AddTrayIcon(NextNumber(), exe_, u"refused", Recording(1)), nullptr);
  g_shellRefuses = false;
  EXPECT_TRUE(IdsAnsweredBy(1).empty());
}

// A busy shell that stops keeping us waiting and goes on with the request: it does what it was
// asked, and answers FALSE. `g_duringShellCall` runs inside the call, as a message sent to us
// while we wait would.
bool g_shellTimesOut = false;
std::function<void()> g_duringShellCall;
std::vector<std::pair<DWORD, UINT>> g_shellRequests;
BOOL WINAPI TimingOutShell(DWORD request, PNOTIFYICONDATAW data) {
  g_shellRequests.emplace_back(request, data->uID);
  if (auto sent = std::exchange(g_duringShellCall, nullptr)) sent();
  const BOOL done = ::Shell_NotifyIconW(request, data);
  return g_shellTimesOut ? FALSE : done;
}

TEST_F(WaysBackTest, AnIconTheShellMayHaveAddedAfterRefusingItIsDeletedAllTheSame) {
  ASSERT_TRUE(ShellTakesIcons());
  waysBack_ = std::make_unique<win32::Win32WaysBack>(owner_, kTrayCallback, menu_, TimingOutShell);
  g_waysBack = waysBack_.get();
  const auto ids = [](DWORD request) {
    std::vector<UINT> asked;
    for (const auto& [r, id] : g_shellRequests) {
      if (r == request) asked.push_back(id);
    }
    return asked;
  };

  // An add (and the modify after it) that time out: no way back, and no dead icon left behind.
  g_shellRequests.clear();
  g_shellTimesOut = true;
  EXPECT_EQ(waysBack_->AddTrayIcon(NextNumber(), exe_, u"timed out", Recording(1)), nullptr);
  g_shellTimesOut = false;
  ASSERT_EQ(ids(NIM_ADD).size(), 1u);
  EXPECT_EQ(ids(NIM_DELETE), ids(NIM_ADD));
  EXPECT_FALSE(ShellHasIcon(owner_, ids(NIM_ADD)[0]));

  // The same when the shell starts afresh: the icon is asked for again on a retry.
  auto icon = waysBack_->AddTrayIcon(NextNumber(), exe_, u"kept", Recording(2));
  ASSERT_NE(icon, nullptr);
  const UINT id = IdsAnsweredBy(2).at(0);
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = owner_;
  data.uID = id;
  ASSERT_TRUE(::Shell_NotifyIconW(NIM_DELETE, &data));
  g_shellTimesOut = true;
  icon->AddAgain();
  g_shellTimesOut = false;
  EXPECT_FALSE(ShellHasIcon(owner_, id));
  icon->RetryIfRefused();
  EXPECT_TRUE(ShellHasIcon(owner_, id));

  // An icon that goes while the shell adds it again (a click sent to us meanwhile brings its window
  // back): nothing of it is touched afterwards, and what the shell added goes.
  ASSERT_TRUE(::Shell_NotifyIconW(NIM_DELETE, &data));
  g_shellRequests.clear();
  g_duringShellCall = [&icon] { icon.reset(); };
  ITrayIconPort* const port = icon.get();
  port->AddAgain();
  EXPECT_EQ(icon, nullptr);
  EXPECT_FALSE(ShellHasIcon(owner_, id));
  ASSERT_FALSE(g_shellRequests.empty());
  EXPECT_EQ(g_shellRequests.back(), std::make_pair(DWORD{NIM_DELETE}, id));
}

// A shell that starts afresh may refuse our icons for a while: they are asked for again until it
// takes them, and an icon it still holds (a second "TaskbarCreated") counts as shown.
TEST_F(WaysBackTest, IconsRefusedByANewShellAreAskedForAgain) {
  ASSERT_TRUE(ShellTakesIcons());
  waysBack_ = std::make_unique<win32::Win32WaysBack>(owner_, kTrayCallback, menu_, RefusingShell);
  g_waysBack = waysBack_.get();
  auto icon = waysBack_->AddTrayIcon(NextNumber(), exe_, u"asked again", Recording(1));
  ASSERT_NE(icon, nullptr);
  const UINT id = IdsAnsweredBy(1).at(0);

  icon->AddAgain();  // the shell still has it
  icon->RetryIfRefused();
  EXPECT_TRUE(ShellHasIcon(owner_, id));

  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = owner_;
  data.uID = id;
  ASSERT_TRUE(::Shell_NotifyIconW(NIM_DELETE, &data));  // the new shell knows none of our icons
  g_shellRefuses = true;
  icon->AddAgain();
  icon->RetryIfRefused();
  g_shellRefuses = false;
  EXPECT_FALSE(ShellHasIcon(owner_, id));

  icon->RetryIfRefused();
  EXPECT_TRUE(ShellHasIcon(owner_, id));
  icon->SetTooltip(u"still there");
  EXPECT_TRUE(ShellHasIcon(owner_, id));
}

// A shell that passes every request on to the real one and notes how each addressed its icon;
// while `g_guidsBoundElsewhere` is set it refuses adds and modifies by GUID, as Windows does for a
// GUID bound to another path of the executable.
struct AskedShell {
  DWORD request;
  UINT id;
  bool byGuid;
  GUID guid;
};
std::vector<AskedShell> g_asked;
bool g_guidsBoundElsewhere = false;
BOOL WINAPI GuidNotingShell(DWORD request, PNOTIFYICONDATAW data) {
  const bool byGuid = (data->uFlags & NIF_GUID) != 0;
  g_asked.push_back({request, data->uID, byGuid, data->guidItem});
  if (g_guidsBoundElsewhere && byGuid && request != NIM_DELETE) return FALSE;
  return ::Shell_NotifyIconW(request, data);
}

// Wine's notification area knows icons by window and number and ignores NIF_GUID: an icon asked
// for by GUID is there by its number, and goes by it. Windows would know it by its GUID alone.
TEST_F(WaysBackTest, AnIconWithAGuidIsAskedForByItAndWineKeepsItByItsNumber) {
  ASSERT_TRUE(ShellTakesIcons());
  waysBack_ = std::make_unique<win32::Win32WaysBack>(owner_, kTrayCallback, menu_, GuidNotingShell);
  g_waysBack = waysBack_.get();
  const IconAddress identity{NextNumber().number, ParseGuid("73477264-aa6a-4002-b342-c5de0f9d4052")};
  const GUID windowsGuid = win32::ToWindowsGuid(*identity.guid);
  EXPECT_EQ(windowsGuid.Data1, 0x73477264u);
  EXPECT_EQ(windowsGuid.Data2, 0xaa6a);
  EXPECT_EQ(windowsGuid.Data3, 0x4002);
  EXPECT_EQ(windowsGuid.Data4[0], 0xb3);
  EXPECT_EQ(windowsGuid.Data4[7], 0x52);

  g_asked.clear();
  auto icon = waysBack_->AddTrayIcon(identity, exe_, u"by guid", Recording(1));
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(ShellHasIcon(owner_, identity.number));
  EXPECT_EQ(IdsAnsweredBy(1), std::vector<UINT>{identity.number});
  icon->SetTooltip(u"still by guid");
  icon.reset();
  EXPECT_FALSE(ShellHasIcon(owner_, identity.number));
  // Every request carried the GUID, in Windows' layout, and the number.
  ASSERT_FALSE(g_asked.empty());
  for (const auto& asked : g_asked) {
    EXPECT_TRUE(asked.byGuid) << "request " << asked.request;
    EXPECT_TRUE(::IsEqualGUID(asked.guid, windowsGuid)) << "request " << asked.request;
    EXPECT_EQ(asked.id, identity.number);
  }
  EXPECT_EQ(g_asked.back().request, DWORD{NIM_DELETE});

  // Wine takes such an icon out by its number alone too.
  const IconAddress again{NextNumber().number, identity.guid};
  auto another = waysBack_->AddTrayIcon(again, exe_, u"by guid again", Recording(4));
  ASSERT_NE(another, nullptr);
  NOTIFYICONDATAW byNumber{};
  byNumber.cbSize = sizeof byNumber;
  byNumber.hWnd = owner_;
  byNumber.uID = again.number;
  EXPECT_TRUE(::Shell_NotifyIconW(NIM_DELETE, &byNumber));
  EXPECT_FALSE(ShellHasIcon(owner_, again.number));
  another.reset();

  // Refused by GUID: by number, and every later request so.
  g_guidsBoundElsewhere = true;
  g_asked.clear();
  const IconAddress refused{NextNumber().number, identity.guid};
  auto fallen = waysBack_->AddTrayIcon(refused, exe_, u"by number", Recording(2));
  g_guidsBoundElsewhere = false;
  ASSERT_NE(fallen, nullptr);
  EXPECT_TRUE(ShellHasIcon(owner_, refused.number));
  ASSERT_FALSE(g_asked.empty());
  EXPECT_EQ(g_asked.back().request, DWORD{NIM_ADD});
  EXPECT_FALSE(g_asked.back().byGuid);
  g_asked.clear();
  fallen->SetTooltip(u"still by number");
  fallen.reset();
  EXPECT_FALSE(ShellHasIcon(owner_, refused.number));
  ASSERT_EQ(g_asked.size(), 2u);
  for (const auto& asked : g_asked) EXPECT_FALSE(asked.byGuid) << "request " << asked.request;
}

// A handler that takes away its own icon or entry: the state it captured must live until it
// returns, though the object that held it is gone.
std::unique_ptr<ITrayIconPort> g_ownIcon;
std::unique_ptr<IMenuEntryPort> g_ownEntry;
std::weak_ptr<int> g_handlerState;
int g_selfDestroyingCalls = 0;
bool g_stateLivedOn = false;

// Touches nothing but globals after the reset.
template <typename Holder>
std::function<void()> SelfDestroying(Holder& holder, std::shared_ptr<int> state) {
  g_handlerState = state;
  g_selfDestroyingCalls = 0;
  g_stateLivedOn = false;
  return [state, &holder] {
    ++g_selfDestroyingCalls;
    holder.reset();
    g_stateLivedOn = !g_handlerState.expired();
  };
}

TEST_F(WaysBackTest, EntryHandlerMayDestroyItsOwnEntry) {
  g_ownEntry = waysBack_->AddMenuEntry(exe_, u"self", SelfDestroying(g_ownEntry, std::make_shared<int>(1)));
  ASSERT_NE(g_ownEntry, nullptr);
  const UINT command = ::GetMenuItemID(menu_, 0);
  ::SendMessageW(owner_, WM_COMMAND, command, 0);
  EXPECT_EQ(g_selfDestroyingCalls, 1);
  EXPECT_EQ(g_ownEntry, nullptr);
  EXPECT_TRUE(g_stateLivedOn) << "the handler's state was freed while it ran";
  EXPECT_EQ(::GetMenuItemCount(menu_), 3);
  EXPECT_FALSE(waysBack_->HandleMenuCommand(command));
}

TEST_F(WaysBackTest, IconHandlerMayDestroyItsOwnIcon) {
  ASSERT_TRUE(ShellTakesIcons());
  TrayIconEvents events;
  events.click = [handler = SelfDestroying(g_ownIcon, std::make_shared<int>(2))](MouseButton) { handler(); };
  events.mouseMove = [this] { moves_.push_back(3); };
  g_ownIcon = waysBack_->AddTrayIcon(NextNumber(), exe_, u"self", std::move(events));
  ASSERT_NE(g_ownIcon, nullptr);
  const UINT id = IdsAnsweredBy(3).at(0);
  ASSERT_TRUE(::PostMessageW(owner_, kTrayCallback, id, WM_LBUTTONUP));
  PumpUntil([] { return g_selfDestroyingCalls > 0; }, 500);
  EXPECT_EQ(g_selfDestroyingCalls, 1);
  EXPECT_EQ(g_ownIcon, nullptr);
  EXPECT_TRUE(g_stateLivedOn) << "the handler's state was freed while it ran";
  EXPECT_FALSE(ShellHasIcon(owner_, id));
  EXPECT_FALSE(waysBack_->HandleTrayCallback(id, WM_LBUTTONUP));
}

TEST_F(WaysBackTest, MenuEntriesGoOnTopShowTitlesLiterallyAndTakeTheirClicks) {
  std::vector<int> clicked;
  auto older = waysBack_->AddMenuEntry(exe_, u"Older", [&] { clicked.push_back(1); });
  auto newer = waysBack_->AddMenuEntry(exe_, u"A & B", [&] { clicked.push_back(2); });
  ASSERT_NE(older, nullptr);
  ASSERT_NE(newer, nullptr);

  ASSERT_EQ(::GetMenuItemCount(menu_), 5);
  EXPECT_EQ(MenuString(menu_, 0), L"A && B");
  EXPECT_EQ(MenuString(menu_, 1), L"Older");
  EXPECT_EQ(MenuString(menu_, 2), L"Settings");
  const UINT newerId = ::GetMenuItemID(menu_, 0);
  const UINT olderId = ::GetMenuItemID(menu_, 1);
  EXPECT_GE(newerId, 20000u);
  EXPECT_GE(olderId, 20000u);
  EXPECT_NE(newerId, olderId);

  // Each entry's picture is drawn when the menu shows, by the window it is shown with.
  for (int position = 0; position < 2; ++position) {
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_BITMAP;
    ASSERT_TRUE(::GetMenuItemInfoW(menu_, static_cast<UINT>(position), TRUE, &item));
    EXPECT_EQ(item.hbmpItem, HBMMENU_CALLBACK) << position;
  }

  ::SendMessageW(owner_, WM_COMMAND, olderId, 0);
  EXPECT_TRUE(waysBack_->HandleMenuCommand(newerId));
  EXPECT_EQ(clicked, (std::vector<int>{1, 2}));
  EXPECT_FALSE(waysBack_->HandleMenuCommand(1));  // the menu's own "Settings"

  newer->SetCaption(u"Tom & Jerry && Co");
  EXPECT_EQ(MenuString(menu_, 0), L"Tom && Jerry &&&& Co");

  // Taken out by id, wherever it stands now.
  older.reset();
  ASSERT_EQ(::GetMenuItemCount(menu_), 4);
  EXPECT_EQ(::GetMenuItemID(menu_, 0), newerId);
  EXPECT_EQ(MenuString(menu_, 1), L"Settings");
  EXPECT_FALSE(waysBack_->HandleMenuCommand(olderId));
  newer.reset();
  ASSERT_EQ(::GetMenuItemCount(menu_), 3);
  EXPECT_EQ(MenuString(menu_, 0), L"Settings");
  EXPECT_EQ(clicked.size(), 2u);
}

// An entry's picture as the menu has it drawn: a place `size` big, already filled by the menu with
// `background` (the highlight colour when the entry is selected), handed to WM_DRAWITEM. The
// pixels row by row; empty when the item was not taken as one of ours.
std::vector<COLORREF> DrawnEntryPicture(const win32::Win32WaysBack& waysBack, HMENU menu, UINT id, SIZE size,
                                        COLORREF background, UINT state) {
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = size.cx;
  format.bmiHeader.biHeight = -size.cy;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  const HBITMAP bitmap = ::CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HDC dc = ::CreateCompatibleDC(nullptr);
  const HGDIOBJ previous = ::SelectObject(dc, bitmap);
  const RECT place{0, 0, size.cx, size.cy};
  const HBRUSH brush = ::CreateSolidBrush(background);
  ::FillRect(dc, &place, brush);
  ::DeleteObject(brush);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_MENU;
  item.itemID = id;
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = state;
  item.hwndItem = reinterpret_cast<HWND>(menu);
  item.hDC = dc;
  item.rcItem = place;
  std::vector<COLORREF> pixels;
  if (waysBack.HandleMenuPictureMessage(WM_DRAWITEM, reinterpret_cast<LPARAM>(&item))) {
    for (int y = 0; y < size.cy; ++y) {
      for (int x = 0; x < size.cx; ++x) pixels.push_back(::GetPixel(dc, x, y));
    }
  }
  ::SelectObject(dc, previous);
  ::DeleteDC(dc);
  ::DeleteObject(bitmap);
  return pixels;
}

TEST_F(WaysBackTest, EntryPicturesAreTheProgramsIconOverTheMenusOwnBackground) {
  // Our own program's icon: a rounded tile, its corners transparent.
  const std::string ours = BinFolder() + "wrenfold.exe";
  auto entry = waysBack_->AddMenuEntry(ours, u"ours", [] {});
  ASSERT_NE(entry, nullptr);
  const UINT id = ::GetMenuItemID(menu_, 0);
  const int width = ::GetSystemMetrics(SM_CXSMICON);
  const int height = ::GetSystemMetrics(SM_CYSMICON);

  MEASUREITEMSTRUCT measured{};
  measured.CtlType = ODT_MENU;
  measured.itemID = id;
  ASSERT_TRUE(waysBack_->HandleMenuPictureMessage(WM_MEASUREITEM, reinterpret_cast<LPARAM>(&measured)));
  EXPECT_EQ(measured.itemWidth, static_cast<UINT>(width));
  EXPECT_EQ(measured.itemHeight, static_cast<UINT>(height));
  measured.itemID = 1;  // the menu's own "Settings"
  EXPECT_FALSE(waysBack_->HandleMenuPictureMessage(WM_MEASUREITEM, reinterpret_cast<LPARAM>(&measured)));
  measured.CtlType = ODT_BUTTON;  // a control's, though its id is the entry's
  measured.itemID = id;
  EXPECT_FALSE(waysBack_->HandleMenuPictureMessage(WM_MEASUREITEM, reinterpret_cast<LPARAM>(&measured)));

  // The menu may give the picture more room than the icon takes: it is drawn in the middle.
  const SIZE place{width + 10, height + 6};
  const int left = 5, top = 3;
  const COLORREF oldFill = ::GetSysColor(COLOR_INACTIVECAPTION);
  const struct {
    const char* name;
    COLORREF background;
    UINT state;
  } cases[] = {
      {"plain", ::GetSysColor(COLOR_MENU), 0},
      {"highlighted", ::GetSysColor(COLOR_HIGHLIGHT), ODS_SELECTED},
      {"on yellow", RGB(250, 240, 10), 0},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.background, oldFill) << c.name;
    const auto pixels = DrawnEntryPicture(*waysBack_, menu_, id, place, c.background, c.state);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(place.cx * place.cy)) << c.name;
    int around = 0, showingThrough = 0, drawn = 0, filled = 0;
    for (int y = 0; y < place.cy; ++y) {
      for (int x = 0; x < place.cx; ++x) {
        const COLORREF pixel = pixels[static_cast<std::size_t>(y * place.cx + x)];
        const bool inIcon = x >= left && x < left + width && y >= top && y < top + height;
        if (!inIcon) around += pixel != c.background;
        if (inIcon) (pixel == c.background ? showingThrough : drawn) += 1;
        filled += pixel == oldFill;
      }
    }
    EXPECT_EQ(around, 0) << c.name << ": drawn outside the icon";
    EXPECT_GT(showingThrough, 0) << c.name << ": the icon's transparent parts hide the menu's background";
    EXPECT_GT(drawn, width * height / 2) << c.name << ": no icon drawn";
    EXPECT_EQ(filled, 0) << c.name << ": the inactive caption colour shows around the icon";
  }

  // Each program's entry shows that program's icon.
  auto other = waysBack_->AddMenuEntry(exe_, u"notepad", [] {});
  ASSERT_NE(other, nullptr);
  const UINT otherId = ::GetMenuItemID(menu_, 0);
  EXPECT_NE(DrawnEntryPicture(*waysBack_, menu_, otherId, place, RGB(250, 240, 10), 0),
            DrawnEntryPicture(*waysBack_, menu_, id, place, RGB(250, 240, 10), 0));
  EXPECT_TRUE(DrawnEntryPicture(*waysBack_, menu_, 1, place, RGB(250, 240, 10), 0).empty());
}

// The real menu, shown with the owner window: the system asks the owner for the entry's size and
// picture, and what the icon leaves transparent is the menu's own background, highlighted or not.
TEST_F(WaysBackTest, ARealMenuShowsTheEntrysIconOverItsOwnBackground) {
  auto entry = waysBack_->AddMenuEntry(BinFolder() + "wrenfold.exe", u"ours", [] {});
  ASSERT_NE(entry, nullptr);
  g_seenPictures.clear();
  g_measuredPictures = 0;
  const auto selected = [] {
    return std::any_of(g_seenPictures.begin(), g_seenPictures.end(),
                       [](const SeenPicture& seen) { return (seen.state & ODS_SELECTED) != 0; });
  };
  // The menu runs its own loop: timer ticks move the selection onto the entry once it is drawn,
  // then close the menu once it is drawn highlighted (or after ten seconds).
  int ticks = 0;
  bool keyed = false;
  g_onTimer = [&] {
    ++ticks;
    if (!keyed && !g_seenPictures.empty()) {
      keyed = ::PostMessageW(owner_, WM_KEYDOWN, VK_DOWN, 0) != FALSE;
    } else if (selected() || ticks > 200) {
      ::EndMenu();
    }
  };
  ::SetTimer(owner_, 1, 50, nullptr);
  ::TrackPopupMenuEx(menu_, TPM_RETURNCMD | TPM_NONOTIFY, 100, 100, owner_, nullptr);
  ::KillTimer(owner_, 1);
  g_onTimer = nullptr;

  EXPECT_GT(g_measuredPictures, 0) << "the menu never asked for the picture's size";
  ASSERT_TRUE(keyed) << "the menu never drew the picture";
  EXPECT_TRUE(selected()) << "the picture was never drawn highlighted";
  const COLORREF oldFill = ::GetSysColor(COLOR_INACTIVECAPTION);
  for (const auto& seen : g_seenPictures) {
    const char* state = (seen.state & ODS_SELECTED) ? "highlighted" : "plain";
    EXPECT_EQ(seen.corner, seen.beside) << state << ": the icon's transparent corner is not the menu's background";
    EXPECT_NE(seen.corner, oldFill) << state;
    EXPECT_NE(seen.middle, seen.beside) << state << ": no icon drawn";
  }
}

TEST_F(WaysBackTest, MenuCommandIdsAreTakenAgainOnceFreedAndNeverPastSixteenBits) {
  auto first = waysBack_->AddMenuEntry(exe_, u"first", [] {});
  auto second = waysBack_->AddMenuEntry(exe_, u"second", [] {});
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  const UINT firstId = ::GetMenuItemID(menu_, 1);
  first.reset();
  auto third = waysBack_->AddMenuEntry(exe_, u"third", [] {});
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(::GetMenuItemID(menu_, 0), firstId);

  // A long session: entries come and go while two stay; the id of each newcomer is the one
  // freed by the last, so ids never climb towards the end of the 16-bit range.
  std::set<UINT> ids;
  for (int i = 0; i < 200; ++i) {
    auto passing = waysBack_->AddMenuEntry(exe_, u"passing", [] {});
    ASSERT_NE(passing, nullptr) << i;
    ids.insert(::GetMenuItemID(menu_, 0));
  }
  EXPECT_EQ(ids.size(), 1u);
  EXPECT_EQ(::GetMenuItemCount(menu_), 5);
}

TEST_F(WaysBackTest, FailedInsertGivesNull) {
  const HMENU gone = ::CreatePopupMenu();
  ::DestroyMenu(gone);
  win32::Win32WaysBack broken(owner_, kTrayCallback, gone);
  EXPECT_EQ(broken.AddMenuEntry(exe_, u"nowhere", [] {}), nullptr);
}

}  // namespace
}  // namespace wrenfold
