#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Trace.h"
#include "support/OptionsRig.h"
#include "support/TraceLines.h"

namespace wrenfold {
namespace {

using fake::Hex;
using fake::OptionsRig;

constexpr std::uint8_t kCtrlAlt = modifier::Ctrl | modifier::Alt;

using fake::TraceLines;

// The program on a settings file of the test's, with its shortcuts.
struct ShortcutsRig : OptionsRig {
  fake::FakeShortcutHost& Host() { return trayHost.shortcuts; }
  // Starts the program on a [Default] section with these lines (and no animation).
  void Start(const std::string& defaultKeys = "") {
    files.files[kSettings] = "[Default]\r\nSkipAnimation=1\r\n" + defaultKeys;
    EXPECT_TRUE(program.StartUp());
  }
  WindowId Window(std::u16string title, std::string exe = "C:\\Apps\\editor.exe") {
    return desktop.Add({.title = std::move(title), .exePath = std::move(exe)});
  }
  // The window in front, put away by the shortcut.
  void PutAway(WindowId window) {
    desktop.foreground = window;
    program.ShortcutPressed(ShortcutId::PutAway);
  }
  std::string Where(WindowId window) const {
    const int index = trayer.IndexOfWindow(window);
    if (index < 0) return "not held";
    return trayer.ContainerAt(index)->Destination == TrayingDestination::Tray ? "tray" : "hide";
  }
};

class ShortcutsTest : public ::testing::Test, public ShortcutsRig {};

TEST_F(ShortcutsTest, AtStartTheShortcutsAreTakenOnceTheHooksAreBound) {
  Start();
  // A file without the keys: the shortcuts a new user gets.
  EXPECT_EQ(Host().registered, (std::map<ShortcutId, std::string>{{ShortcutId::PutAway, "Ctrl+Alt+F9"},
                                                                   {ShortcutId::BringBack, "Ctrl+Alt+F10"},
                                                                   {ShortcutId::HeldList, "Ctrl+Alt+F11"}}));
  EXPECT_LT(At("RegisterHooks"), At("register put-away"));
  EXPECT_TRUE(Host().balloons.empty());
}

TEST_F(ShortcutsTest, ThreeKeysOfTheSettingsFile) {
  struct Case {
    const char* keys;
    std::map<ShortcutId, std::string> registered;
    int unreadable;  // trace lines saying a value cannot be read
  };
  const Case cases[] = {
      {"HotkeyPutAway=Win+Shift+Up\r\nHotkeyBringBack=\r\nHotkeyHeldList=ctrl + shift + num +\r\n",
       {{ShortcutId::PutAway, "Shift+Win+Up"}, {ShortcutId::HeldList, "Ctrl+Shift+Num +"}},
       0},
      {"HotkeyBringBack=Alt+F4+X\r\n", {{ShortcutId::PutAway, "Ctrl+Alt+F9"}, {ShortcutId::HeldList, "Ctrl+Alt+F11"}},
       1},
      {"HotkeyPutAway=Q\r\nHotkeyBringBack=\"\"\r\nHotkeyHeldList=Ctrl+Alt+Hyper\r\n", {}, 2},
  };
  for (const auto& c : cases) {
    TraceLines trace;
    OptionsRig t;
    t.files.files[t.kSettings] = std::string("[Default]\r\n") + c.keys;
    ASSERT_TRUE(t.program.StartUp());
    EXPECT_EQ(t.trayHost.shortcuts.registered, c.registered) << c.keys;
    EXPECT_EQ(trace.Count("shortcut Hotkey"), c.unreadable) << c.keys;
    // Off is not refused: nothing to tell.
    EXPECT_TRUE(t.trayHost.shortcuts.balloons.empty()) << c.keys;
  }
}

TEST_F(ShortcutsTest, WithoutTheHooksLibraryNoShortcutIsTaken) {
  hooks.loadFails = true;
  files.files[kSettings] = "[Default]\r\n";
  EXPECT_FALSE(program.StartUp());
  EXPECT_TRUE(Host().calls.empty());
}

TEST_F(ShortcutsTest, ARefusedShortcutIsToldOnceInABalloonAndTheOthersWork) {
  Host().heldElsewhere = {"Ctrl+Alt+F10"};
  Start();
  EXPECT_TRUE(program.State().HooksActive);
  EXPECT_EQ(Host().registered.count(ShortcutId::BringBack), 0u);
  EXPECT_EQ(Host().registered.size(), 2u);
  ASSERT_EQ(Host().balloons.size(), 1u);
  EXPECT_EQ(Host().balloons[0].title, u"Wrenfold shortcut not active");
  EXPECT_EQ(Host().balloons[0].text,
            u"Ctrl+Alt+F10 (Bring back the window put away last)\n"
            u"Another program uses it. Choose other keys in Wrenfold Settings.");
  // The watch's ticks say nothing more.
  program.TimerTicked(TimerId::Watch);
  program.NotificationAreaMade();
  EXPECT_EQ(Host().balloons.size(), 1u);

  const auto window = Window(u"Report");
  PutAway(window);
  EXPECT_EQ(Where(window), "tray");
}

TEST_F(ShortcutsTest, TheBalloonWaitsForTheMainIcon) {
  trayHost.shellRefusesIcon = true;
  Host().heldElsewhere = {"Ctrl+Alt+F9", "Ctrl+Alt+F11"};
  Start();
  EXPECT_TRUE(Host().balloons.empty());
  program.TimerTicked(TimerId::Watch);
  EXPECT_TRUE(Host().balloons.empty());
  trayHost.shellRefusesIcon = false;
  program.TimerTicked(TimerId::Watch);
  ASSERT_EQ(Host().balloons.size(), 1u);
  EXPECT_EQ(Host().balloons[0].title, u"Wrenfold shortcuts not active");
  EXPECT_EQ(Host().balloons[0].text,
            u"Ctrl+Alt+F9 (Put away the window in front)\nCtrl+Alt+F11 (Choose a window to bring back)\n"
            u"Other programs use them. Choose other keys in Wrenfold Settings.");
  program.TimerTicked(TimerId::Watch);
  EXPECT_EQ(Host().balloons.size(), 1u);
}

TEST_F(ShortcutsTest, EveryWayOutGivesTheShortcutsBack) {
  for (const auto& way : std::vector<std::function<void(OptionsRig&)>>{
           [](OptionsRig& t) {
             t.tray.Exit();
             t.program.TearDown();
           },
           [](OptionsRig& t) {
             EXPECT_TRUE(t.program.QueryEndSession());
             t.program.EndSession(true);
             t.program.TearDown();
           },
       }) {
    OptionsRig t;
    t.files.files[t.kSettings] = "[Default]\r\n";
    ASSERT_TRUE(t.program.StartUp());
    way(t);
    EXPECT_TRUE(t.trayHost.shortcuts.registered.empty());
    int unregistered = 0;
    for (const auto& call : t.trayHost.shortcuts.calls) unregistered += call.rfind("unregister", 0) == 0;
    EXPECT_EQ(unregistered, 3);  // once each, however many ways out ran
    // A press that was on its way does nothing now.
    const auto window = t.desktop.Add({.title = u"Late"});
    t.desktop.foreground = window;
    t.program.ShortcutPressed(ShortcutId::PutAway);
    EXPECT_TRUE(t.desktop.IsVisible(window));
  }
}

TEST_F(ShortcutsTest, PutAwayActsAsARightClickOnMinimize) {
  struct Case {
    const char* what;
    std::function<WindowId(ShortcutsRig&)> front;
    std::string expected;  // where the window in front went
  };
  const auto programSettings = [](ShortcutsRig& t, bool use, TrayingDestination destination) {
    AppSettingsList list;
    auto& record = list.Add("WRITER.EXE");
    record.UseWrenfold = use;
    record.RClickMinDest = destination;
    t.trayer.SetSpecialSettings(std::move(list));
    return t.Window(u"Letter", "D:\\Tools\\writer.exe");
  };
  const Case cases[] = {
      {"the defaults' destination", [](ShortcutsRig& t) { return t.Window(u"Report"); }, "tray"},
      {"its program's destination",
       [&](ShortcutsRig& t) { return programSettings(t, true, TrayingDestination::Hide); }, "hide"},
      {"a program Wrenfold leaves alone",
       [&](ShortcutsRig& t) { return programSettings(t, false, TrayingDestination::Tray); }, "not held"},
      {"our own window",
       [](ShortcutsRig& t) {
         const auto own = t.Window(u"Wrenfold v.1.0.0.0 (EN)");
         t.desktop[own].processId = t.desktop.ownProcessId;
         return own;
       },
       "not held"},
      // The shell's windows, whatever their titles say in the user's language.
      {"the desktop",
       [](ShortcutsRig& t) {
         return t.desktop.Add({.className = "Progman", .title = u"Programm-Manager",
                               .exePath = "C:\\windows\\explorer.exe", .processId = 4});
       },
       "not held"},
      {"the desktop after Win+D",
       [](ShortcutsRig& t) {
         t.desktop.Add({.className = "Progman", .title = u"Program Manager", .exePath = "C:\\windows\\explorer.exe",
                        .processId = 4});
         return t.desktop.Add({.className = "WorkerW", .exePath = "C:\\windows\\explorer.exe", .processId = 4});
       },
       "not held"},
      {"the desktop's wallpaper window with a title",
       [](ShortcutsRig& t) {
         return t.desktop.Add({.className = "WorkerW", .title = u"Bureau", .exePath = "C:\\windows\\explorer.exe",
                               .processId = 4});
       },
       "not held"},
      {"the task bar",
       [](ShortcutsRig& t) {
         return t.desktop.Add({.className = "Shell_TrayWnd", .title = u"Taskbar",
                               .exePath = "C:\\windows\\explorer.exe", .processId = 4});
       },
       "not held"},
      {"a second monitor's task bar",
       [](ShortcutsRig& t) {
         t.desktop.Add({.className = "Shell_TrayWnd", .exePath = "C:\\windows\\explorer.exe", .processId = 4});
         return t.desktop.Add({.className = "Shell_SecondaryTrayWnd", .title = u"Taskleiste",
                               .exePath = "C:\\windows\\explorer.exe", .processId = 4});
       },
       "not held"},
      {"another program's window of a shell's class",
       [](ShortcutsRig& t) {
         t.desktop.Add({.className = "Shell_TrayWnd", .exePath = "C:\\windows\\explorer.exe", .processId = 4});
         return t.desktop.Add({.className = "WorkerW", .title = u"Builder", .exePath = "C:\\Apps\\builder.exe",
                               .processId = 9});
       },
       "tray"},
      {"a window the system keeps out of sight",
       [](ShortcutsRig& t) {
         const auto cloaked = t.Window(u"On another desktop");
         t.desktop[cloaked].cloaked = true;
         return cloaked;
       },
       "not held"},
      {"a tool window",
       [](ShortcutsRig& t) {
         const auto tool = t.Window(u"Palette");
         t.desktop[tool].exStyle = style::ToolWindow;
         return tool;
       },
       "not held"},
      {"a window without a title",
       [](ShortcutsRig& t) { return t.Window(u" \t "); },
       "not held"},
      {"a window that does not show",
       [](ShortcutsRig& t) {
         const auto hidden = t.Window(u"Hidden");
         t.desktop[hidden].visible = false;
         return hidden;
       },
       "not held"},
  };
  for (const auto& c : cases) {
    ShortcutsRig t;
    t.Start();
    const WindowId front = c.front(t);
    const bool wasVisible = t.desktop.IsVisible(front);
    t.PutAway(front);
    EXPECT_EQ(t.Where(front), c.expected) << c.what;
    EXPECT_EQ(t.trayer.ContainerCount(), c.expected == "not held" ? 0 : 1) << c.what;
    if (c.expected == "not held") EXPECT_EQ(t.desktop.IsVisible(front), wasVisible) << c.what;
  }
  // With nothing in front, nothing happens.
  Start();
  PutAway(WindowId{});
  EXPECT_EQ(trayer.ContainerCount(), 0);
}

TEST_F(ShortcutsTest, EveryWayBackCountsAsTheUsersSoARuleLeavesTheWindowAloneAfterwards) {
  struct Way {
    const char* what;
    std::function<void(ShortcutsRig&, WindowId)> bringBack;
  };
  const Way ways[] = {
      {"its icon", [](ShortcutsRig& t, WindowId) { t.waysBack.Click(0, MouseButton::Left); }},
      {"the bring-back shortcut", [](ShortcutsRig& t, WindowId) { t.program.ShortcutPressed(ShortcutId::BringBack); }},
      {"the held windows' list",
       [](ShortcutsRig& t, WindowId) {
         t.Host().choose = {HeldListChoice::Kind::Entry, 0};
         t.program.ShortcutPressed(ShortcutId::HeldList);
       }},
      {"the list's Restore all",
       [](ShortcutsRig& t, WindowId) {
         t.Host().choose = {HeldListChoice::Kind::RestoreAll, 0};
         t.program.ShortcutPressed(ShortcutId::HeldList);
       }},
      {"/restore", [](ShortcutsRig& t, WindowId w) { (void)t.program.RunCommand({Verb::Restore, {PatternKind::Handle, u"", w.value}}); }},
      {"Restore all windows", [](ShortcutsRig& t, WindowId) { (void)t.tray.RestoreAll(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    ShortcutsRig t;
    t.Start();
    const auto window = t.Window(u"Player");
    ASSERT_EQ(t.trayer.TrayWindow(window, TrayingDestination::Tray, "C:\\Apps\\editor.exe", HeldWindows::Why::Rule), window);
    way.bringBack(t, window);
    EXPECT_TRUE(t.desktop.IsVisible(window));
    EXPECT_EQ(t.Where(window), "not held");
    EXPECT_TRUE(t.trayer.BroughtBackByUser(window));
  }
}

TEST_F(ShortcutsTest, BringBackTakesTheLastRuleHeldWindowThatShowedByItselfAsStillHeld) {
  Start();
  const auto first = Window(u"First");
  const auto last = Window(u"Last");
  for (const auto window : {first, last}) {
    ASSERT_EQ(trayer.TrayWindow(window, TrayingDestination::Tray, "C:\\Apps\\editor.exe", HeldWindows::Why::Rule), window);
  }
  desktop[last].visible = true;  // its program shows it; its rule keeps it away
  program.ShortcutPressed(ShortcutId::BringBack);
  EXPECT_TRUE(desktop.IsVisible(last));
  EXPECT_TRUE(trayer.BroughtBackByUser(last));
  EXPECT_EQ(Where(first), "tray");
  EXPECT_FALSE(desktop.IsVisible(first));
}

TEST_F(ShortcutsTest, AHeldWindowThatShowsAgainIsOnlyHiddenAgain) {
  Start();
  const auto window = Window(u"Report");
  PutAway(window);
  ASSERT_EQ(Where(window), "tray");
  desktop[window].visible = true;
  PutAway(window);
  EXPECT_FALSE(desktop.IsVisible(window));
  EXPECT_EQ(waysBack.icons.size(), 1u);
}

// Three windows put away by the shortcut, in their order.
struct BringBackRig : ShortcutsRig {
  BringBackRig() {
    Start();
    for (const auto* title : {u"First", u"Second", u"Third"}) {
      windows.push_back(Window(title));
      PutAway(windows.back());
    }
  }
  // Which of the three windows show.
  std::string Shown() const {
    std::string shown;
    for (const WindowId window : windows) shown += desktop.IsWindow(window) && desktop.IsVisible(window) ? "1" : "0";
    return shown;
  }
  void BringBack() { program.ShortcutPressed(ShortcutId::BringBack); }

  std::vector<WindowId> windows;
};

class BringBackTest : public ::testing::Test, public BringBackRig {};

TEST_F(BringBackTest, TheWindowPutAwayLastComesBackFirst) {
  ASSERT_EQ(Shown(), "000");
  BringBack();
  EXPECT_EQ(Shown(), "001");
  EXPECT_EQ(desktop.foreground, windows[2]);
  EXPECT_EQ(waysBack.icons.size(), 2u);
  BringBack();
  EXPECT_EQ(Shown(), "011");
  BringBack();
  BringBack();  // nothing held: nothing happens
  EXPECT_EQ(Shown(), "111");
  EXPECT_EQ(trayer.ContainerCount(), 0);
}

TEST_F(BringBackTest, WindowsThatCameBackByThemselvesAreLetGoAndTheOneBeforeComes) {
  struct Case {
    const char* what;
    std::function<void(BringBackRig&)> meanwhile;  // what happens to the third window
    std::string shown;                              // after one press
  };
  const Case cases[] = {
      {"it showed itself", [](BringBackRig& t) { t.desktop[t.windows[2]].visible = true; }, "011"},
      {"it was closed", [](BringBackRig& t) { t.desktop.Close(t.windows[2]); }, "010"},
  };
  for (const auto& c : cases) {
    BringBackRig t;
    c.meanwhile(t);
    t.BringBack();
    EXPECT_EQ(t.Shown(), c.shown) << c.what;
    EXPECT_EQ(t.trayer.ContainerCount(), 1) << c.what;
    EXPECT_EQ(t.trayer.ContainerAt(0)->Window, t.windows[0]) << c.what;
    EXPECT_EQ(t.desktop.foreground, t.windows[1]) << c.what;
    EXPECT_EQ(t.waysBack.icons.size(), 1u) << c.what;
  }
}

TEST_F(BringBackTest, AWindowWhoseHideIsStillOnItsWayIsStillHeld) {
  // Its program is busy: the hide has not landed, so its showing says nothing.
  const auto busy = Window(u"Busy");
  desktop.Hang(busy);
  PutAway(busy);
  ASSERT_EQ(Where(busy), "tray");
  desktop.calls.clear();
  BringBack();
  EXPECT_FALSE(trayer.HoldsWindow(busy));
  EXPECT_EQ(desktop.calls.front(), "show " + Hex(busy));
  desktop.Pump(busy);
  EXPECT_TRUE(desktop.IsVisible(busy));  // the show, asked after the hide, wins
  EXPECT_EQ(Shown(), "000");
}

// The three windows, and one more hidden behind an entry: the list has tray and hidden alike.
struct HeldListRig : BringBackRig {
  HeldListRig() {
    hidden = Window(u"Notes", "C:\\Apps\\notes.exe");
    EXPECT_TRUE(program.HandleHookMessage(program.State().HooksMessage, hidden.value, 0xD000));
  }
  void Open() { program.ShortcutPressed(ShortcutId::HeldList); }
  std::vector<std::u16string> Titles(std::size_t showing) const {
    std::vector<std::u16string> titles;
    for (const auto& entry : trayHost.shortcuts.listsShown.at(showing)) titles.push_back(entry.title);
    return titles;
  }

  WindowId hidden;
};

class HeldListTest : public ::testing::Test, public HeldListRig {};

TEST_F(HeldListTest, ListsEveryHeldWindowTheLastPutAwayFirst) {
  desktop[windows[1]].title = u"Second, renamed";
  Open();
  ASSERT_EQ(Host().listsShown.size(), 1u);
  EXPECT_EQ(Titles(0), (std::vector<std::u16string>{u"Notes", u"Third", u"Second, renamed", u"First"}));
  const auto& entries = Host().listsShown[0];
  EXPECT_EQ(entries[0].window, hidden);
  EXPECT_EQ(entries[0].exePath, "C:\\Apps\\notes.exe");
  EXPECT_EQ(entries[3].window, windows[0]);
  // The watch keeps away while it is open; nothing was chosen, nothing comes back.
  EXPECT_EQ(Host().busyWhileOpen, std::vector<bool>{true});
  EXPECT_FALSE(trayer.Busy());
  EXPECT_EQ(trayer.ContainerCount(), 4);

  // A window that closed, or came back by itself, is not listed.
  desktop.Close(windows[0]);
  desktop[windows[2]].visible = true;
  Open();
  EXPECT_EQ(Titles(1), (std::vector<std::u16string>{u"Notes", u"Second, renamed"}));
}

TEST_F(HeldListTest, WhatIsChosenComesBack) {
  struct Case {
    const char* what;
    HeldListChoice choice;
    std::function<void(HeldListRig&)> whileOpen;
    std::string shown;  // First, Second, Third
    bool hiddenShown;
  };
  using Kind = HeldListChoice::Kind;
  const Case cases[] = {
      {"the first entry: the window put away last", {Kind::Entry, 0}, nullptr, "000", true},
      {"another entry", {Kind::Entry, 2}, nullptr, "010", false},
      {"restore all", {Kind::RestoreAll, 0}, nullptr, "111", true},
      {"nothing (Esc)", {Kind::Nothing, 0}, nullptr, "000", false},
      // While the list was open its window came back another way: nothing else comes.
      {"an entry let go meanwhile", {Kind::Entry, 1},
       [](HeldListRig& t) { t.waysBack.Click(2, MouseButton::Left); },  // the third window's icon
       "001", false},
  };
  for (const auto& c : cases) {
    HeldListRig t;
    t.trayHost.shortcuts.choose = c.choice;
    if (c.whileOpen) t.trayHost.shortcuts.whileOpen = [&] { c.whileOpen(t); };
    t.Open();
    EXPECT_EQ(t.Shown(), c.shown) << c.what;
    EXPECT_EQ(t.desktop.IsVisible(t.hidden), c.hiddenShown) << c.what;
  }
}

TEST_F(ShortcutsTest, WithNothingHeldTheListIsEmpty) {
  Start();
  program.ShortcutPressed(ShortcutId::HeldList);
  ASSERT_EQ(Host().listsShown.size(), 1u);
  EXPECT_TRUE(Host().listsShown[0].empty());
}

class ShortcutsPageTest : public ShortcutsTest {
 protected:
  void SetUp() override {
    Start("HotkeyBringBack=\r\n");
    tray.OpenSettings();
  }
  std::map<ShortcutId, Hotkey>& Fields() { return view.shortcutsPage.fields; }
  void Save() { form.Save(); }
};

TEST_F(ShortcutsPageTest, OpensOnTheShortcutsInEffectAndTakesPartInCancel) {
  EXPECT_EQ(Fields(), (std::map<ShortcutId, Hotkey>{{ShortcutId::PutAway, {kCtrlAlt, vk::F9}},
                                                    {ShortcutId::BringBack, {}},
                                                    {ShortcutId::HeldList, {kCtrlAlt, vk::F11}}}));
  EXPECT_FALSE(form.HasUnsavedChanges());
  Fields()[ShortcutId::BringBack] = {modifier::Win, 'B'};
  EXPECT_TRUE(form.HasUnsavedChanges());
  form.Cancel();
  EXPECT_EQ(dialog.showings, 1);  // "Changes were made..."
  EXPECT_FALSE(view.visible);
  EXPECT_EQ(Host().registered.count(ShortcutId::BringBack), 0u);
  // The next opening shows the shortcuts in effect again.
  tray.OpenSettings();
  EXPECT_EQ(Fields()[ShortcutId::BringBack], Hotkey{});
}

TEST_F(ShortcutsPageTest, SaveTakesTheNewShortcutsAndWritesThem) {
  Fields()[ShortcutId::PutAway] = {modifier::Win | modifier::Shift, 0x28};  // Win+Shift+Down
  Fields()[ShortcutId::BringBack] = {kCtrlAlt, vk::F10};
  Fields()[ShortcutId::HeldList] = {};
  Host().calls.clear();
  Save();
  EXPECT_FALSE(view.visible);
  // Every change gives its keys back before any is asked for.
  EXPECT_EQ(Host().calls, (std::vector<std::string>{"unregister put-away", "unregister held-list",
                                                    "register put-away Shift+Win+Down",
                                                    "register bring-back Ctrl+Alt+F10"}));
  const auto& file = files.files.at(kSettings);
  EXPECT_NE(file.find("HotkeyPutAway=Shift+Win+Down\r\nHotkeyBringBack=Ctrl+Alt+F10\r\nHotkeyHeldList=\r\n"),
            std::string::npos)
      << file;
  EXPECT_TRUE(view.shortcutsPage.messages.empty());

  // Read back at the next start as saved.
  OptionsRig next;
  next.files.files[next.kSettings] = file;
  ASSERT_TRUE(next.program.StartUp());
  EXPECT_EQ(next.program.Shortcuts().Settings(), program.Shortcuts().Settings());
}

TEST_F(ShortcutsPageTest, SaveWithARefusedShortcutKeepsItAndSaysWhichOne) {
  Host().heldElsewhere = {"Ctrl+Alt+B"};
  Fields()[ShortcutId::BringBack] = {kCtrlAlt, 'B'};
  Save();
  ASSERT_EQ(view.shortcutsPage.messages.size(), 1u);
  EXPECT_EQ(view.shortcutsPage.messages[0],
            u"The settings were saved, but this shortcut is not active: another program uses it.\n\n"
            u"Ctrl+Alt+B (Bring back the window put away last)");
  EXPECT_FALSE(view.visible);
  EXPECT_NE(files.files.at(kSettings).find("HotkeyBringBack=Ctrl+Alt+B\r\n"), std::string::npos);
  EXPECT_EQ(program.Shortcuts().Settings()[ShortcutId::BringBack], (Hotkey{kCtrlAlt, 'B'}));
  EXPECT_EQ(Host().registered.size(), 2u);

  // Saved again once its holder has let it go: taken now, and nothing to say.
  Host().heldElsewhere.clear();
  tray.OpenSettings();
  Save();
  EXPECT_EQ(Host().registered.at(ShortcutId::BringBack), "Ctrl+Alt+B");
  EXPECT_EQ(view.shortcutsPage.messages.size(), 1u);
}

TEST_F(ShortcutsPageTest, ShortcutsAreSavedAsASetThatCanSwapKeysAndKeysSetTwiceAreSaidSo) {
  // In effect: put away Ctrl+Alt+F9, bring back off, the list Ctrl+Alt+F11.
  const Hotkey f9{kCtrlAlt, vk::F9}, f11{kCtrlAlt, vk::F11}, f12{kCtrlAlt, vk::F11 + 1};
  struct Case {
    const char* what;
    std::map<ShortcutId, Hotkey> fields;
    std::map<ShortcutId, std::string> registered;
    std::u16string message;
  };
  const Case cases[] = {
      {"two swap keys", {{ShortcutId::PutAway, f11}, {ShortcutId::HeldList, f9}},
       {{ShortcutId::PutAway, "Ctrl+Alt+F11"}, {ShortcutId::HeldList, "Ctrl+Alt+F9"}}, u""},
      {"the keys of one that stays", {{ShortcutId::PutAway, f11}},
       {{ShortcutId::HeldList, "Ctrl+Alt+F11"}},
       u"The settings were saved, but this shortcut is not active:\n\n"
       u"Ctrl+Alt+F11 (Put away the window in front): its keys are set for \"Choose a window to bring back\" too."},
      {"two new ones with the same keys", {{ShortcutId::BringBack, f12}, {ShortcutId::HeldList, f12}},
       {{ShortcutId::PutAway, "Ctrl+Alt+F9"}, {ShortcutId::BringBack, "Ctrl+Alt+F12"}},
       u"The settings were saved, but this shortcut is not active:\n\n"
       u"Ctrl+Alt+F12 (Choose a window to bring back): its keys are set for \"Bring back the window put away last\" too."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ShortcutsRig t;
    t.Start("HotkeyBringBack=\r\n");
    t.tray.OpenSettings();
    for (const auto& [id, keys] : c.fields) t.view.shortcutsPage.fields[id] = keys;
    t.form.Save();
    EXPECT_EQ(t.Host().registered, c.registered);
    EXPECT_EQ(t.view.shortcutsPage.messages, c.message.empty() ? std::vector<std::u16string>{}
                                                               : std::vector<std::u16string>{c.message});
  }
}

TEST_F(ShortcutsTest, EveryShortcutOfTheTableIsReadTakenToldOfAndSaved) {
  for (const auto& row : kShortcuts) {
    SCOPED_TRACE(std::string(row.traceName));
    ShortcutsRig t;
    t.Host().heldElsewhere = {"Ctrl+Shift+F12"};
    t.Start(std::string(row.key) + "=Ctrl+Shift+F12\r\n");
    // Read under its key; the others keep what a new user gets; refused, and told by its purpose.
    for (const auto& other : kShortcuts) {
      if (other.id == row.id) continue;
      EXPECT_EQ(t.Host().registered.at(other.id), FormatHotkey(other.defaultKeys)) << other.traceName;
    }
    EXPECT_EQ(t.Host().registered.count(row.id), 0u);
    ASSERT_EQ(t.Host().balloons.size(), 1u);
    EXPECT_NE(t.Host().balloons[0].text.find(u"Ctrl+Shift+F12 (" + std::u16string(row.purpose) + u")"),
              std::u16string::npos);
    // Saved under its key as the page has it, and taken once free.
    t.Host().heldElsewhere.clear();
    t.tray.OpenSettings();
    t.view.shortcutsPage.fields[row.id] = {modifier::Ctrl | modifier::Alt, 'K'};
    t.form.Save();
    EXPECT_EQ(t.Host().registered.at(row.id), "Ctrl+Alt+K");
    EXPECT_NE(t.files.files.at(t.kSettings).find(std::string(row.key) + "=Ctrl+Alt+K\r\n"), std::string::npos);
  }
}

TEST_F(ShortcutsTest, KeysSetTwiceInTheFileAreSaidSoAtStartNotBlamedOnAnotherProgram) {
  Start("HotkeyPutAway=Ctrl+Alt+F9\r\nHotkeyBringBack=Ctrl+Alt+F9\r\n");
  EXPECT_EQ(Host().registered,
            (std::map<ShortcutId, std::string>{{ShortcutId::PutAway, "Ctrl+Alt+F9"}, {ShortcutId::HeldList, "Ctrl+Alt+F11"}}));
  ASSERT_EQ(Host().balloons.size(), 1u);
  EXPECT_EQ(Host().balloons[0].text,
            u"Ctrl+Alt+F9 (Bring back the window put away last): its keys are set for \"Put away the window in front\" "
            u"too.\nChoose other keys in Wrenfold Settings.");
}

TEST_F(ShortcutsPageTest, AFieldThatWouldTakeAKeyFromEveryProgramIsNoShortcut) {
  Fields()[ShortcutId::PutAway] = {modifier::Shift, 'A'};
  Save();
  EXPECT_EQ(Host().registered.count(ShortcutId::PutAway), 0u);
  EXPECT_NE(files.files.at(kSettings).find("HotkeyPutAway=\r\n"), std::string::npos);
}

}  // namespace
}  // namespace wrenfold
