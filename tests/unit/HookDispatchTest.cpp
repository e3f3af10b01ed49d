#include <gtest/gtest.h>

#include "support/OptionsRig.h"

namespace wrenfold {
namespace {

using fake::Hex;

constexpr std::intptr_t kHide = 0xD000, kTray = 0xD001, kClose = 0xD002, kMinimize = 0xD003, kCloseLeft = 0xD004,
                         kTrayAlt = 0xD010;

class HookDispatchTest : public ::testing::Test, public fake::OptionsRig {
 protected:
  HookDispatchTest() {
    EXPECT_TRUE(program.StartUp());
    trayer.DefaultSettings().SkipAnimation = true;
    window = desktop.Add({.title = u"Report", .exePath = "D:\\Tools\\Writer.exe"});
  }
  // Sends one hooks message; what the desktop was asked, and where the window went.
  std::string Dispatch(std::intptr_t code) {
    desktop.calls.clear();
    EXPECT_TRUE(program.HandleHookMessage(program.State().HooksMessage, window.value, code));
    const int index = trayer.IndexOfWindow(window);
    if (index >= 0) {
      return trayer.ContainerAt(index)->Destination == TrayingDestination::Tray ? "tray" : "hide";
    }
    return desktop.calls.empty() ? "nothing" : desktop.calls.back();
  }
  void GiveSettings(std::function<void(AppSettings&)> change) {
    AppSettingsList list;
    change(list.Add("WRITER.EXE"));
    trayer.SetSpecialSettings(std::move(list));
  }

  WindowId window;
};

TEST_F(HookDispatchTest, EachCodeByTheApplicationsSettings) {
  struct Case {
    const char* what;
    std::function<void(AppSettings&)> settings;  // null: no record of its own, the defaults
    std::intptr_t code;
    std::string expected;
  };
  const auto none = std::function<void(AppSettings&)>{};
  const auto useOff = [](AppSettings& s) { s.UseWrenfold = false; };
  const auto closeToTray = [](AppSettings& s) { s.CloseToTray = true; };
  const Case cases[] = {
      {"hide", none, kHide, "hide"},
      {"tray", none, kTray, "tray"},
      {"tray alt", none, kTrayAlt, "tray"},
      {"close, HideByRC", none, kClose, "hide"},
      {"close without HideByRC", [](AppSettings& s) { s.HideByRC = false; }, kClose, "nothing"},
      {"minimize click", none, kMinimize, "minimize"},
      {"minimize click, ReplMinWithTray", [](AppSettings& s) { s.ReplMinWithTray = true; }, kMinimize, "tray"},
      {"hide, UseWrenfold off", useOff, kHide, "nothing"},
      {"tray, UseWrenfold off", useOff, kTray, "nothing"},
      {"tray alt, UseWrenfold off", useOff, kTrayAlt, "nothing"},
      {"close, UseWrenfold off", useOff, kClose, "nothing"},
      {"minimize, UseWrenfold off",
       [](AppSettings& s) {
         s.UseWrenfold = false;
         s.ReplMinWithTray = true;
       },
       kMinimize, "minimize"},
      // A left click on Close is reported where the library read CloseToTray; where ours says
      // otherwise (changed since), the window gets its close.
      {"close click, CloseToTray", closeToTray, kCloseLeft, "tray"},
      {"close click, CloseToTray, destination hide",
       [](AppSettings& s) {
         s.CloseToTray = true;
         s.RClickMinDest = TrayingDestination::Hide;
       },
       kCloseLeft, "hide"},
      {"close click without CloseToTray", none, kCloseLeft, "close"},
      {"close click, UseWrenfold off",
       [](AppSettings& s) {
         s.UseWrenfold = false;
         s.CloseToTray = true;
       },
       kCloseLeft, "close"},
      {"unknown code", none, 0xD005, "nothing"},
      {"code beyond 32 bits", none, (std::intptr_t{1} << 40) | kTray, "nothing"},
  };
  for (const auto& c : cases) {
    trayer.RestoreAll();
    AppSettingsList empty;
    trayer.SetSpecialSettings(std::move(empty));
    if (c.settings) GiveSettings(c.settings);
    auto result = Dispatch(c.code);
    if (result.rfind("minimize", 0) == 0) result = "minimize";
    if (result.rfind("close", 0) == 0) result = "close";
    EXPECT_EQ(result, c.expected) << c.what;
  }
}

TEST_F(HookDispatchTest, AHeldWindowIsOnlyHiddenAgain) {
  ASSERT_EQ(Dispatch(kTray), "tray");
  desktop[window].visible = true;
  for (const auto code : {kHide, kTray, kClose, kMinimize, kCloseLeft, kTrayAlt}) {
    desktop[window].visible = true;
    EXPECT_EQ(Dispatch(code), "tray") << code;
    EXPECT_EQ(desktop.calls, std::vector<std::string>{"hide " + Hex(window)}) << code;
    EXPECT_EQ(waysBack.icons.size(), 1u) << code;
  }
}

TEST_F(HookDispatchTest, OurOwnWindowsAreNeverPutAway) {
  desktop[window].processId = desktop.ownProcessId;
  for (const auto code : {kHide, kTray, kClose, kTrayAlt}) EXPECT_EQ(Dispatch(code), "nothing") << code;
  EXPECT_EQ(Dispatch(kMinimize), "minimize " + Hex(window));
  trayer.DefaultSettings().CloseToTray = true;
  EXPECT_EQ(Dispatch(kCloseLeft), "close " + Hex(window));
}

TEST_F(HookDispatchTest, AnotherCopyOfTheProgramIsAnotherProgram) {
  desktop[window].exePath = system.exePath;  // the same executable, run by another process
  EXPECT_EQ(Dispatch(kTray), "tray");
}

TEST_F(HookDispatchTest, AWindowWithoutKnownExecutableTakesTheDefaults) {
  desktop[window].exePath = "";
  trayer.DefaultSettings().HideByRC = false;
  EXPECT_EQ(Dispatch(kClose), "nothing");
  trayer.DefaultSettings().HideByRC = true;
  EXPECT_EQ(Dispatch(kClose), "hide");
}

TEST_F(HookDispatchTest, OtherMessagesPassUntouched) {
  EXPECT_FALSE(program.HandleHookMessage(program.State().HooksMessage + 1, window.value, kTray));
  EXPECT_FALSE(trayer.HoldsWindow(window));
}

TEST_F(HookDispatchTest, TheMenuDropsStaleEntriesBeforeItOpens) {
  ASSERT_EQ(Dispatch(kHide), "hide");
  desktop.Close(window);
  tray.PrepareMenuItems();
  EXPECT_TRUE(waysBack.entries.empty());
  EXPECT_EQ(trayer.ContainerCount(), 0);
}

TEST_F(HookDispatchTest, ExitBringsEveryHeldWindowBackWithoutAnimation) {
  trayer.DefaultSettings().SkipAnimation = false;
  const auto taskBar = desktop.Add({.className = "Shell_TrayWnd"});
  desktop.Add({.className = "TrayNotifyWnd", .style = style::Child | style::Visible, .owner = taskBar});
  const auto second = desktop.Add({.title = u"Second", .exePath = "C:\\b.exe"});
  Dispatch(kTray);
  EXPECT_TRUE(program.HandleHookMessage(program.State().HooksMessage, second.value, kHide));
  desktop.calls.clear();
  tray.Exit();
  program.TearDown();
  EXPECT_TRUE(desktop.IsVisible(window) && desktop.IsVisible(second));
  EXPECT_TRUE(waysBack.icons.empty() && waysBack.entries.empty());
  for (const auto& call : desktop.calls) EXPECT_EQ(call.rfind("animate", 0), std::string::npos) << call;
}

}  // namespace
}  // namespace wrenfold
