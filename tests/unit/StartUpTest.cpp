#include <gtest/gtest.h>

#include <algorithm>

#include "storage/HoldJournal.h"
#include "support/OptionsRig.h"
#include "ui/Options.h"

namespace wrenfold {
namespace {

const char* const kFirstRunFile =
    "[Default]\r\nRCMinDest=-1\r\nReplMinWithTray=0\r\nHideByRC=1\r\nShowOnFocusSteal=1\r\nSkipAnimation=0\r\n"
    "DontShowCancelConf=0\r\nDontShowPopupsConf=0\r\nDontShowCloseAllConf=0\r\n";

using fake::OptionsRig;
using Rig = OptionsRig;

class StartUpTest : public ::testing::Test, public Rig {};

TEST_F(StartUpTest, FirstStartWritesTheSettingsCreatesTheShortcutAndBindsTheHooks) {
  // The settings window's controls have no say in the first run's file or shortcut.
  view.checks[OptionsCheckBox::StartAtLogon] = false;
  view.checks[OptionsCheckBox::HideByRC] = false;
  view.trayingDestination = 1;
  ASSERT_TRUE(program.StartUp());
  EXPECT_EQ(files.files.at(kSettings), kFirstRunFile);
  ASSERT_EQ(system.links.count(kShortcut), 1u);
  EXPECT_EQ(system.links.at(kShortcut).target, system.exePath);

  EXPECT_EQ(program.State().ProgramFolder, kProgramFolder);
  EXPECT_EQ(program.State().DataFolder, kDataFolder);
  EXPECT_EQ(program.State().StartupFolder, "C:\\Users\\ann\\Startup\\");
  EXPECT_EQ(program.State().HelpFile, "C:\\All\\Application Data\\Pellbrook\\Quillmoor\\QuillmoorUtilities.chm");
  EXPECT_EQ(program.State().VersionString, "1.0.0.0");
  EXPECT_EQ(view.caption, u"Wrenfold v.1.0.0.0 (EN)");
  EXPECT_EQ(trayHost.tooltip, u"Wrenfold v.1.0.0.0 (EN)");
  EXPECT_EQ(view.page, 0);
  EXPECT_EQ(program.State().HooksMessage, ui.registered.at("wfnhooksmsg"));
  EXPECT_EQ(program.State().ClearWindowMenuMessage, ui.registered.at("wfnclearwindowmenu"));
  EXPECT_TRUE(program.State().HooksActive);
  EXPECT_FALSE(trayer.Busy());
  EXPECT_TRUE(trayHost.timers[TimerId::Splash]);
  EXPECT_TRUE(trayHost.timers[TimerId::Watch]);
  EXPECT_TRUE(trayHost.splashShown);
  EXPECT_TRUE(ui.messages.empty());
  // No updater is registered: its two items go.
  EXPECT_EQ(trayHost.removedItems,
            (std::set<MenuItemId>{MenuItemId::UpdateFamily, MenuItemId::ConfigureUpdates}));

  // The folder exists before the file is written; the hooks come after the tray icon, the splash last.
  EXPECT_LT(At("create folder"), At("save link"));
  EXPECT_LT(At("save link"), At("tray icon"));
  EXPECT_LT(At("tray icon"), At("load " + kProgramFolder + "wfnhooks.dll"));
  EXPECT_LT(At("load"), At("RegisterHooks"));
  EXPECT_LT(At("RegisterHooks"), At("splash"));
}

TEST_F(StartUpTest, AFileWithContentAndAMissingShortcutAreLeftAlone) {
  files.files[kSettings] = "[Default]\r\nHideByRC=0\r\nDontShowCloseAllConf=1\r\n";
  ASSERT_TRUE(program.StartUp());
  EXPECT_EQ(files.files.at(kSettings), "[Default]\r\nHideByRC=0\r\nDontShowCloseAllConf=1\r\n");
  EXPECT_TRUE(system.links.empty());
  EXPECT_FALSE(trayer.DefaultSettings().HideByRC);
  EXPECT_TRUE(form.DontShowAnswers().DontShowCloseAllConf);
}

TEST_F(StartUpTest, AnEmptyFileIsWrittenAsAtFirstStart) {
  files.files[kSettings] = "";
  ASSERT_TRUE(program.StartUp());
  EXPECT_EQ(files.files.at(kSettings), kFirstRunFile);
  EXPECT_EQ(system.links.count(kShortcut), 1u);
}

TEST_F(StartUpTest, AFirstStartThatCannotWriteSaysSoAndRunsOnDefaults) {
  files.failWrites.insert(kSettings);
  ASSERT_TRUE(program.StartUp());
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Unable to write to " + kSettings});
  EXPECT_TRUE(program.State().HooksActive);
  EXPECT_TRUE(trayer.DefaultSettings().HideByRC);
}

TEST_F(StartUpTest, AFileThatCannotBeAskedAboutIsNeverWrittenAfresh) {
  files.files[kSettings] = "[Default]\r\nHideByRC=0\r\n";
  files.failReads.insert(kSettings);
  ASSERT_TRUE(program.StartUp());
  EXPECT_EQ(files.files.at(kSettings), "[Default]\r\nHideByRC=0\r\n");
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Unable to read " + kSettings});
  EXPECT_TRUE(program.State().HooksActive);
}

TEST_F(StartUpTest, WindowsAKilledRunLeftHiddenComeBackBeforeAnythingElse) {
  const auto hidden = desktop.Add({.className = "Edit", .title = u"Lost", .visible = false, .processId = 40});
  const std::string journal = kDataFolder + "wrenfold.journal";
  files.files[journal] = FormatJournal({{hidden, {}, 40, 40000, "Edit", TrayingDestination::Hide}});
  ASSERT_TRUE(program.StartUp());
  EXPECT_TRUE(desktop.IsVisible(hidden));
  EXPECT_EQ(files.files.at(journal), "");
  // From here on every window put away is in the journal until it is back.
  const auto window = desktop.Add({.className = "Edit", .title = u"Next", .processId = 40});
  trayer.DefaultSettings().SkipAnimation = true;
  trayer.TrayWindow(window, TrayingDestination::Tray);
  EXPECT_EQ(ParseJournal(files.files.at(journal)).size(), 1u);
  program.TearDown();
  EXPECT_TRUE(desktop.IsVisible(window));
  EXPECT_EQ(files.files.at(journal), "");
}

TEST_F(StartUpTest, WithoutTheMainIconNothingHidesBehindTheMenuUntilTheIconIsBack) {
  trayHost.shellRefusesIcon = true;
  ASSERT_TRUE(program.StartUp());
  trayer.DefaultSettings().SkipAnimation = true;
  const auto window = desktop.Add({.title = u"Report", .exePath = "C:\\x\\report.exe"});
  EXPECT_TRUE(program.HandleHookMessage(program.State().HooksMessage, window.value, 0xD000));  // hide
  EXPECT_FALSE(trayer.HoldsWindow(window));
  EXPECT_TRUE(desktop.IsVisible(window));
  // The watch's timer asks the shell again, and again, until it takes the icon.
  program.TimerTicked(TimerId::Watch);
  program.TimerTicked(TimerId::Watch);
  EXPECT_EQ(Count("tray icon"), 3);
  trayHost.shellRefusesIcon = false;
  program.TimerTicked(TimerId::Watch);
  EXPECT_TRUE(trayHost.trayIcon);
  program.TimerTicked(TimerId::Watch);
  EXPECT_EQ(Count("tray icon"), 4);
  EXPECT_TRUE(program.HandleHookMessage(program.State().HooksMessage, window.value, 0xD000));
  EXPECT_TRUE(trayer.HoldsWindow(window));
}

TEST_F(StartUpTest, LastChanceShowsEveryHeldWindow) {
  ASSERT_TRUE(program.StartUp());
  trayer.DefaultSettings().SkipAnimation = true;
  const auto window = desktop.Add({.title = u"Report"});
  trayer.TrayWindow(window, TrayingDestination::Tray);
  program.LastChance();
  EXPECT_TRUE(desktop.IsVisible(window));
}

TEST_F(StartUpTest, VersionComesFromTheExecutable) {
  system.versions[system.exePath] = {2, 5, 0, 17};
  ASSERT_TRUE(program.StartUp());
  EXPECT_EQ(view.caption, u"Wrenfold v.2.5.0.17 (EN)");
  EXPECT_EQ(program.State().VersionString, "2.5.0.17");
}

TEST_F(StartUpTest, FromARemovableDriveTheSettingsLiveBesideTheProgram) {
  system.exePath = "E:\\Wrenfold\\wrenfold.exe";
  system.drives["E:\\Wrenfold\\"] = DriveKind::Removable;
  system.machineTexts[{std::string(kUninstallKey), "ModifyPath"}] = "C:\\Updater\\update.exe";
  files.files["E:\\Wrenfold\\wfnhooks.dll"] = "library";
  ASSERT_TRUE(program.StartUp());
  EXPECT_EQ(program.State().DataFolder, "E:\\Wrenfold\\");
  EXPECT_EQ(files.files.count("E:\\Wrenfold\\wrenfold.ini"), 1u);
  EXPECT_EQ(system.registryReads, 0);
  EXPECT_EQ(program.State().UpdaterPath, "");
  EXPECT_EQ(trayHost.removedItems.size(), 2u);
  EXPECT_EQ(At("create folder"), -1);
}

TEST_F(StartUpTest, ARegisteredUpdaterKeepsTheUpdateItems) {
  system.machineTexts[{std::string(kUninstallKey), "ModifyPath"}] = "C:\\Updater\\update.exe";
  ASSERT_TRUE(program.StartUp());
  EXPECT_EQ(program.State().UpdaterPath, "C:\\Updater\\update.exe");
  EXPECT_TRUE(trayHost.removedItems.empty());
}

TEST_F(StartUpTest, UnsetHomeVariablesGiveAFolderOnTheCurrentDrive) {
  system.environment.clear();
  ASSERT_TRUE(program.StartUp());
  EXPECT_EQ(program.State().DataFolder, "\\Local Settings\\Application Data\\Pellbrook\\QuillmoorUtilities\\");
}

TEST_F(StartUpTest, WithoutAStartupFolderNoShortcutIsMade) {
  system.specialFolders.clear();
  ASSERT_TRUE(program.StartUp());
  EXPECT_EQ(program.State().StartupFolder, "");
  EXPECT_TRUE(system.links.empty());
}

TEST_F(StartUpTest, FailuresTellTheUserEndTheRunAndReleaseWhatWasLoaded) {
  struct Case {
    const char* what;
    std::function<void(Rig&)> arrange;
    std::string message;
    bool loaded;
    bool unregisters;
  };
  const std::string notLoaded = "Unable to load hooks library wfnhooks.dll!";
  const Case cases[] = {
      {"data folder", [](Rig& t) { t.system.folderCreationFails = true; },
       "Failed to create directory " + kDataFolder + ". Program exit.", false, false},
      {"library missing", [](Rig& t) { t.files.files.erase(t.kProgramFolder + "wfnhooks.dll"); },
       "Hooks library wfnhooks.dll was not found!", false, false},
      {"loader refuses", [](Rig& t) { t.hooks.loadFails = true; }, notLoaded, false, false},
      {"no RegisterHooks", [](Rig& t) { t.hooks.hasRegister = false; }, notLoaded, true, true},
      {"RegisterHooks says no", [](Rig& t) { t.hooks.registerAnswer = false; }, notLoaded, true, true},
      {"no UnregisterHooks either", [](Rig& t) { t.hooks.hasRegister = t.hooks.hasUnregister = false; },
       notLoaded, true, false},
  };
  for (const auto& c : cases) {
    Rig t;
    c.arrange(t);
    EXPECT_FALSE(t.program.StartUp()) << c.what;
    EXPECT_EQ(t.ui.messages, std::vector<std::string>{c.message}) << c.what;
    EXPECT_FALSE(t.program.State().HooksActive) << c.what;
    EXPECT_FALSE(t.trayHost.splashShown) << c.what;
    EXPECT_FALSE(t.trayHost.timers[TimerId::Watch]) << c.what;

    t.program.TearDown();
    EXPECT_EQ(t.hooks.unregisterCalls, c.unregisters ? 1 : 0) << c.what;
    EXPECT_EQ(t.hooks.unloadCalls, c.loaded ? 1 : 0) << c.what;
    // Whatever the hooks still report afterwards puts nothing away.
    const auto window = t.desktop.Add({.title = u"After"});
    EXPECT_TRUE(t.program.HandleHookMessage(t.program.State().HooksMessage, window.value, 0xD001)) << c.what;
    EXPECT_EQ(t.trayer.ContainerCount(), 0) << c.what;
  }
}

TEST_F(StartUpTest, EveryWayOutReleasesTheHooksExactlyOnce) {
  struct Case {
    const char* what;
    std::function<void(Rig&)> end;
  };
  const Case cases[] = {
      {"Exit", [](Rig& t) { t.tray.Exit(); }},
      {"WM_CLOSE while hidden", [](Rig& t) { t.form.CloseRequested(); }},
      {"session end", [](Rig& t) { EXPECT_TRUE(t.program.QueryEndSession()); }},
      {"session end called off", [](Rig& t) {
         EXPECT_TRUE(t.program.QueryEndSession());
         t.program.EndSession(false);
       }},
  };
  for (const auto& c : cases) {
    Rig t;
    ASSERT_TRUE(t.program.StartUp());
    c.end(t);
    EXPECT_EQ(t.trayHost.closeRequests, 1) << c.what;
    t.program.TearDown();
    EXPECT_EQ(t.hooks.unregisterCalls, 1) << c.what;
    EXPECT_EQ(t.hooks.unloadCalls, 1) << c.what;
    EXPECT_EQ(t.ui.broadcasts, std::vector<unsigned>{t.program.State().ClearWindowMenuMessage}) << c.what;
    // Windows are told to clear up before the hooks go.
    EXPECT_LT(t.At("broadcast"), t.At("UnregisterHooks")) << c.what;
    EXPECT_LT(t.At("UnregisterHooks"), t.At("unload")) << c.what;
    EXPECT_TRUE(t.trayer.Busy()) << c.what;
  }
}

TEST_F(StartUpTest, SessionEndReleasesTheHooksBeforeAnsweringAndShowsTheWindowsBeforeItEnds) {
  ASSERT_TRUE(program.StartUp());
  const auto held = desktop.Add({.title = u"Report"});
  ASSERT_EQ(trayer.TrayWindow(held, TrayingDestination::Tray), held);
  EXPECT_TRUE(program.QueryEndSession());
  EXPECT_TRUE(program.State().SessionEnding);
  EXPECT_EQ(hooks.unregisterCalls, 1);
  // Once told the session ends, the process may be ended at any moment: the windows come back
  // before the answer, not later with the clean-up.
  program.EndSession(true);
  EXPECT_FALSE(trayHost.trayIcon);
  EXPECT_TRUE(desktop.IsVisible(held));
  EXPECT_EQ(trayer.ContainerCount(), 0);
}

TEST_F(StartUpTest, TheSessionsEndToldWhileTheTrayerWaitsOnTheShellBringsEveryWindowBack) {
  // The end of the session is sent to us, and handled, while we wait on the shell: in the middle
  // of the clean-up removing icons, or of a put-away adding one.
  struct Case {
    const char* what;
    std::function<void(Rig&, std::vector<WindowId>&)> run;
  };
  const Case cases[] = {
      {"while the clean-up removes an icon", [](Rig& t, std::vector<WindowId>&) { t.program.TearDown(); }},
      {"while Restore all removes an icon", [](Rig& t, std::vector<WindowId>&) { t.trayer.RestoreAll(); }},
      {"while an icon is added",
       [](Rig& t, std::vector<WindowId>& windows) {
         windows.push_back(t.desktop.Add({.title = u"Last"}));
         (void)t.trayer.TrayWindow(windows.back(), TrayingDestination::Tray);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig t;
    ASSERT_TRUE(t.program.StartUp());
    std::vector<WindowId> windows;
    for (const char16_t* title : {u"One", u"Two", u"Three"}) {
      windows.push_back(t.desktop.Add({.title = title}));
      ASSERT_EQ(t.trayer.TrayWindow(windows.back(), TrayingDestination::Tray), windows.back());
    }
    t.waysBack.whileTheShellAnswers = [&t] {
      EXPECT_TRUE(t.program.QueryEndSession());
      t.program.EndSession(true);
    };
    c.run(t, windows);
    EXPECT_FALSE(t.waysBack.whileTheShellAnswers) << "the session did not end";
    for (const auto window : windows) EXPECT_TRUE(t.desktop.IsVisible(window)) << window.value;
  }
}

TEST_F(StartUpTest, WhatIsSentWhileTheWatchOrATitleRefreshWaitsOnTheShellLeavesEveryWindowHeldOrVisible) {
  // The middle one of three held windows is let back by the watch, or has its tooltip brought up to
  // date; while that waits on the shell, the session ends, or the user clicks a held window's icon
  // (the first one's, whose container lies before the one being worked on, or the very one).
  struct Operation {
    const char* what;
    WindowId (*clicked)(const std::vector<WindowId>&);
    std::function<void(Rig&, WindowId)> run;
  };
  const Operation operations[] = {
      {"the watch lets a window back", [](const std::vector<WindowId>& w) { return w[0]; },
       [](Rig& t, WindowId window) {
         t.desktop[window].visible = true;
         t.program.TimerTicked(TimerId::Watch);
       }},
      {"a title refresh before the menu opens", [](const std::vector<WindowId>& w) { return w[1]; },
       [](Rig& t, WindowId window) {
         t.desktop[window].title = u"Renamed";
         t.trayer.RefreshContainers();
       }},
      {"a title refresh as the pointer is over the icon", [](const std::vector<WindowId>& w) { return w[1]; },
       [](Rig& t, WindowId window) {
         t.desktop[window].title = u"Renamed";
         t.waysBack.MouseMove(1);
       }},
  };
  for (const auto& operation : operations) {
    for (const bool sessionEnds : {false, true}) {
      SCOPED_TRACE(std::string(operation.what) + (sessionEnds ? ", the session ends" : ", an icon is clicked"));
      Rig t;
      ASSERT_TRUE(t.program.StartUp());
      t.trayer.DefaultSettings().SkipAnimation = true;
      std::vector<WindowId> windows;
      for (const char16_t* title : {u"One", u"Two", u"Three"}) {
        windows.push_back(t.desktop.Add({.title = title}));
        ASSERT_EQ(t.trayer.TrayWindow(windows.back(), TrayingDestination::Tray), windows.back());
      }
      // What the host does with a click sent to it: handled now, or handed in again later.
      std::vector<std::function<void()>> later;
      const WindowId clicked = operation.clicked(windows);
      t.waysBack.whileTheShellAnswers = [&] {
        if (sessionEnds) {
          EXPECT_TRUE(t.program.QueryEndSession());
          t.program.EndSession(true);
          return;
        }
        const auto title = t.desktop.Title(clicked);
        const auto click = [&t, title] {
          for (std::size_t i = 0; i < t.waysBack.icons.size(); ++i) {
            if (t.waysBack.icons[i]->tooltip == title) return t.waysBack.Click(i, MouseButton::Left);
          }
        };
        if (t.trayer.TakesSentEvents()) {
          click();
        } else {
          later.push_back(click);
        }
      };
      operation.run(t, windows[1]);
      ASSERT_FALSE(t.waysBack.whileTheShellAnswers) << "nothing waited on the shell";
      if (!sessionEnds) {
        EXPECT_EQ(later.size(), 1u) << "the click was handled in the middle of the operation";
      }
      for (const auto& event : later) event();
      for (const auto window : windows) {
        bool held = false;
        for (int i = 0; i < t.trayer.ContainerCount(); ++i) {
          const auto* container = t.trayer.ContainerAt(i);
          held = held || (container->Window == window && container->Held && container->WindowIcon);
        }
        EXPECT_TRUE(t.desktop.IsVisible(window) || held) << "lost: " << window.value;
        if (sessionEnds) {
          EXPECT_TRUE(t.desktop.IsVisible(window)) << window.value;
        }
      }
      EXPECT_EQ(static_cast<std::size_t>(t.trayer.ContainerCount()), t.waysBack.icons.size());
    }
  }
}

TEST_F(StartUpTest, CloseOnAVisibleSettingsWindowOnlyHidesIt) {
  ASSERT_TRUE(program.StartUp());
  view.visible = true;
  form.CloseRequested();
  EXPECT_FALSE(view.visible);
  EXPECT_EQ(trayHost.closeRequests, 0);
  EXPECT_EQ(hooks.unregisterCalls, 0);
}

TEST_F(StartUpTest, TheSplashGoesOnceAtTheFirstTick) {
  ASSERT_TRUE(program.StartUp());
  program.TimerTicked(TimerId::Splash);
  program.TimerTicked(TimerId::Splash);
  EXPECT_EQ(trayHost.splashDestroyed, 1);
  EXPECT_FALSE(trayHost.timers[TimerId::Splash]);
}

TEST_F(StartUpTest, TheWatchRunsOnlyWhenActiveAndNotBusy) {
  program.TimerTicked(TimerId::Watch);  // before start-up: nothing to watch, nothing happens
  ASSERT_TRUE(program.StartUp());
  trayer.DefaultSettings().ShowOnFocusSteal = false;
  trayer.DefaultSettings().SkipAnimation = true;
  const auto window = desktop.Add({.title = u"Pops up"});
  ASSERT_EQ(trayer.TrayWindow(window, TrayingDestination::Tray), window);

  desktop[window].visible = true;
  {
    BusyScope busy(trayer);
    program.TimerTicked(TimerId::Watch);
    EXPECT_TRUE(desktop.IsVisible(window));  // busy: the watch skips its turn
  }
  program.TimerTicked(TimerId::Watch);
  EXPECT_FALSE(desktop.IsVisible(window));
  EXPECT_TRUE(trayHost.timers[TimerId::Watch]);
}

TEST_F(StartUpTest, TheWatchTicksOnlyWhileItHasSomethingToDo) {
  trayHost.shellRefusesIcon = true;
  ASSERT_TRUE(program.StartUp());
  trayer.DefaultSettings().SkipAnimation = true;
  const auto watching = [&] { return trayHost.timers[TimerId::Watch]; };
  // The main icon refused: the watch goes on to ask for it again.
  program.TimerTicked(TimerId::Watch);
  EXPECT_TRUE(watching());
  trayHost.shellRefusesIcon = false;
  program.TimerTicked(TimerId::Watch);  // the icon is in now, and nothing is held
  EXPECT_TRUE(trayHost.trayIcon);
  EXPECT_FALSE(watching());

  const auto window = desktop.Add({.title = u"Held"});
  ASSERT_EQ(trayer.TrayWindow(window, TrayingDestination::Tray), window);
  EXPECT_TRUE(watching());
  program.TimerTicked(TimerId::Watch);
  EXPECT_TRUE(watching());
  // Restore all: its shows may land late, and the watch keeps the front for a few passes after.
  const auto other = desktop.Add({.title = u"Other"});
  ASSERT_EQ(trayer.TrayWindow(other, TrayingDestination::Tray), other);
  desktop.Hang(window);
  tray.RestoreAll();
  program.TimerTicked(TimerId::Watch);
  EXPECT_TRUE(watching());
  desktop.PumpAll();
  for (int pass = 0; pass < 10 && watching(); ++pass) program.TimerTicked(TimerId::Watch);
  EXPECT_FALSE(watching());

  // A new notification area that refuses the icon starts it again.
  trayHost.trayIcon = false;
  program.NotificationAreaMade();
  EXPECT_TRUE(watching());
}

TEST_F(StartUpTest, TheFilterConsumesOnlyTheHooksMessage) {
  EXPECT_FALSE(program.HandleHookMessage(0, 0, 0));  // before start-up nothing is filtered
  ASSERT_TRUE(program.StartUp());
  EXPECT_TRUE(program.HandleHookMessage(program.State().HooksMessage, 0x1234, 0xD001));
  EXPECT_TRUE(program.HandleHookMessage(program.State().HooksMessage, 0x1234, 0x7777));
  EXPECT_FALSE(program.HandleHookMessage(program.State().HooksMessage + 1, 0x1234, 0xD001));
  EXPECT_FALSE(program.HandleHookMessage(0x0112, 0, 0));
}

}  // namespace
}  // namespace wrenfold
