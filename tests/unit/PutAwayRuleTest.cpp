// Which windows may be put away, for each of those that ask: every kind of window against every
// asker's rule.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "support/FakeDesktop.h"
#include "support/FakeText.h"
#include "trayer/Trayer.h"

namespace wrenfold {
namespace {

using fake::FakeWindow;
using V = PutAwayVerdict;

constexpr std::array kAskers = {PutAwayAsker::CaptionClick, PutAwayAsker::Shortcut, PutAwayAsker::CommandLine,
                                PutAwayAsker::BulkCommand, PutAwayAsker::Rule};
constexpr const char* kAskerNames[] = {"click", "shortcut", "command line", "bulk command", "rule"};
constexpr const char* kExplorer = "C:\\Windows\\explorer.exe";
constexpr std::uint32_t kShell = 4;

struct Rig {
  Rig() {
    trayer.DefaultSettings().SkipAnimation = true;
    AppSettingsList list;
    auto& player = list.Add("player.exe");
    player.PutAwayOnOpen = true;
    player.WindowClass = u"PlayerFrame";
    auto& quiet = list.Add("quiet.exe");
    quiet.PutAwayOnOpen = true;
    quiet.UseWrenfold = false;
    list.Add("explorer.exe").PutAwayOnOpen = true;
    trayer.SetSpecialSettings(std::move(list));
    // The shell's task bar, as on Windows without a title: it tells which process is the shell.
    desktop.Add({.className = "Shell_TrayWnd", .exePath = kExplorer, .processId = kShell});
  }
  // A window the rule of its application takes as it stands, changed by `change`.
  WindowId Add(const std::function<void(FakeWindow&)>& change = nullptr) {
    FakeWindow window{.className = "PlayerFrame", .title = u"Player", .style = style::Visible | style::Caption,
                      .exePath = "C:\\p\\player.exe"};
    if (change) change(window);
    return desktop.Add(window);
  }

  fake::FakeDesktop desktop;
  fake::FakeWaysBack ways;
  fake::FakeTextServices text;
  HeldWindows trayer{text, desktop, ways};
};

TEST(PutAwayRule, EachAskerKeepsItsOwnRule) {
  struct Case {
    const char* what;
    std::function<WindowId(Rig&)> window;
    std::array<V, kAskers.size()> expected;  // click, shortcut, command line, bulk command, rule
  };
  constexpr V ok = V::Allowed;
  const Case cases[] = {
      {"a main window its rule takes", [](Rig& t) { return t.Add(); }, {ok, ok, ok, ok, ok}},
      // The click's window was there when it was clicked: the put-away finds it gone.
      {"gone", [](Rig&) { return WindowId{0x999}; }, {ok, V::NotAWindow, V::Hidden, V::Hidden, V::NotAWindow}},
      {"hidden", [](Rig& t) { return t.Add([](FakeWindow& w) { w.visible = false; }); },
       {ok, V::Hidden, V::Hidden, V::Hidden, V::Hidden}},
      {"blanks and control characters for a title",
       [](Rig& t) { return t.Add([](FakeWindow& w) { w.title = u" \t\u0001 "; }); },
       {ok, V::BlankTitle, V::BlankTitle, V::BlankTitle, V::BlankTitle}},
      // The command line and the bulk commands go through top-level windows only, and the
      // put-away refuses a child all the same.
      {"a child", [](Rig& t) { return t.Add([](FakeWindow& w) { w.style |= style::Child; }); },
       {ok, V::ChildWindow, ok, ok, V::ChildWindow}},
      {"no title bar", [](Rig& t) { return t.Add([](FakeWindow& w) { w.style = style::Visible; }); },
       {ok, ok, ok, ok, V::NoTitleBar}},
      {"a tool window", [](Rig& t) { return t.Add([](FakeWindow& w) { w.exStyle = style::ToolWindow; }); },
       {ok, V::ToolWindow, V::ToolWindow, ok, V::ToolWindow}},
      {"a dialog",
       [](Rig& t) {
         const auto main = t.Add();
         return t.Add([&](FakeWindow& w) { w.owner = main; });
       },
       {ok, ok, ok, ok, V::Owned}},
      {"ours", [](Rig& t) { return t.Add([&](FakeWindow& w) { w.processId = t.desktop.ownProcessId; }); },
       {V::Ours, V::Ours, V::Ours, V::Ours, V::Ours}},
      {"of a program left alone", [](Rig& t) { return t.Add([](FakeWindow& w) { w.exePath = "D:\\q\\QUIET.exe"; }); },
       {V::LeftAlone, V::LeftAlone, V::LeftAlone, V::LeftAlone, V::LeftAlone}},
      {"of a program without a record", [](Rig& t) { return t.Add([](FakeWindow& w) { w.exePath = "C:\\e\\e.exe"; }); },
       {ok, ok, ok, ok, V::NoRule}},
      {"another class of the rule's program",
       [](Rig& t) { return t.Add([](FakeWindow& w) { w.className = "PlayerPopup"; }); },
       {ok, ok, ok, ok, V::OtherWindows}},
      {"explorer's desktop",
       [](Rig& t) {
         return t.Add([](FakeWindow& w) {
           w = {.className = "Progman", .title = u"Program Manager", .style = w.style, .exePath = kExplorer,
                .processId = kShell};
         });
       },
       {ok, V::DesktopOrTaskBar, V::ShellWindow, V::ShellWindow, V::ShellWindow}},
      // Only the shortcut tells the shell's windows by class, in whatever language their titles are.
      {"a second monitor's task bar",
       [](Rig& t) {
         return t.Add([](FakeWindow& w) {
           w = {.className = "Shell_SecondaryTrayWnd", .title = u"Taskleiste", .style = w.style, .exePath = kExplorer,
                .processId = kShell};
         });
       },
       {ok, V::DesktopOrTaskBar, ok, ok, ok}},
      {"another program's window of a shell's class",
       [](Rig& t) { return t.Add([](FakeWindow& w) { w.className = "WorkerW"; }); }, {ok, ok, ok, ok, V::OtherWindows}},
      {"a window titled Start", [](Rig& t) { return t.Add([](FakeWindow& w) { w.title = u"Start"; }); },
       {ok, ok, V::ShellWindow, V::ShellWindow, V::ShellWindow}},
      {"kept out of sight by the system", [](Rig& t) { return t.Add([](FakeWindow& w) { w.cloaked = true; }); },
       {ok, V::Cloaked, ok, ok, ok}},
      // Its clicks never reach the hooks; everyone else leaves it alone.
      {"of a program run as administrator",
       [](Rig& t) {
         t.desktop.processesAboveUs.insert(40);
         return t.Add([](FakeWindow& w) { w.processId = 40; });
       },
       {ok, V::AboveUs, V::AboveUs, V::AboveUs, V::AboveUs}},
      {"of a program left alone that runs as administrator",
       [](Rig& t) {
         t.desktop.processesAboveUs.insert(40);
         return t.Add([](FakeWindow& w) {
           w.processId = 40;
           w.exePath = "D:\\q\\quiet.exe";
         });
       },
       {V::LeftAlone, V::LeftAlone, V::LeftAlone, V::LeftAlone, V::LeftAlone}},
      {"held, and shown again by its program",
       [](Rig& t) {
         const auto window = t.Add();
         EXPECT_EQ(t.trayer.TrayWindow(window, TrayingDestination::Tray), window);
         t.desktop[window].visible = true;
         return window;
       },
       {V::Held, V::Held, V::Held, V::Held, V::Held}},
      {"the owner of a held window, our hide on its way to it",
       [](Rig& t) {
         const auto main = t.Add();
         const auto dialog = t.Add([&](FakeWindow& w) { w.owner = main; });
         t.desktop.Hang(main);
         EXPECT_EQ(t.trayer.TrayWindow(dialog, TrayingDestination::Tray), dialog);
         return main;
       },
       {ok, ok, V::OwnerOfHeld, V::OwnerOfHeld, ok}},
      {"put away by its rule, then brought back by the user",
       [](Rig& t) {
         const auto window = t.Add();
         EXPECT_EQ(t.trayer.TrayWindow(window, TrayingDestination::Tray, "C:\\p\\player.exe", HeldWindows::Why::Rule),
                   window);
         t.trayer.BringBackForUser(*t.trayer.ContainerAt(0));
         return window;
       },
       {ok, ok, ok, ok, V::BroughtBackByUser}},
  };
  for (const auto& c : cases) {
    Rig t;
    const WindowId window = c.window(t);
    for (std::size_t i = 0; i < kAskers.size(); ++i) {
      PutAwayFacts facts;
      const V verdict = t.trayer.MayPutAway(window, kAskers[i], &facts);
      EXPECT_EQ(VerdictName(verdict), VerdictName(c.expected[i])) << c.what << ", asked by the " << kAskerNames[i];
      if (verdict != V::Allowed) continue;
      // What the put-away goes on with: the window's executable and the settings that apply to it.
      EXPECT_EQ(facts.exePath, t.desktop.IsWindow(window) ? t.desktop[window].exePath : "") << c.what;
      EXPECT_EQ(facts.settings, &t.trayer.SettingsOfWindow(window, facts.exePath)) << c.what;
    }
  }
}

}  // namespace
}  // namespace wrenfold
