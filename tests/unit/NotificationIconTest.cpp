// Our icons in a notification area that binds GUIDs to the executable's path, as Windows 11's
// does: an icon by GUID where the shell takes it, else by number; stale and half-added icons; the
// held windows' icons through the trayer, the same program's n-th icon the same icon every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/FakeDesktop.h"
#include "support/FakeNotificationArea.h"
#include "support/FakeText.h"
#include "support/TraceLines.h"
#include "trayer/IconIdentities.h"
#include "trayer/NotificationIcon.h"
#include "trayer/Trayer.h"

namespace wrenfold {
namespace {

using fake::FakeNotificationArea;

constexpr Guid kGuid = *ParseGuid("0f7c2a51-4d7e-4c3b-9a55-3e1d2c4b5a69");
const IconAddress kIdentity{7, kGuid};
const IconAddress kByNumber{7, std::nullopt};

std::string Add(const IconAddress& a) { return FakeNotificationArea::Describe("add", a); }
std::string Modify(const IconAddress& a) { return FakeNotificationArea::Describe("modify", a); }
std::string Delete(const IconAddress& a) { return FakeNotificationArea::Describe("delete", a); }
std::string Balloon(const IconAddress& a) { return FakeNotificationArea::Describe("balloon", a); }

// One run of ours: its own view of the shell's notification area, which outlives it.
struct OurRun {
  explicit OurRun(FakeNotificationArea& shell) : area(std::make_shared<SharedNotificationArea>(shell.Lend())) {}
  std::shared_ptr<SharedNotificationArea> area;
};

TEST(NotificationIcon, ByGuidWhereTheShellTakesItElseByNumberAndAlwaysAsAdded) {
  struct Case {
    const char* what;
    std::function<void(FakeNotificationArea&)> before;
    std::vector<std::string> addRequests;  // from the first request of the add on
    IconAddress address;                   // as the shell knows the icon afterwards
    int fallbackLines;                     // trace lines saying the GUID was refused
  };
  const Case cases[] = {
      {"a GUID of ours", nullptr, {Delete(kIdentity), Add(kIdentity)}, kIdentity, 0},
      // The GUID is bound to where an earlier version ran from.
      {"a GUID bound to another path",
       [](FakeNotificationArea& shell) { shell.bindings[kGuid] = "C:\\Apps\\Wrenfold 0.9\\wrenfold.exe"; },
       {Delete(kIdentity), Add(kIdentity), Modify(kIdentity), Delete(kIdentity), Add(kByNumber)}, kByNumber, 1},
      // An earlier run was killed with its icon in: it goes first, and ours comes by the GUID.
      {"an icon left behind by an earlier run",
       [](FakeNotificationArea& shell) {
         shell.bindings[kGuid] = shell.caller;
         shell.icons.push_back({kIdentity, u"earlier run", {}});
       },
       {Delete(kIdentity), Add(kIdentity)}, kIdentity, 0},
      // The shell added it, and answered too late: the modify finds it.
      {"an add that timed out", [](FakeNotificationArea& shell) { shell.timeOuts = 2; },
       {Delete(kIdentity), Add(kIdentity), Modify(kIdentity)}, kIdentity, 0},
      // Both timed out: whatever was added goes, and the number is taken at once.
      {"an add and its modify that timed out", [](FakeNotificationArea& shell) { shell.timeOuts = 3; },
       {Delete(kIdentity), Add(kIdentity), Modify(kIdentity), Delete(kIdentity), Add(kByNumber)}, kByNumber, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake::TraceLines trace;
    FakeNotificationArea shell;
    if (c.before) c.before(shell);
    OurRun run(shell);
    auto icon = std::make_unique<NotificationIcon>(run.area, kIdentity);
    ASSERT_TRUE(icon->Show({0, u"Wrenfold"}));
    EXPECT_EQ(shell.requests, c.addRequests);
    EXPECT_EQ(icon->Address(), c.address);
    ASSERT_EQ(shell.icons.size(), 1u) << "one icon, none half-added or left behind";
    EXPECT_EQ(shell.icons[0].address, c.address);
    EXPECT_EQ(shell.icons[0].tooltip, u"Wrenfold");
    EXPECT_EQ(trace.Count("tray icon id=7 guid=" + kGuid.Text() + " refused"), c.fallbackLines);

    // Every later request addresses it as it was added.
    shell.requests.clear();
    EXPECT_TRUE(icon->Show({0, u"Wrenfold 2"}));
    EXPECT_TRUE(icon->ShowBalloon(u"Title", u"Text"));
    icon.reset();
    EXPECT_EQ(shell.requests, (std::vector<std::string>{Modify(c.address), Balloon(c.address), Delete(c.address)}));
    EXPECT_TRUE(shell.icons.empty());
  }
}

TEST(NotificationIcon, AGuidRefusedWhileTheShellTakesNumbersIsNotAskedForAgainInTheRun) {
  FakeNotificationArea shell;
  shell.bindings[kGuid] = "D:\\Portable\\wrenfold.exe";
  OurRun run(shell);
  NotificationIcon first(run.area, kIdentity);
  ASSERT_TRUE(first.Show({0, u"first"}));
  first.Remove();

  // Another icon of that GUID, and the same icon in a new notification area.
  shell.requests.clear();
  NotificationIcon again(run.area, {8, kGuid});
  ASSERT_TRUE(again.Show({0, u"again"}));
  shell.icons.clear();
  again.Restore();
  EXPECT_TRUE(again.Shown());
  EXPECT_EQ(shell.requests, (std::vector<std::string>{Add({8, std::nullopt}), Add({8, std::nullopt})}));
}

TEST(NotificationIcon, AShellThatRefusesEverythingIsAskedForTheGuidAgainLater) {
  FakeNotificationArea shell;
  shell.refusesAll = true;
  OurRun run(shell);
  NotificationIcon icon(run.area, kIdentity);
  EXPECT_FALSE(icon.Show({0, u"tip"}));
  EXPECT_TRUE(shell.icons.empty());

  // Not the path: once the shell takes icons, the GUID is asked for first, with no stale icon to
  // clear again.
  shell.refusesAll = false;
  shell.requests.clear();
  icon.RetryIfRefused();
  EXPECT_TRUE(icon.Shown());
  EXPECT_EQ(shell.requests, (std::vector<std::string>{Add(kIdentity)}));
  EXPECT_EQ(icon.Address(), kIdentity);
}

TEST(NotificationIcon, AnIconThatGoesWhileTheShellAddsItLeavesNothingBehind) {
  for (const bool bound : {false, true}) {
    SCOPED_TRACE(bound ? "GUID bound elsewhere" : "GUID of ours");
    FakeNotificationArea shell;
    if (bound) shell.bindings[kGuid] = "D:\\Elsewhere\\wrenfold.exe";
    OurRun run(shell);
    auto icon = std::make_unique<NotificationIcon>(run.area, kIdentity);
    ASSERT_TRUE(icon->Show({0, u"tip"}));
    shell.icons.clear();  // a new notification area
    // A click on another icon, sent to us while we wait, brings its window back and takes this
    // icon with it.
    shell.whileTheShellAnswers = [&] { icon.reset(); };
    NotificationIcon* const port = icon.get();
    port->Restore();
    EXPECT_EQ(icon, nullptr);
    EXPECT_TRUE(shell.icons.empty());
  }
}

TEST(NotificationIcon, WineKnowsIconsByNumberAndIgnoresTheirGuids) {
  FakeNotificationArea shell;
  shell.ignoresGuids = true;
  shell.bindings[kGuid] = "D:\\Elsewhere\\wrenfold.exe";  // nothing to Wine
  OurRun run(shell);
  auto icon = std::make_unique<NotificationIcon>(run.area, kIdentity);
  ASSERT_TRUE(icon->Show({0, u"tip"}));
  EXPECT_EQ(icon->Address(), kIdentity);
  EXPECT_NE(shell.Find(kByNumber), nullptr);
  icon.reset();
  EXPECT_TRUE(shell.icons.empty());
}

// The trayer gives each held window's icon its identity; the icons are the program's own, in a
// notification area that binds GUIDs to paths.
class HeldIconsTest : public ::testing::Test {
 protected:
  HeldIconsTest() {
    trayer.DefaultSettings().SkipAnimation = true;
    ways.area = run.area;
  }
  WindowId Window(std::string exe = kNotepad) { return desktop.Add({.title = u"Untitled", .exePath = std::move(exe)}); }
  void PutAway(WindowId window) { ASSERT_EQ(trayer.TrayWindow(window, TrayingDestination::Tray), window); }
  void BringBack(WindowId window) { ASSERT_EQ(trayer.RestoreWindow(window), window); }
  // The identity the trayer gave the icon of a held window.
  IconAddress IdentityOf(WindowId window) const {
    return trayer.ContainerAt(trayer.IndexOfWindow(window))->WindowIcon->Identity.Identity();
  }
  Guid Nth(unsigned place, const std::string& exe = kNotepad) const { return HeldIconGuid(text, exe, place); }

  static inline const std::string kNotepad = "C:\\Windows\\notepad.exe";
  FakeNotificationArea shell;
  OurRun run{shell};
  fake::FakeDesktop desktop;
  fake::FakeWaysBack ways;
  fake::FakeTextServices text;
  HeldWindows trayer{text, desktop, ways};
};

TEST_F(HeldIconsTest, AProgramsNthHeldWindowIsTheSameIconEveryTime) {
  const auto first = Window();
  const auto second = Window();
  const auto editor = Window("C:\\Apps\\editor.exe");
  std::set<unsigned> numbers;
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE(cycle);
    // In another order each time: the place goes by what is held, not by which window it is.
    PutAway(cycle == 1 ? second : first);
    PutAway(editor);
    PutAway(cycle == 1 ? first : second);
    const WindowId firstHeld = cycle == 1 ? second : first;
    const WindowId secondHeld = cycle == 1 ? first : second;
    EXPECT_EQ(IdentityOf(firstHeld).guid, Nth(1));
    EXPECT_EQ(IdentityOf(secondHeld).guid, Nth(2));
    EXPECT_EQ(IdentityOf(editor).guid, Nth(1, "C:\\Apps\\editor.exe"));
    // The shell has each by its GUID, with numbers of their own.
    for (const WindowId w : {first, second, editor}) {
      const auto* icon = shell.Find(IdentityOf(w));
      ASSERT_NE(icon, nullptr);
      EXPECT_EQ(icon->address, IdentityOf(w));
      EXPECT_TRUE(numbers.insert(IdentityOf(w).number).second) << "a number given twice";
    }
    for (const WindowId w : {first, editor, second}) BringBack(w);
    EXPECT_TRUE(shell.icons.empty());
  }
}

TEST_F(HeldIconsTest, TheFirstToGoFreesThePlaceForTheNextWindowOfItsProgram) {
  const auto a = Window();
  const auto b = Window();
  const auto c = Window();
  PutAway(a);
  PutAway(b);
  BringBack(a);
  PutAway(c);
  EXPECT_EQ(IdentityOf(c).guid, Nth(1));
  EXPECT_EQ(IdentityOf(b).guid, Nth(2));
  EXPECT_NE(IdentityOf(b).number, IdentityOf(c).number);
  EXPECT_EQ(shell.icons.size(), 2u);
}

TEST_F(HeldIconsTest, AfterAnUpdateToAnotherFolderTheIconsFallBackToNumbersAndWork) {
  // The GUIDs were bound by the version before, run from a folder of its own.
  for (unsigned place : {1u, 2u}) shell.bindings[Nth(place)] = "C:\\Users\\ann\\AppData\\Wrenfold\\1.0\\wrenfold.exe";
  shell.caller = "C:\\Users\\ann\\AppData\\Wrenfold\\1.1\\wrenfold.exe";
  fake::TraceLines trace;
  const auto first = Window();
  const auto second = Window();
  const auto editor = Window("C:\\Apps\\editor.exe");
  for (const WindowId w : {first, second, editor}) PutAway(w);
  for (const WindowId w : {first, second}) {
    EXPECT_TRUE(trayer.ContainerAt(trayer.IndexOfWindow(w))->Held);
    EXPECT_NE(shell.Find({IdentityOf(w).number, std::nullopt}), nullptr);
    EXPECT_EQ(shell.Find(IdentityOf(w)), nullptr);
  }
  EXPECT_NE(shell.Find(IdentityOf(editor)), nullptr) << "a GUID never bound is bound to the new path";
  EXPECT_EQ(trace.Count("tray icon id="), 2);

  // The icon brings its window back, and goes as it came.
  ways.Click(0, MouseButton::Left);
  EXPECT_FALSE(trayer.HoldsWindow(first));
  BringBack(second);
  BringBack(editor);
  EXPECT_TRUE(shell.icons.empty());
}

TEST_F(HeldIconsTest, ANewRunFromTheSamePathTakesTheSameGuids) {
  const auto window = Window();
  PutAway(window);
  const Guid guid = *IdentityOf(window).guid;
  BringBack(window);

  // Wrenfold starts again: the system keeps the bindings, the shell has none of our icons.
  OurRun next(shell);
  fake::FakeWaysBack nextWays;
  nextWays.area = next.area;
  HeldWindows nextTrayer(text, desktop, nextWays);
  nextTrayer.DefaultSettings().SkipAnimation = true;
  ASSERT_EQ(nextTrayer.TrayWindow(window, TrayingDestination::Tray), window);
  EXPECT_EQ(nextWays.icons.at(0)->identity.guid, guid);
  ASSERT_EQ(shell.icons.size(), 1u);
  EXPECT_EQ(shell.icons[0].address.guid, guid);
}

}  // namespace
}  // namespace wrenfold
