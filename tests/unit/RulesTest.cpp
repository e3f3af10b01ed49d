// Rules: an application's windows put away as they open, and its record narrowed to some of its
// windows by title or class.
#include <gtest/gtest.h>

#include "support/FakeDesktop.h"
#include "support/FakeText.h"
#include "trayer/OpeningRules.h"
#include "trayer/Trayer.h"

namespace wrenfold {
namespace {

using fake::Hex;

TEST(Narrowing, ARecordNarrowedByTitleOrClassTakesOnlyItsApplicationsMatchingWindows) {
  fake::FakeTextServices text;
  SettingsLookup lookup(text);
  AppSettingsList list;
  auto& player = list.Add("player.exe");
  player.WindowTitle = u"*mini*";
  player.WindowClass = u"PlayerFrame";
  list.Add("editor.exe").RClickMinDest = TrayingDestination::Hide;
  lookup.SetSpecial(std::move(list));
  struct Case {
    const char* exe;
    std::u16string title, className;
    const char* found;  // the record's name, or null for the defaults
  };
  const Case cases[] = {
      {"C:\\p\\player.exe", u"Player - MINI view", u"playerframe", "player.exe"},  // letter case aside
      {"C:\\p\\player.exe", u"Player - full view", u"PlayerFrame", nullptr},       // title does not match
      {"C:\\p\\player.exe", u"Player - mini view", u"PlayerPopup", nullptr},       // class does not match
      {"C:\\p\\player.exe", u"", u"PlayerFrame", nullptr},
      {"C:\\e\\editor.exe", u"anything", u"AnyClass", "editor.exe"},               // not narrowed: every window
      {"C:\\o\\other.exe", u"mini", u"PlayerFrame", nullptr},
  };
  for (const auto& c : cases) {
    int asked = 0;
    const auto names = [&] {
      ++asked;
      return SettingsLookup::WindowNames{c.title, c.className};
    };
    const auto* found = lookup.FindFor(c.exe, names);
    EXPECT_EQ(found ? found->AppName : "(defaults)", c.found ? c.found : "(defaults)")
        << c.exe << " " << std::string(c.title.begin(), c.title.end());
    // The names are asked of the windows of a narrowed record only.
    EXPECT_EQ(asked, std::string(c.exe).ends_with("player.exe") ? 1 : 0) << c.exe;
    EXPECT_EQ(&lookup.EffectiveFor(c.exe, names), found ? found : &lookup.Defaults());
  }
  EXPECT_FALSE(lookup.AnyPutAwayOnOpen());
}

class RulesTest : public ::testing::Test {
 protected:
  RulesTest() {
    trayer.DefaultSettings().SkipAnimation = true;
    AppSettingsList list;
    auto& player = list.Add("player.exe");
    player.PutAwayOnOpen = true;
    player.RClickMinDest = TrayingDestination::Hide;
    player.WindowClass = u"PlayerFrame";
    player.ShowOnFocusSteal = true;  // a rule keeps its windows away all the same
    auto& off = list.Add("quiet.exe");
    off.PutAwayOnOpen = true;
    off.UseWrenfold = false;
    trayer.SetSpecialSettings(std::move(list));
  }

  // A window as a program makes it: not shown yet, no title yet.
  WindowId Made(const char* exe = "C:\\p\\player.exe", const char* className = "PlayerFrame") {
    const auto window = desktop.Add({.className = className, .style = style::Caption, .visible = false, .exePath = exe});
    rules.Opened(window, true);
    return window;
  }
  void Shows(WindowId window, std::u16string title = u"Player") {
    desktop[window].title = std::move(title);
    desktop[window].visible = true;
  }
  [[nodiscard]] bool Held(WindowId window) const { return trayer.HoldsWindow(window); }

  fake::FakeDesktop desktop;
  fake::FakeWaysBack ways;
  fake::FakeTextServices text;
  HeldWindows trayer{text, desktop, ways};
  OpeningRules rules{trayer, desktop};
};

TEST_F(RulesTest, ANewWindowIsPutAwayOnceItShowsWithItsTitleToItsRecordsDestination) {
  const auto window = Made();
  EXPECT_TRUE(rules.Tick());  // made, not shown: looked at again
  EXPECT_FALSE(Held(window));
  Shows(window);
  EXPECT_FALSE(rules.Tick());
  ASSERT_TRUE(Held(window));
  EXPECT_TRUE(trayer.ContainerAt(0)->ByRule);
  EXPECT_EQ(trayer.ContainerAt(0)->Destination, TrayingDestination::Hide);
  EXPECT_EQ(ways.entries.size(), 1u);
  EXPECT_FALSE(desktop.IsVisible(window));
}

TEST_F(RulesTest, OnlyTheWindowsTheRuleTakesAreWatchedAtAll) {
  struct Case {
    const char* what;
    fake::FakeWindow window;
  };
  const Case cases[] = {
      {"another class of the program", {.className = "PlayerPopup", .style = style::Caption, .exePath = "C:\\p\\player.exe"}},
      {"a program without a rule", {.className = "PlayerFrame", .style = style::Caption, .exePath = "C:\\o\\other.exe"}},
      {"a program left alone", {.className = "PlayerFrame", .style = style::Caption, .exePath = "C:\\q\\quiet.exe"}},
      {"no title bar", {.className = "PlayerFrame", .style = 0, .exePath = "C:\\p\\player.exe"}},
      {"a tool window", {.className = "PlayerFrame", .style = style::Caption, .exStyle = style::ToolWindow,
                         .exePath = "C:\\p\\player.exe"}},
      {"a child", {.className = "PlayerFrame", .style = style::Caption | style::Child, .exePath = "C:\\p\\player.exe"}},
  };
  const auto owner = desktop.Add({.title = u"Main", .exePath = "C:\\p\\player.exe"});
  for (const auto& c : cases) {
    auto made = c.window;
    made.title = u"Player";
    const auto window = desktop.Add(made);
    EXPECT_FALSE(rules.Opened(window, true)) << c.what;
    EXPECT_FALSE(rules.Tick()) << c.what;
    EXPECT_FALSE(Held(window)) << c.what;
  }
  const auto owned = desktop.Add({.className = "PlayerFrame", .title = u"Player", .style = style::Caption,
                                  .owner = owner, .exePath = "C:\\p\\player.exe"});
  EXPECT_FALSE(rules.Opened(owned, true)) << "an owned window";
}

TEST_F(RulesTest, AWindowThatNeverShowsIsLetBeOnceItsLooksRunOut) {
  Made();
  int ticks = 0;
  while (rules.Tick()) ASSERT_LT(++ticks, OpeningRules::kLooks + 1);
  EXPECT_EQ(ticks, OpeningRules::kLooks - 1);
}

TEST_F(RulesTest, ItStaysAwayWhateverItsProgramDoesUntilTheUserBringsItBackAndThenStaysBack) {
  const auto window = Made();
  Shows(window);
  (void)rules.Tick();
  ASSERT_TRUE(Held(window));
  // The program shows it again while it starts: hidden again, by the watch and as the menu opens.
  desktop[window].visible = true;
  trayer.WatchWindows();
  EXPECT_FALSE(desktop.IsVisible(window));
  desktop[window].visible = true;
  trayer.RefreshContainers();
  EXPECT_FALSE(desktop.IsVisible(window));
  ASSERT_TRUE(Held(window));

  // The user brings it back: the rule leaves it alone from then on while it lives.
  ways.ChooseEntry(0);
  EXPECT_TRUE(desktop.IsVisible(window));
  desktop[window].visible = false;  // the program hides and shows it again
  desktop[window].visible = true;
  EXPECT_FALSE(rules.Opened(window, false));
  EXPECT_FALSE(rules.Tick());
  EXPECT_FALSE(Held(window));
  EXPECT_EQ(rules.PutAwayOpenWindows(), 0);

  // A new window of the program is put away; so is one that takes the old one's handle.
  const auto next = Made();
  Shows(next);
  (void)rules.Tick();
  EXPECT_TRUE(Held(next));
  rules.Opened(window, true);
  Shows(window);
  (void)rules.Tick();
  EXPECT_TRUE(Held(window));
}

TEST_F(RulesTest, AWindowThatOpensWhileABulkCommandRunsWaitsForItAndEveryWindowEndsHeldOrVisible) {
  const auto first = desktop.Add({.title = u"First"});
  const auto second = desktop.Add({.title = u"Second"});
  WindowId opened;
  ways.whileTheShellAnswers = [&] {
    // Told while the command waits on the shell: looked at, not put away, until it is over.
    opened = Made();
    Shows(opened);
    EXPECT_TRUE(rules.Tick());
    EXPECT_FALSE(Held(opened));
  };
  trayer.TrayAllWindows(TrayingDestination::Tray);
  ASSERT_TRUE(opened);
  EXPECT_FALSE(rules.Tick());
  EXPECT_TRUE(Held(opened));
  for (const auto window : {first, second, opened}) {
    EXPECT_TRUE(Held(window) || desktop.IsVisible(window)) << Hex(window);
  }
}

TEST_F(RulesTest, WindowsOpenAtStartAreTakenAsTheyStand) {
  const auto taken = desktop.Add({.className = "PlayerFrame", .title = u"Player", .style = style::Caption,
                                  .exePath = "C:\\p\\player.exe"});
  const auto otherClass = desktop.Add({.className = "Other", .title = u"Player", .style = style::Caption,
                                       .exePath = "C:\\p\\player.exe"});
  const auto hidden = desktop.Add({.className = "PlayerFrame", .title = u"Player", .style = style::Caption,
                                   .visible = false, .exePath = "C:\\p\\player.exe"});
  const auto untitled = desktop.Add({.className = "PlayerFrame", .style = style::Caption, .exePath = "C:\\p\\player.exe"});
  EXPECT_EQ(rules.PutAwayOpenWindows(), 1);
  EXPECT_TRUE(Held(taken));
  EXPECT_FALSE(Held(otherClass) || Held(hidden) || Held(untitled));

  // Without a rule anywhere, nothing is even looked at.
  trayer.SetSpecialSettings({});
  EXPECT_FALSE(rules.Active());
  const auto more = desktop.Add({.className = "PlayerFrame", .title = u"Player", .style = style::Caption,
                                 .exePath = "C:\\p\\player.exe"});
  EXPECT_EQ(rules.PutAwayOpenWindows(), 0);
  EXPECT_FALSE(rules.Opened(more, true));
}

}  // namespace
}  // namespace wrenfold
