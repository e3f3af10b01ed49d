// On Windows our shows and hides reach another program's window posted, and its thread answers
// sent messages (our receipts) before posted ones, also while it waits in a call of its own; under
// Wine both travel sent, in the order made. And every call to the shell waits, while what other
// programs send us is handled. Whatever the order and whatever is sent meanwhile, every window
// ends held with a way back, or visible.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "support/OptionsRig.h"

namespace wrenfold {
namespace {

using fake::FakeDesktop;
using fake::OptionsRig;

struct Rig : OptionsRig {
  // Held with an icon or entry that brings it back (itself, or the window it was hidden with).
  [[nodiscard]] bool HeldWithAWayBack(WindowId window) const {
    for (int i = 0; i < trayer.ContainerCount(); ++i) {
      const auto* container = trayer.ContainerAt(i);
      if (!container->Held || (container->Window != window && container->Owner != window)) continue;
      if (container->WindowIcon || container->MenuEntry) return true;
    }
    return false;
  }

  // A message another program sends us while we wait on the shell, handled as the program's window
  // handles it: an icon's click and a new notification area wait until the operation on the held
  // windows is over, a command is answered "ask again" (and its sender asks again), the session end
  // never waits.
  enum class Sent { Nothing, IconClick, EntryClick, RestoreAllCommand, TrayCommand, NewNotificationArea, SessionEnd };
  void Send(Sent sent) {
    const auto whenTaken = [this](std::function<void()> event) {
      if (tray.TakesSentEvents()) {
        event();
      } else {
        later.push_back(std::move(event));
      }
    };
    const auto command = [this](const Command& c) {
      const auto ask = [this, data = EncodeCommand(c)] { return program.HandleCommand(data.data(), data.size()); };
      if (ask() == kAnswerAskAgain) later.push_back([ask] { (void)ask(); });
    };
    switch (sent) {
      case Sent::Nothing: break;
      case Sent::IconClick:
        whenTaken([this] {
          if (!waysBack.icons.empty()) waysBack.Click(0, MouseButton::Left);
        });
        break;
      case Sent::EntryClick:
        whenTaken([this] {
          if (!waysBack.entries.empty()) waysBack.ChooseEntry(0);
        });
        break;
      case Sent::RestoreAllCommand: command({Verb::RestoreAll, {}}); break;
      case Sent::TrayCommand: command({Verb::Tray, {PatternKind::Title, u"*", 0}}); break;
      case Sent::NewNotificationArea: whenTaken([this] { program.NotificationAreaMade(); }); break;
      case Sent::SessionEnd:
        (void)program.QueryEndSession();
        program.EndSession(true);
        sessionEnded = true;
        break;
    }
  }

  // Sends `sent` during each of the next `times` calls to the shell.
  void SendDuringShellCalls(Sent sent, int times) {
    if (sent == Sent::Nothing || times <= 0) return;
    waysBack.whileTheShellAnswers = [this, sent, times] {
      SendDuringShellCalls(sent, times - 1);  // armed again first: the message may call the shell
      Send(sent);
    };
  }

  std::vector<std::function<void()>> later;
  bool sessionEnded = false;
};

const char* Name(Rig::Sent sent) {
  static const char* const names[] = {"nothing",  "an icon's click",      "an entry's click", "/restoreall",
                                      "/tray *",  "a new notification area", "the session end"};
  return names[static_cast<int>(sent)];
}

TEST(MessageOrder, EveryWindowEndsHeldWithAWayBackOrVisibleWhateverTheOrderAndWhateverIsSentMeanwhile) {
  struct Operation {
    const char* what;
    std::function<void(Rig&)> run;
  };
  const Operation operations[] = {
      {"the watch lets windows back",
       [](Rig& t) {
         t.trayer.DefaultSettings().ShowOnFocusSteal = true;
         t.program.TimerTicked(TimerId::Watch);
       }},
      {"the watch hides windows again",
       [](Rig& t) {
         t.trayer.DefaultSettings().ShowOnFocusSteal = false;
         t.program.TimerTicked(TimerId::Watch);
       }},
      {"the tray menu opens", [](Rig& t) { t.tray.PrepareMenuItems(); }},
      {"the pointer over each icon",
       [](Rig& t) {
         for (std::size_t i = t.waysBack.icons.size(); i-- > 0;) {
           if (i < t.waysBack.icons.size()) t.waysBack.MouseMove(i);
         }
       }},
      {"the held windows' list, one chosen",
       [](Rig& t) {
         t.trayHost.shortcuts.choose = {HeldListChoice::Kind::Entry, 0};
         t.program.ShortcutPressed(ShortcutId::HeldList);
       }},
      {"bring back the last", [](Rig& t) { t.program.ShortcutPressed(ShortcutId::BringBack); }},
      {"a click on an icon",
       [](Rig& t) {
         if (!t.waysBack.icons.empty()) t.waysBack.Click(0, MouseButton::Left);
       }},
      {"/restore Two", [](Rig& t) { (void)t.program.RunCommand({Verb::Restore, {PatternKind::Title, u"Two", 0}}); }},
      {"Restore all", [](Rig& t) { t.tray.RestoreAll(); }},
      {"Minimize all windows to tray", [](Rig& t) { t.tray.MinimizeAll(); }},
      {"a new notification area", [](Rig& t) { t.program.NotificationAreaMade(); }},
      {"the refused icons asked for again",
       [](Rig& t) {
         t.waysBack.refuseIcons = true;
         t.program.NotificationAreaMade();
         t.waysBack.refuseIcons = false;
         t.program.TimerTicked(TimerId::Watch);
       }},
      {"Exit", [](Rig& t) { t.program.TearDown(); }},
  };
  const Rig::Sent sents[] = {Rig::Sent::Nothing,           Rig::Sent::IconClick,   Rig::Sent::EntryClick,
                             Rig::Sent::RestoreAllCommand, Rig::Sent::TrayCommand, Rig::Sent::NewNotificationArea,
                             Rig::Sent::SessionEnd};
  for (const auto order : {FakeDesktop::Order::Wine, FakeDesktop::Order::Windows}) {
    for (const bool hung : {false, true}) {
      for (const auto& operation : operations) {
        for (const auto sent : sents) {
          const std::string where = std::string(order == FakeDesktop::Order::Windows ? "Windows" : "Wine") +
                                    (hung ? ", hung: " : ", in a call: ") + operation.what + ", sent " + Name(sent);
          SCOPED_TRACE(where);
          Rig t;
          ASSERT_TRUE(t.program.StartUp());
          t.trayer.DefaultSettings().SkipAnimation = true;
          t.desktop.order = order;
          const auto main = t.desktop.Add({.title = u"Main"});
          const auto find = t.desktop.Add({.title = u"Find", .owner = main});
          const auto two = t.desktop.Add({.title = u"Two"});
          const auto three = t.desktop.Add({.title = u"Three"});
          const auto four = t.desktop.Add({.title = u"Four"});  // left on the screen, for the bulk commands
          const std::vector<WindowId> windows = {main, find, two, three, four};
          for (const auto window : windows) {
            if (hung) {
              t.desktop.Hang(window);
            } else {
              t.desktop.WaitInACall(window);
            }
          }
          ASSERT_EQ(t.trayer.TrayWindow(find, TrayingDestination::Tray), find);
          ASSERT_EQ(t.trayer.TrayWindow(two, TrayingDestination::Hide), two);
          ASSERT_EQ(t.trayer.TrayWindow(three, TrayingDestination::Tray), three);

          // Four times: a few answers while the windows still show must not make their hides landed.
          t.SendDuringShellCalls(sent, 3);
          for (int round = 0; round < 4 && !t.sessionEnded; ++round) operation.run(t);
          t.waysBack.whileTheShellAnswers = nullptr;
          for (std::size_t i = 0; i < t.later.size(); ++i) t.later[i]();  // may add to the list

          // The programs get to their queues at last; the watch goes on looking.
          t.desktop.PumpAll();
          for (int pass = 0; pass < 3 && !t.sessionEnded; ++pass) {
            t.program.TimerTicked(TimerId::Watch);
            t.desktop.PumpAll();
          }
          for (const auto window : windows) {
            EXPECT_TRUE(t.desktop.IsVisible(window) || t.HeldWithAWayBack(window)) << "lost: " << fake::Hex(window);
            if (t.sessionEnded) {
              EXPECT_TRUE(t.desktop.IsVisible(window)) << fake::Hex(window);
            }
          }
          // Every icon and entry is a held window's way back: none is left over.
          int ways = 0;
          for (int i = 0; i < t.trayer.ContainerCount(); ++i) {
            const auto* container = t.trayer.ContainerAt(i);
            ways += (container->WindowIcon ? 1 : 0) + (container->MenuEntry ? 1 : 0);
          }
          EXPECT_EQ(static_cast<std::size_t>(ways), t.waysBack.icons.size() + t.waysBack.entries.size());
        }
      }
    }
  }
}

}  // namespace
}  // namespace wrenfold
