// A window brought back comes back as it went (maximized, normal, or restored from minimized) and
// where a monitor shows it, whichever way it comes back, also when its program takes our requests
// late.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "storage/HoldJournal.h"
#include "support/FakeDesktop.h"
#include "support/FakeText.h"
#include "support/OptionsRig.h"
#include "trayer/Placement.h"
#include "trayer/Trayer.h"

namespace wrenfold {

// For the failure messages.
static void PrintTo(const Rect& r, std::ostream* out) {
  *out << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

namespace {

using fake::FakeDesktop;
using fake::FakeWindow;

// Two monitors side by side: a full-HD primary one with its task bar at the bottom, and a smaller
// one to its right.
constexpr MonitorArea kPrimary{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};
constexpr MonitorArea kSecond{{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}};

void TwoMonitors(FakeDesktop& desktop) { desktop.monitors = {kPrimary, kSecond}; }
void SecondMonitorGone(FakeDesktop& desktop) { desktop.monitors = {kPrimary}; }

// How a window stands, for comparing in one go.
struct Seen {
  bool visible = false;
  bool iconic = false;
  bool maximized = false;
  Rect rect;
  Rect normal;  // in screen coordinates
  friend bool operator==(const Seen&, const Seen&) = default;
};

void PrintTo(const Seen& s, std::ostream* out) {
  *out << (s.visible ? "visible" : "hidden") << (s.iconic ? " minimized" : "") << (s.maximized ? " maximized" : "")
       << " at ";
  PrintTo(s.rect, out);
  *out << ", normal place ";
  PrintTo(s.normal, out);
}

Seen SeenOf(FakeDesktop& desktop, WindowId window) {
  const FakeWindow& w = desktop[window];
  return {w.visible, w.iconic, w.maximized, w.rect, w.normal.value_or(w.rect)};
}

Seen Shown(Rect rect, Rect normal, bool maximized = false) { return {true, false, maximized, rect, normal}; }
Seen Shown(Rect rect) { return Shown(rect, rect); }

TEST(FitInto, APlaceMovesInsideTheWorkAreaKeepingItsSizeWhereItFits) {
  const Rect work{0, 40, 1280, 720};
  const struct {
    const char* what;
    Rect place, expected;
  } cases[] = {
      {"inside already", {100, 100, 500, 400}, {100, 100, 500, 400}},
      {"off the right", {3000, 100, 3400, 400}, {880, 100, 1280, 400}},
      {"off the left and the top", {-900, -500, -500, -200}, {0, 40, 400, 340}},
      {"below, in part", {100, 600, 500, 900}, {100, 420, 500, 720}},
      {"wider than the work area", {-100, 100, 1900, 300}, {0, 100, 1280, 300}},
      {"larger every way", {2000, 2000, 4000, 3000}, {0, 40, 1280, 720}},
  };
  for (const auto& c : cases) EXPECT_EQ(FitInto(c.place, work), c.expected) << c.what;
}

// The trayer over a desktop of two monitors.
struct TwoMonitorRig {
  TwoMonitorRig() {
    TwoMonitors(desktop);
    trayer.DefaultSettings().SkipAnimation = true;
  }
  FakeDesktop desktop;
  fake::FakeWaysBack ways;
  fake::FakeTextServices text;
  HeldWindows trayer{text, desktop, ways};
};

TEST(Placement, AWindowComesBackAsItWentAndWhereAMonitorShowsIt) {
  const Rect minimizedAt{-32000, -32000, -31840, -31976};  // where Windows keeps minimized windows
  struct Case {
    const char* what;
    FakeWindow window;                                            // as it is put away
    std::function<void(FakeDesktop&, WindowId)> whileHeld;  // what changes meanwhile
    Seen expected;                                                // once it is back
  };
  const Case cases[] = {
      {"normal", {.rect = {100, 100, 500, 400}}, nullptr, Shown({100, 100, 500, 400})},
      {"normal, shown only in part: left alone",
       {.rect = {100, 900, 500, 1300}},
       [](FakeDesktop& d, WindowId) { SecondMonitorGone(d); },
       Shown({100, 900, 500, 1300})},
      {"normal, its monitor unplugged: into the nearest work area, its size kept",
       {.rect = {2100, 200, 2700, 600}},
       [](FakeDesktop& d, WindowId) { SecondMonitorGone(d); },
       Shown({1320, 200, 1920, 600})},
      {"normal, its monitor unplugged and the other's resolution lowered: cut to the work area",
       {.rect = {1930, 10, 3190, 1010}},
       [](FakeDesktop& d, WindowId) { d.monitors = {{{0, 0, 1280, 720}, {0, 0, 1280, 680}}}; },
       Shown({20, 0, 1280, 680})},
      {"normal, moved off every monitor by its program while hidden",
       {.rect = {100, 300, 500, 600}},
       [](FakeDesktop& d, WindowId w) { d[w].rect = {-2000, 300, -1600, 600}; },
       Shown({0, 300, 400, 600})},
      {"normal, snapped to a half of the monitor that went: judged by where it is, not its place before",
       {.rect = {1920, 0, 2560, 1024}, .normal = Rect{100, 100, 500, 400}},
       [](FakeDesktop& d, WindowId) { SecondMonitorGone(d); },
       Shown({1280, 0, 1920, 1024})},
      {"maximized: stays so, its restore place kept",
       {.rect = kPrimary.work, .maximized = true, .normal = Rect{200, 150, 900, 650}},
       nullptr,
       Shown(kPrimary.work, {200, 150, 900, 650}, true)},
      {"maximized, its monitor unplugged: maximized on the nearest, its restore place there too",
       {.rect = kSecond.work, .maximized = true, .normal = Rect{2000, 100, 2800, 700}},
       [](FakeDesktop& d, WindowId) { SecondMonitorGone(d); },
       Shown(kPrimary.work, {1120, 100, 1920, 700}, true)},
      {"maximized, the resolution lowered under its restore place: maximized on the same monitor anew",
       {.rect = kPrimary.work, .maximized = true, .normal = Rect{1400, 500, 1800, 900}},
       [](FakeDesktop& d, WindowId) { d.monitors = {{{0, 0, 1280, 720}, {0, 0, 1280, 680}}}; },
       Shown({0, 0, 1280, 680}, {880, 280, 1280, 680}, true)},
      {"minimized: restored",
       {.iconic = true, .rect = minimizedAt, .normal = Rect{300, 200, 800, 600}},
       nullptr,
       Shown({300, 200, 800, 600})},
      {"minimized from maximized: maximized again",
       {.iconic = true, .rect = minimizedAt, .normal = Rect{300, 200, 800, 600}, .restoresMaximized = true},
       nullptr,
       Shown(kPrimary.work, {300, 200, 800, 600}, true)},
      {"minimized, its monitor unplugged: restored into the nearest work area",
       {.iconic = true, .rect = minimizedAt, .normal = Rect{2500, 100, 2900, 400}},
       [](FakeDesktop& d, WindowId) { SecondMonitorGone(d); },
       Shown({1520, 100, 1920, 400})},
      {"minimized from maximized, its monitor unplugged: maximized on the nearest",
       {.iconic = true, .rect = minimizedAt, .normal = Rect{2500, 100, 2900, 400}, .restoresMaximized = true},
       [](FakeDesktop& d, WindowId) { SecondMonitorGone(d); },
       Shown(kPrimary.work, {1520, 100, 1920, 400}, true)},
      // The system gives the normal place of all but tool windows from the top left of the
      // primary monitor's work area, here below a task bar at the top.
      {"minimized, its monitor unplugged, the primary's task bar at the top",
       {.iconic = true, .rect = minimizedAt, .normal = Rect{2500, 100, 2900, 400}},
       [](FakeDesktop& d, WindowId) { d.monitors = {{kPrimary.whole, {0, 40, 1920, 1080}}}; },
       Shown({1520, 100, 1920, 400})},
      // Wine gives another process's window its own rectangle as its normal place: for a minimized
      // one that says nothing, and the system restores it where it keeps it.
      {"minimized, its placement as Wine gives it",
       {.iconic = true, .rect = minimizedAt, .normal = Rect{300, 200, 800, 600}},
       [](FakeDesktop& d, WindowId) { d.placementsAsWine = true; },
       Shown({300, 200, 800, 600})},
      {"minimized from maximized, its placement as Wine gives it",
       {.iconic = true, .rect = minimizedAt, .normal = Rect{300, 200, 800, 600}, .restoresMaximized = true},
       [](FakeDesktop& d, WindowId) { d.placementsAsWine = true; },
       Shown(kPrimary.work, {300, 200, 800, 600}, true)},
      {"a minimized tool window, its monitor unplugged, the primary's task bar at the top",
       {.exStyle = style::ToolWindow, .iconic = true, .rect = minimizedAt, .normal = Rect{2500, 100, 2900, 400}},
       [](FakeDesktop& d, WindowId) { d.monitors = {{kPrimary.whole, {0, 40, 1920, 1080}}}; },
       Shown({1520, 100, 1920, 400})},
  };
  for (const auto& c : cases) {
    // Its program answers at once, or is busy as it is brought back and takes every request later,
    // in the order made.
    for (const bool busy : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (busy ? ", its program busy" : ""));
      TwoMonitorRig rig;
      auto& [d, w, text, t] = rig;
      FakeWindow made = c.window;
      made.title = u"Report";
      const auto window = d.Add(made);
      ASSERT_EQ(t.TrayWindow(window, TrayingDestination::Tray), window);
      if (c.whileHeld) c.whileHeld(d, window);
      if (busy) d.Hang(window);
      w.Click(0, MouseButton::Left);
      EXPECT_FALSE(t.HoldsWindow(window));
      if (busy) {
        EXPECT_FALSE(d.IsVisible(window));
        d.Pump(window);
      }
      EXPECT_EQ(SeenOf(d, window), c.expected);
      EXPECT_EQ(d.foreground, window);
    }
  }
}

TEST(Placement, TheOwnerHiddenWithItsWindowComesBackAsItWentAndLeavesTheFrontToTheWindow) {
  struct Case {
    const char* what;
    FakeWindow owner;
    std::function<void(FakeDesktop&)> whileHeld;
    Seen expected;
  };
  const Case cases[] = {
      {"maximized", {.rect = kPrimary.work, .maximized = true, .normal = Rect{100, 100, 900, 700}}, nullptr,
       Shown(kPrimary.work, {100, 100, 900, 700}, true)},
      {"normal", {.rect = {100, 100, 900, 700}}, nullptr, Shown({100, 100, 900, 700})},
      {"maximized on the monitor that went",
       {.rect = kSecond.work, .maximized = true, .normal = Rect{2000, 100, 2800, 700}}, SecondMonitorGone,
       Shown(kPrimary.work, {1120, 100, 1920, 700}, true)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TwoMonitorRig rig;
    auto& [d, w, text, t] = rig;
    FakeWindow main = c.owner;
    main.title = u"Main";
    const auto owner = d.Add(main);
    const auto dialog = d.Add({.title = u"Find", .owner = owner, .rect = {300, 300, 600, 500}});
    ASSERT_EQ(t.TrayWindow(dialog, TrayingDestination::Tray), dialog);
    ASSERT_FALSE(d.IsVisible(owner));
    if (c.whileHeld) c.whileHeld(d);
    w.Click(0, MouseButton::Left);
    EXPECT_EQ(SeenOf(d, owner), c.expected);
    EXPECT_EQ(SeenOf(d, dialog), Shown({300, 300, 600, 500}));
    EXPECT_EQ(d.foreground, dialog);
  }
}

// ---- Every way back, with the whole program.

struct PlacementRig : fake::OptionsRig {
  PlacementRig() {
    files.files[kSettings] = "[Default]\r\nSkipAnimation=1\r\n";
    TwoMonitors(desktop);
  }
  // A maximized main window and its dialog, both on the second monitor, the dialog put away.
  void PutAwayOnTheSecondMonitor(TrayingDestination destination) {
    owner = desktop.Add({.className = "Main", .title = u"Main", .exePath = "C:\\Apps\\editor.exe", .rect = kSecond.work,
                         .processId = 40, .maximized = true, .normal = Rect{2000, 100, 2800, 700}});
    dialog = desktop.Add({.className = "Dialog", .title = u"Find", .owner = owner, .exePath = "C:\\Apps\\editor.exe",
                          .rect = {2600, 300, 3000, 600}, .processId = 40});
    ASSERT_EQ(trayer.TrayWindow(dialog, destination), dialog);
  }
  WindowId owner, dialog;
};

TEST(PlacementWaysBack, EveryWayBackBringsTheWindowAndItsOwnerBackAsTheyWentWhereTheyCanBeSeen) {
  struct Way {
    const char* what;
    TrayingDestination destination;
    std::function<void(PlacementRig&)> bringBack;
  };
  const auto tray = TrayingDestination::Tray;
  const Way ways[] = {
      {"its icon", tray, [](PlacementRig& t) { t.waysBack.Click(0, MouseButton::Left); }},
      {"its entry in the tray menu", TrayingDestination::Hide, [](PlacementRig& t) { t.waysBack.ChooseEntry(0); }},
      {"the held windows' list",
       tray,
       [](PlacementRig& t) {
         t.trayHost.shortcuts.choose = {HeldListChoice::Kind::Entry, 0};
         t.program.ShortcutPressed(ShortcutId::HeldList);
       }},
      {"the list's Restore all",
       tray,
       [](PlacementRig& t) {
         t.trayHost.shortcuts.choose = {HeldListChoice::Kind::RestoreAll, 0};
         t.program.ShortcutPressed(ShortcutId::HeldList);
       }},
      {"the bring-back shortcut", tray, [](PlacementRig& t) { t.program.ShortcutPressed(ShortcutId::BringBack); }},
      {"/restore",
       tray,
       [](PlacementRig& t) {
         EXPECT_EQ(t.program.RunCommand({Verb::Restore, {PatternKind::Handle, u"", t.dialog.value}}), 1u);
       }},
      {"/restoreall", tray, [](PlacementRig& t) { EXPECT_EQ(t.program.RunCommand({Verb::RestoreAll, {}}), 1u); }},
      {"Restore all windows", tray, [](PlacementRig& t) { EXPECT_EQ(t.tray.RestoreAll(), 1u); }},
      {"Exit",
       tray,
       [](PlacementRig& t) {
         t.tray.Exit();
         t.program.TearDown();
       }},
      {"the session's end",
       tray,
       [](PlacementRig& t) {
         EXPECT_TRUE(t.program.QueryEndSession());
         t.program.EndSession(true);
       }},
      {"the session's end while the shell is asked for another window's icon",
       tray,
       [](PlacementRig& t) {
         t.waysBack.whileTheShellAnswers = [&t] {
           EXPECT_TRUE(t.program.QueryEndSession());
           t.program.EndSession(true);
         };
         const auto other = t.desktop.Add({.title = u"Other"});
         (void)t.trayer.TrayWindow(other, TrayingDestination::Tray);
         EXPECT_FALSE(t.waysBack.whileTheShellAnswers) << "the session did not end";
       }},
      {"the program dying of an error", tray, [](PlacementRig& t) { t.program.LastChance(); }},
      {"the next start after the program was killed: its journal",
       tray,
       [](PlacementRig& t) {
         HoldJournal nextStart{t.files, t.desktop, t.kDataFolder + std::string(kJournalFileName)};
         EXPECT_EQ(nextStart.Replay(), 1);
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    PlacementRig t;
    ASSERT_TRUE(t.program.StartUp());
    t.PutAwayOnTheSecondMonitor(way.destination);
    ASSERT_FALSE(t.desktop.IsVisible(t.dialog) || t.desktop.IsVisible(t.owner));
    SecondMonitorGone(t.desktop);
    way.bringBack(t);
    EXPECT_EQ(SeenOf(t.desktop, t.owner), Shown(kPrimary.work, {1120, 100, 1920, 700}, true));
    EXPECT_EQ(SeenOf(t.desktop, t.dialog), Shown({1520, 300, 1920, 600}));
  }
}

TEST(PlacementWaysBack, AMinimizedWindowPutAwayByTheCommandLineComesBackRestored) {
  for (const bool restoresMaximized : {false, true}) {
    SCOPED_TRACE(restoresMaximized ? "it restores to maximized" : "it restores to normal");
    PlacementRig t;
    ASSERT_TRUE(t.program.StartUp());
    const auto window = t.desktop.Add({.title = u"Report", .iconic = true, .rect = {-32000, -32000, -31840, -31976},
                                       .normal = Rect{300, 200, 800, 600}, .restoresMaximized = restoresMaximized});
    const WindowPattern pattern{PatternKind::Handle, u"", window.value};
    ASSERT_EQ(t.program.RunCommand({Verb::Tray, pattern}), 1u);
    ASSERT_FALSE(t.desktop.IsVisible(window));
    EXPECT_EQ(t.program.RunCommand({Verb::Restore, pattern}), 1u);
    EXPECT_EQ(SeenOf(t.desktop, window),
              restoresMaximized ? Shown(kPrimary.work, {300, 200, 800, 600}, true) : Shown({300, 200, 800, 600}));
    EXPECT_EQ(t.desktop.foreground, window);
  }
}

}  // namespace
}  // namespace wrenfold
