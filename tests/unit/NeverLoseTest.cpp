// Windows of other programs take our show and hide requests only when their thread next pumps.
// Whatever happens in between, a window we hid must end visible or still held with its way back.
#include <gtest/gtest.h>

#include "storage/HoldJournal.h"
#include "support/FakeDesktop.h"
#include "support/FakeFileSystem.h"
#include "support/FakeText.h"
#include "trayer/Trayer.h"

namespace wrenfold {
namespace {

using fake::Hex;

struct Rig {
  Rig() {
    trayer.DefaultSettings().SkipAnimation = true;
  }

  // Visible, or held with an icon or entry that brings it back.
  [[nodiscard]] bool HasAWayBack(WindowId window) const {
    if (desktop.IsVisible(window)) return true;
    for (int i = 0; i < trayer.ContainerCount(); ++i) {
      const auto* container = trayer.ContainerAt(i);
      if (!container->Held || (container->Window != window && container->Owner != window)) continue;
      if (container->WindowIcon || container->MenuEntry) return true;
    }
    return false;
  }

  fake::FakeDesktop desktop;
  fake::FakeWaysBack ways;
  fake::FakeTextServices text;
  HeldWindows trayer{text, desktop, ways};
};

class NeverLoseTest : public ::testing::Test, public Rig {};

TEST_F(NeverLoseTest, WhateverRunsBeforeABusyWindowTakesItsHideItEndsVisibleOrHeld) {
  struct Step {
    const char* what;
    std::function<void(Rig&, TrayingDestination)> run;
  };
  const Step steps[] = {
      {"watch, letting back", [](Rig& t, TrayingDestination) { t.trayer.WatchWindows(); }},
      {"watch, hiding again",
       [](Rig& t, TrayingDestination) {
         t.trayer.DefaultSettings().ShowOnFocusSteal = false;
         t.trayer.WatchWindows();
       }},
      {"menu about to open", [](Rig& t, TrayingDestination) { t.trayer.RefreshContainers(); }},
      {"pointer over the icon",
       [](Rig& t, TrayingDestination destination) {
         if (destination == TrayingDestination::Tray) t.ways.MouseMove(0);
       }},
      {"click on the icon or entry",
       [](Rig& t, TrayingDestination destination) {
         if (destination == TrayingDestination::Tray) {
           t.ways.Click(0, MouseButton::Left);
         } else {
           t.ways.ChooseEntry(0);
         }
       }},
      {"restore all", [](Rig& t, TrayingDestination) { t.trayer.RestoreAll(); }},
      {"exit", [](Rig& t, TrayingDestination) { t.trayer.Dispose(); }},
  };
  for (const auto destination : {TrayingDestination::Tray, TrayingDestination::Hide}) {
    for (const auto& step : steps) {
      Rig t;
      const auto owner = t.desktop.Add({.title = u"Main", .exePath = "C:\\Apps\\busy.exe"});
      const auto window = t.desktop.Add({.title = u"Report", .owner = owner, .exePath = "C:\\Apps\\busy.exe"});
      t.desktop.Hang(window);
      t.desktop.Hang(owner);
      ASSERT_EQ(t.trayer.TrayWindow(window, destination), window);
      step.run(t, destination);
      t.desktop.PumpAll();
      const auto where = std::string(step.what) + (destination == TrayingDestination::Tray ? ", tray" : ", hide");
      EXPECT_TRUE(t.HasAWayBack(window)) << where;
      EXPECT_TRUE(t.HasAWayBack(owner)) << where;
      // And later passes of the watch keep it so.
      t.trayer.WatchWindows();
      t.trayer.WatchWindows();
      EXPECT_TRUE(t.HasAWayBack(window)) << where << ", after the watch";
      EXPECT_TRUE(t.HasAWayBack(owner)) << where << ", after the watch";
    }
  }
}

TEST_F(NeverLoseTest, BringingBackWhileTheHideIsOnItsWaySendsTheShowAfterIt) {
  const auto window = desktop.Add({.title = u"Report"});
  desktop.Hang(window);
  trayer.TrayWindow(window, TrayingDestination::Tray);
  EXPECT_TRUE(desktop.IsVisible(window));  // the hide waits in the window's queue
  desktop.calls.clear();
  trayer.RestoreWindow(window);
  EXPECT_EQ(desktop.calls, (std::vector<std::string>{"show " + Hex(window), "foreground " + Hex(window)}));
  desktop.Pump(window);
  EXPECT_TRUE(desktop.IsVisible(window));
}

TEST_F(NeverLoseTest, AWindowThatShowsItselfBetweenTwoWatchPassesIsSeenHoweverShortItsHiddenMoment) {
  // The program is busy as the window is put away: our hides land when it next pumps, and it
  // shows the window (or its owner) again right after, before the watch has seen it hidden.
  struct Case {
    bool owner;  // the owner shows, not the window
    bool letBack;
  };
  for (const Case c : {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
    SCOPED_TRACE(std::string(c.owner ? "owner" : "window") + (c.letBack ? ", let back" : ", hidden again"));
    Rig t;
    t.trayer.DefaultSettings().ShowOnFocusSteal = c.letBack;
    const auto owner = t.desktop.Add({.title = u"Main"});
    const auto window = t.desktop.Add({.title = u"Report", .owner = owner});
    const auto shows = c.owner ? owner : window;
    t.desktop.Hang(window);
    t.desktop.Hang(owner);
    ASSERT_EQ(t.trayer.TrayWindow(window, TrayingDestination::Tray), window);
    t.trayer.WatchWindows();  // both still show: only our hides on their way
    ASSERT_TRUE(t.trayer.HoldsWindow(window));
    for (int round = 0; round < 3; ++round) {
      t.desktop.PumpAll();  // the hides land, then the program shows its window again and is busy
      ASSERT_FALSE(t.desktop.IsVisible(shows)) << round;
      t.desktop[shows].visible = true;
      t.desktop.Hang(shows);
      t.desktop.calls.clear();
      t.trayer.WatchWindows();
      if (c.letBack) break;
      EXPECT_EQ(t.desktop.calls, std::vector<std::string>{"hide " + Hex(shows)}) << round;
      EXPECT_TRUE(t.desktop.HasPendingRequests(shows)) << round;
      EXPECT_EQ(t.ways.icons.size(), 1u);
    }
    t.desktop.PumpAll();
    if (c.letBack) {
      EXPECT_FALSE(t.trayer.HoldsWindow(window));
      EXPECT_TRUE(t.ways.icons.empty());
      EXPECT_TRUE(t.desktop.IsVisible(window) && t.desktop.IsVisible(owner));
      // A window that came back by itself keeps the front where it is; an owner that showed
      // brings its window back as a click on the icon would.
      const std::vector<std::string> expected =
          c.owner ? std::vector<std::string>{"showna " + Hex(owner), "show " + Hex(window),
                                             "foreground " + Hex(window)}
                  : std::vector<std::string>{"showna " + Hex(owner)};
      EXPECT_EQ(t.desktop.calls, expected);
    } else {
      EXPECT_FALSE(t.desktop.IsVisible(shows));
      EXPECT_TRUE(t.HasAWayBack(window) && t.HasAWayBack(owner));
    }
  }
}

TEST_F(NeverLoseTest, AHideCountsAsLandedOnlyOnItsThreadsAnswerOrWithoutOneOnceSeenHidden) {
  trayer.DefaultSettings().ShowOnFocusSteal = true;
  // A program that shows its window again as it takes the hide answers while it shows: asked
  // again a few times, then we stop waiting and take it as back. Such an answer never says that
  // our hide landed (on Windows it may still be queued behind the answer), so a show goes after it.
  const auto stubborn = desktop.Add({.title = u"Stubborn", .showsItselfWhenHidden = true});
  trayer.TrayWindow(stubborn, TrayingDestination::Tray);
  desktop.calls.clear();
  int passes = 0;
  for (; trayer.HoldsWindow(stubborn) && passes < 10; ++passes) trayer.WatchWindows();
  EXPECT_FALSE(trayer.HoldsWindow(stubborn));
  EXPECT_GE(passes, 2);
  EXPECT_EQ(desktop.receiptsAsked[stubborn.value], 3);
  EXPECT_EQ(desktop.calls, std::vector<std::string>{"showna " + Hex(stubborn)});  // neither activated nor raised

  // A window that cannot be asked (run elevated, say): its hide has landed once it is seen hidden.
  const auto unasked = desktop.Add({.title = u"Elevated"});
  desktop.noReceipts.push_back(unasked);
  desktop.Hang(unasked);
  trayer.TrayWindow(unasked, TrayingDestination::Tray);
  trayer.WatchWindows();
  EXPECT_TRUE(trayer.HoldsWindow(unasked));  // showing, the hide on its way
  desktop.Pump(unasked);
  trayer.WatchWindows();
  desktop[unasked].visible = true;
  trayer.WatchWindows();
  EXPECT_FALSE(trayer.HoldsWindow(unasked));

  // A hung program never answers: its window stays held, however long it shows.
  const auto hung = desktop.Add({.title = u"Hung"});
  desktop.Hang(hung);
  trayer.TrayWindow(hung, TrayingDestination::Hide);
  for (int i = 0; i < 10; ++i) trayer.WatchWindows();
  EXPECT_TRUE(trayer.HoldsWindow(hung));
  EXPECT_EQ(ways.entries.size(), 1u);
}

TEST_F(NeverLoseTest, BulkCommandsGiveAnOwnerWhoseHideIsOnItsWayNoSecondWayBack) {
  // The dialog comes first in the enumeration; its owner, hidden with it, is a later candidate
  // that still looks visible while it is busy.
  const auto dialog = desktop.Add({.title = u"Find"});
  const auto owner = desktop.Add({.title = u"Main"});
  desktop[dialog].owner = owner;
  desktop.Hang(owner);
  trayer.TrayAllWindows(TrayingDestination::Hide);
  EXPECT_TRUE(trayer.HoldsWindow(dialog));
  EXPECT_FALSE(trayer.HoldsWindow(owner));
  EXPECT_EQ(ways.entries.size(), 1u);
  desktop.PumpAll();
  EXPECT_FALSE(desktop.IsVisible(owner));
  trayer.RestoreAll();
  EXPECT_TRUE(desktop.IsVisible(owner) && desktop.IsVisible(dialog));
}

TEST_F(NeverLoseTest, AfterRestoreAllAShowThatLandsLateDoesNotKeepTheFront) {
  const auto first = desktop.Add({.title = u"First"});
  const auto second = desktop.Add({.title = u"Second"});
  const auto last = desktop.Add({.title = u"Last"});
  for (const auto window : {first, second, last}) trayer.TrayWindow(window, TrayingDestination::Tray);
  desktop.Hang(first);
  desktop.Hang(second);
  trayer.RestoreAll();
  ASSERT_EQ(desktop.Foreground(), last);

  desktop.Pump(first);  // its show lands now and takes the front
  ASSERT_EQ(desktop.Foreground(), first);
  trayer.WatchWindows();
  EXPECT_EQ(desktop.Foreground(), last);

  desktop.SetForeground(first);  // the user picks a window that is on the screen: it stays in front
  trayer.WatchWindows();
  EXPECT_EQ(desktop.Foreground(), first);

  desktop.Pump(second);
  trayer.WatchWindows();
  EXPECT_EQ(desktop.Foreground(), last);

  // Every show has landed: nothing more is done.
  desktop.SetForeground(second);
  desktop.calls.clear();
  trayer.WatchWindows();
  EXPECT_TRUE(desktop.calls.empty());
}

TEST_F(NeverLoseTest, TheWatchDropsAWindowThatClosedAndGivesItsOwnerBackOnce) {
  const auto owner = desktop.Add({.title = u"Main"});
  const auto dialog = desktop.Add({.title = u"Find", .owner = owner});
  trayer.DefaultSettings().ShowOnFocusSteal = false;
  trayer.TrayWindow(dialog, TrayingDestination::Tray);
  desktop.Close(dialog);
  trayer.WatchWindows();
  EXPECT_EQ(trayer.ContainerCount(), 0);
  EXPECT_TRUE(ways.icons.empty());
  EXPECT_TRUE(desktop.IsVisible(owner));
  desktop.calls.clear();
  trayer.WatchWindows();
  EXPECT_TRUE(desktop.calls.empty());  // nothing hides the owner again
}

TEST_F(NeverLoseTest, WithoutAMenuToOpenNothingIsHiddenBehindAnEntry) {
  bool menuReachable = false;
  HeldWindows trayer{text, desktop, ways, {.menuReachable = [&] { return menuReachable; }}};
  trayer.DefaultSettings().SkipAnimation = true;
  const auto window = desktop.Add({.title = u"Report"});
  EXPECT_EQ(trayer.TrayWindow(window, TrayingDestination::Hide), kNoSuccess);
  EXPECT_TRUE(desktop.IsVisible(window));
  EXPECT_TRUE(desktop.calls.empty());
  // An icon of its own needs no menu.
  EXPECT_EQ(trayer.TrayWindow(window, TrayingDestination::Tray), window);
  trayer.RestoreWindow(window);
  menuReachable = true;
  EXPECT_EQ(trayer.TrayWindow(window, TrayingDestination::Hide), window);
}

TEST_F(NeverLoseTest, ShowAllNowAsksEveryHeldWindowAndOwnerToShow) {
  const auto owner = desktop.Add({.title = u"Main"});
  const auto dialog = desktop.Add({.title = u"Find", .owner = owner});
  const auto other = desktop.Add({.title = u"Other"});
  trayer.TrayWindow(dialog, TrayingDestination::Tray);
  trayer.TrayWindow(other, TrayingDestination::Hide);
  trayer.ShowAllNow();
  EXPECT_TRUE(desktop.IsVisible(owner) && desktop.IsVisible(dialog) && desktop.IsVisible(other));
}

// ---- The journal of held windows.

// Logs into the desktop's calls when the journal is told, to see the order against the hides.
class LoggingJournal final : public IHoldJournal {
 public:
  LoggingJournal(HoldJournal& journal, std::vector<std::string>& calls) : journal_(journal), calls_(calls) {}
  void Holding(WindowId window, WindowId owner, TrayingDestination destination) override {
    journal_.Holding(window, owner, destination);
    calls_.push_back("journal " + Hex(window));
  }
  void Released(WindowId window) override {
    journal_.Released(window);
    calls_.push_back("journal out " + Hex(window));
  }

 private:
  HoldJournal& journal_;
  std::vector<std::string>& calls_;
};

class JournalTest : public NeverLoseTest {
 protected:
  const std::string kPath = "C:\\Data\\wrenfold.journal";
  fake::FakeFileSystem files;
  HoldJournal journal{files, desktop, kPath};
  LoggingJournal logging{journal, desktop.calls};
};

TEST_F(JournalTest, AWindowIsRecordedBeforeItIsHiddenAndForgottenOnceItIsBack) {
  trayer.SetJournal(&logging);
  const auto owner = desktop.Add({.className = "MainFrame", .title = u"Main", .processId = 40});
  const auto dialog = desktop.Add({.className = "My Dialog", .title = u"Find", .owner = owner, .processId = 40});
  trayer.TrayWindow(dialog, TrayingDestination::Hide);
  EXPECT_EQ(desktop.calls, (std::vector<std::string>{"journal " + Hex(dialog), "hide " + Hex(dialog),
                                                     "hide " + Hex(owner)}));
  const auto records = ParseJournal(files.files.at(kPath));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], (HeldRecord{dialog, owner, 40, 40000, "My Dialog", TrayingDestination::Hide}));
  // Only our process's end must be survived: every window goes with the machine.
  EXPECT_EQ(files.durability.at(kPath), IFileSystem::Durability::Process);

  desktop.calls.clear();
  trayer.RestoreWindow(dialog);
  ASSERT_GE(desktop.calls.size(), 1u);
  EXPECT_EQ(desktop.calls.back(), "journal out " + Hex(dialog));  // after the show requests
  EXPECT_EQ(files.files.at(kPath), "");
}

TEST_F(JournalTest, AWindowThatGetsNoWayBackIsForgottenOnceItIsShownAgain) {
  trayer.SetJournal(&journal);
  ways.refuseIcons = true;
  const auto window = desktop.Add({.title = u"Report"});
  trayer.TrayWindow(window, TrayingDestination::Tray);
  EXPECT_TRUE(desktop.IsVisible(window));
  EXPECT_EQ(files.files.at(kPath), "");
  EXPECT_TRUE(journal.Records().empty());
}

TEST_F(JournalTest, StartUpShowsOnlyTheVeryWindowsAnEarlierRunLeftHidden) {
  // What a killed run left behind, and what the desktop holds now.
  const auto hidden = desktop.Add({.className = "Edit", .title = u"A", .visible = false, .processId = 40});
  const auto owner = desktop.Add({.className = "Main", .title = u"M", .visible = false, .processId = 41});
  const auto owned = desktop.Add({.className = "Dlg", .title = u"D", .owner = owner, .visible = false,
                                  .processId = 41});
  const auto iconic = desktop.Add({.className = "Edit", .title = u"I", .visible = false, .iconic = true,
                                   .processId = 40});
  const auto otherProcess = desktop.Add({.className = "Edit", .visible = false, .processId = 42});
  const auto restarted = desktop.Add({.className = "Edit", .visible = false, .processId = 43});
  desktop.processCreated[43] = 99;  // same id, another start: the handle was reused
  const auto otherClass = desktop.Add({.className = "Other", .visible = false, .processId = 40});
  const auto shownMeanwhile = desktop.Add({.className = "Edit", .title = u"S", .processId = 40});
  const WindowId vanished{0x999};
  files.files[kPath] = FormatJournal({
      {hidden, {}, 40, 40000, "Edit", TrayingDestination::Tray},
      {owned, owner, 41, 41000, "Dlg", TrayingDestination::Hide},
      {iconic, iconic, 40, 40000, "Edit", TrayingDestination::Hide},
      {otherProcess, {}, 44, 44000, "Edit", TrayingDestination::Tray},
      {restarted, {}, 43, 43000, "Edit", TrayingDestination::Tray},
      {otherClass, {}, 40, 40000, "Edit", TrayingDestination::Tray},
      {shownMeanwhile, {}, 40, 40000, "Edit", TrayingDestination::Tray},
      {vanished, {}, 40, 40000, "Edit", TrayingDestination::Tray},
  });
  EXPECT_EQ(journal.Replay(), 3);  // the windows that were hidden
  // As every way back: each in the state it went in, an owner without being put in front, a
  // minimized one restored.
  EXPECT_EQ(desktop.calls, (std::vector<std::string>{"show " + Hex(hidden), "showna " + Hex(owner),
                                                     "show " + Hex(owned), "shownormal " + Hex(iconic),
                                                     "showna " + Hex(shownMeanwhile)}));
  EXPECT_FALSE(desktop.IsIconic(iconic));
  EXPECT_FALSE(desktop.IsVisible(otherProcess) || desktop.IsVisible(restarted) || desktop.IsVisible(otherClass));
  EXPECT_EQ(files.files.at(kPath), "");
  EXPECT_TRUE(journal.Records().empty());
}

TEST_F(JournalTest, AHideStillOnItsWayWhenWeDiedIsOvertakenByTheShow) {
  // The dead run's hides, of a window and of its owner, still in their queues.
  const auto owner = desktop.Add({.className = "Main", .title = u"Main", .processId = 40});
  const auto busy = desktop.Add({.className = "Edit", .title = u"Busy", .owner = owner, .processId = 40});
  for (const auto window : {busy, owner}) {
    desktop.Hang(window);
    desktop.Show(window, ShowCommand::Hide);
  }
  files.files[kPath] = FormatJournal({{busy, owner, 40, 40000, "Edit", TrayingDestination::Tray}});
  (void)journal.Replay();
  desktop.Pump(busy);
  desktop.Pump(owner);
  EXPECT_TRUE(desktop.IsVisible(busy));
  EXPECT_TRUE(desktop.IsVisible(owner));
}

TEST_F(JournalTest, NoJournalMeansNothingToDoAndNothingWritten) {
  EXPECT_EQ(journal.Replay(), 0);
  EXPECT_EQ(files.writes, 0);
  files.files[kPath] = "";
  EXPECT_EQ(journal.Replay(), 0);
  EXPECT_EQ(files.writes, 0);
}

TEST_F(JournalTest, EachChangeAddsALineWhateverTheNumberHeldAndTheFileStaysSmall) {
  ASSERT_EQ(journal.Replay(), 0);  // no journal yet: what the file holds is known
  trayer.SetJournal(&journal);
  std::vector<WindowId> windows;
  for (int i = 0; i < 40; ++i) {
    windows.push_back(desktop.Add({.className = "Edit", .title = u"W", .processId = 40}));
    trayer.TrayWindow(windows.back(), TrayingDestination::Tray);
  }
  EXPECT_EQ(files.writes, 0);
  EXPECT_EQ(files.appends, 40);
  EXPECT_EQ(ParseJournal(files.files.at(kPath)), journal.Records());

  // Windows coming and going for a long time: the file holds what is held, and never grows past
  // a bound however long it runs.
  std::size_t longest = 0;
  for (int round = 0; round < 500; ++round) {
    const auto window = windows[static_cast<std::size_t>(round % 40)];
    trayer.RestoreWindow(window);
    desktop.Show(window, ShowCommand::Show);
    trayer.TrayWindow(window, TrayingDestination::Hide);
    longest = std::max(longest, files.files.at(kPath).size());
    ASSERT_EQ(ParseJournal(files.files.at(kPath)), journal.Records()) << round;
  }
  EXPECT_EQ(journal.Records().size(), 40u);
  EXPECT_GT(files.writes, 0);
  EXPECT_LT(longest, 4 * FormatJournal(journal.Records()).size());

  for (const auto window : windows) trayer.RestoreWindow(window);
  EXPECT_EQ(files.files.at(kPath), "");
}

TEST_F(JournalTest, AFailedAdditionWritesTheFileWhole) {
  ASSERT_EQ(journal.Replay(), 0);
  trayer.SetJournal(&journal);
  const auto first = desktop.Add({.className = "Edit", .title = u"A", .processId = 40});
  const auto second = desktop.Add({.className = "Edit", .title = u"B", .processId = 40});
  const auto third = desktop.Add({.className = "Edit", .title = u"C", .processId = 40});
  trayer.TrayWindow(first, TrayingDestination::Tray);
  files.failAppends.insert(kPath);  // half a line gets there
  trayer.TrayWindow(second, TrayingDestination::Tray);
  EXPECT_EQ(files.writes, 1);
  files.failAppends.clear();
  trayer.TrayWindow(third, TrayingDestination::Tray);  // and no later line joins the half one
  const auto records = ParseJournal(files.files.at(kPath));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records, journal.Records());
}

TEST_F(JournalTest, AJournalThatCouldNotBeReadAtStartUpIsWrittenWholeAtTheFirstChange) {
  const auto stale = desktop.Add({.className = "Edit", .visible = false, .processId = 40});
  files.files[kPath] = FormatJournal({{stale, {}, 40, 40000, "Edit", TrayingDestination::Tray}});
  files.failReads.insert(kPath);
  EXPECT_EQ(journal.Replay(), 0);
  files.failReads.clear();
  trayer.SetJournal(&journal);
  const auto window = desktop.Add({.className = "Edit", .title = u"New", .processId = 40});
  trayer.TrayWindow(window, TrayingDestination::Tray);
  EXPECT_EQ(files.appends, 0);
  EXPECT_EQ(ParseJournal(files.files.at(kPath)), journal.Records());
}

TEST(JournalText, ReadsBackWhatItWritesAndSkipsWhatIsDamaged) {
  const std::vector<HeldRecord> records = {
      {WindowId{0x1A2B}, WindowId{0}, 7, 133000000000000000ull, "Notepad", TrayingDestination::Tray},
      {WindowId{0xFFFFFFFFFFFF}, WindowId{0x1A2B}, 4294967295u, 0, "with  blanks ", TrayingDestination::Hide},
  };
  const auto text = FormatJournal(records);
  EXPECT_EQ(ParseJournal(text), records);
  EXPECT_EQ(FormatJournal({}), "");

  const std::string damaged[] = {
      "",
      "1A2B 0 7 5 0",              // no class
      "1A2B 0 7 5 0 ",             // empty class
      "0 0 7 5 0 Edit",            // no window
      "1A2B 0 0 5 0 Edit",         // no process
      "1A2B 0 7 5 2 Edit",         // no such destination
      "1A2B 0 -7 5 0 Edit",        // negative id
      "1A2BG 0 7 5 0 Edit",        // not hex
      "1A2B 0 99999999999 5 0 E",  // id out of range
      "1A2B 0 7 5x 0 Edit",
      "; a comment 0 7 5 0 Edit",
  };
  for (const auto& line : damaged) {
    EXPECT_EQ(ParseJournal(line + "\r\n" + text), records) << line;
    EXPECT_EQ(ParseJournal(text + line), records) << line;
  }
  // A window back, and put away again: the later line holds.
  const auto back = text + FormatRelease(WindowId{0x1A2B});
  EXPECT_EQ(ParseJournal(back), std::vector<HeldRecord>{records[1]});
  EXPECT_EQ(ParseJournal(back + FormatRecord(records[0])), (std::vector<HeldRecord>{records[1], records[0]}));
  EXPECT_EQ(ParseJournal(text + "- 1A2BX\r\n- \r\n-1A2B\r\n"), records);  // damaged, so no window is let go
  // Line ends of any kind, and a class name with a line break written so that it still reads.
  EXPECT_EQ(ParseJournal("1A2B 0 7 5 0 Edit\n2 0 7 5 1 X").size(), 2u);
  const auto broken = ParseJournal(FormatJournal({{WindowId{1}, {}, 7, 5, "A\r\nB", TrayingDestination::Tray}}));
  ASSERT_EQ(broken.size(), 1u);
  EXPECT_EQ(broken[0].ClassName, "A??B");
}

}  // namespace
}  // namespace wrenfold
