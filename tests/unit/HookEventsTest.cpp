// The hooks library's decisions that need no system: what a press means, what it reports, and
// when the hook looks dropped.
#include <gtest/gtest.h>

#include <vector>

#include "shared/HookEvents.h"
#include "hooks/HookWatch.h"

namespace wrenfold::hooks {
namespace {

constexpr int kNowhere = 0, kClient = 1, kTopBorder = 12;  // HTNOWHERE, HTCLIENT, HTTOP

const char* Name(MouseButton button) { return button == MouseButton::Left ? "left" : "right"; }

TEST(PressClassification, ButtonModifiersAndPartOfTheFrame) {
  const Modifiers none, shift{true, false, false}, control{false, true, false}, alt{false, false, true};
  const Modifiers shiftControl{true, true, false};
  const struct {
    MouseButton button;
    Modifiers held;
    int hitCode;
    Gesture expected;
  } cases[] = {
      {MouseButton::Right, none, hit::MinButton, Gesture::MinimizeRightClick},
      {MouseButton::Right, control, hit::MinButton, Gesture::MinimizeRightClick},
      {MouseButton::Right, alt, hit::MinButton, Gesture::MinimizeRightClick},
      {MouseButton::Right, none, hit::Close, Gesture::CloseRightClick},
      {MouseButton::Right, control, hit::Close, Gesture::CloseRightClick},
      {MouseButton::Right, none, hit::MaxButton, Gesture::None},
      {MouseButton::Right, none, hit::Caption, Gesture::None},
      {MouseButton::Right, none, hit::SysMenu, Gesture::None},
      {MouseButton::Right, none, kClient, Gesture::None},
      {MouseButton::Left, none, hit::MinButton, Gesture::MinimizeLeftClick},
      {MouseButton::Left, shift, hit::MinButton, Gesture::None},
      {MouseButton::Left, control, hit::MinButton, Gesture::None},
      {MouseButton::Left, alt, hit::MinButton, Gesture::None},
      {MouseButton::Left, none, hit::Close, Gesture::CloseLeftClick},
      {MouseButton::Left, shift, hit::Close, Gesture::None},
      {MouseButton::Left, control, hit::Close, Gesture::None},
      {MouseButton::Left, alt, hit::Close, Gesture::None},
      {MouseButton::Left, none, hit::MaxButton, Gesture::None},
      {MouseButton::Left, none, hit::Caption, Gesture::None},
      {MouseButton::Left, shift, hit::Caption, Gesture::None},
      {MouseButton::Right, shift, hit::Caption, Gesture::CaptionShiftRightClick},
      {MouseButton::Right, shift, hit::SysMenu, Gesture::CaptionShiftRightClick},
      {MouseButton::Right, shift, hit::MinButton, Gesture::CaptionShiftRightClick},
      {MouseButton::Right, shift, hit::MaxButton, Gesture::CaptionShiftRightClick},
      {MouseButton::Right, shift, hit::Close, Gesture::CaptionShiftRightClick},
      {MouseButton::Right, shift, hit::Help, Gesture::CaptionShiftRightClick},
      {MouseButton::Right, shiftControl, hit::Close, Gesture::CaptionShiftRightClick},
      {MouseButton::Right, shift, kClient, Gesture::None},
      {MouseButton::Right, shift, kTopBorder, Gesture::None},
      {MouseButton::Right, shift, kNowhere, Gesture::None},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClassifyPress(c.button, c.held, c.hitCode), c.expected)
        << Name(c.button) << " shift=" << c.held.shift << " control=" << c.held.control << " alt=" << c.held.alt
        << " hit=" << c.hitCode;
  }
}

TEST(PressClassification, EventCodesOfTheGestures) {
  const struct {
    Gesture gesture;
    TrayingDestination destination;
    std::uint32_t code;
  } cases[] = {
      {Gesture::MinimizeRightClick, TrayingDestination::Hide, 0xD000},
      {Gesture::MinimizeRightClick, TrayingDestination::Tray, 0xD001},
      // Only a right click on Minimize asks for the application's destination.
      {Gesture::CloseRightClick, TrayingDestination::Hide, 0xD002},
      {Gesture::CloseRightClick, TrayingDestination::Tray, 0xD002},
      {Gesture::MinimizeLeftClick, TrayingDestination::Hide, 0xD003},
      {Gesture::MinimizeLeftClick, TrayingDestination::Tray, 0xD003},
      {Gesture::CloseLeftClick, TrayingDestination::Hide, 0xD004},
      {Gesture::CloseLeftClick, TrayingDestination::Tray, 0xD004},
      {Gesture::CaptionShiftRightClick, TrayingDestination::Hide, 0xD010},
      {Gesture::CaptionShiftRightClick, TrayingDestination::Tray, 0xD010},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<std::uint32_t>(EventFor(c.gesture, c.destination)), c.code)
        << "gesture " << static_cast<int>(c.gesture) << " destination " << static_cast<int>(c.destination);
  }
}

TEST(PressClassification, ALeftClickOnCloseIsOursOnlyWhereCloseGoesToTheTray) {
  const struct {
    bool useWrenfold, closeToTray, ours;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  for (const auto& c : cases) {
    AppSettings settings;
    settings.UseWrenfold = c.useWrenfold;
    settings.CloseToTray = c.closeToTray;
    EXPECT_EQ(ClickOnCloseIsOurs(settings), c.ours) << "use=" << c.useWrenfold << " closeToTray=" << c.closeToTray;
  }
}

// Each step: the hook's calls since the last check (points it saw), then a check with the
// session's last input and the pointer; what the check finds, and whether the watch goes on.
struct Step {
  std::vector<ScreenPoint> seen;
  std::uint32_t lastInput;
  ScreenPoint cursor;
  bool dropped;
  bool watching;
};

// The watch starts with a late call at `suspectedAt` (the session's last input then), the hook
// registered with the pointer at `registeredAt`.
void Follow(const char* what, ScreenPoint registeredAt, std::uint32_t suspectedAt, const std::vector<Step>& steps) {
  HookWatch watch;
  watch.Registered(registeredAt);
  EXPECT_FALSE(watch.Watching()) << what;
  watch.Suspect(suspectedAt);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    for (const auto& point : steps[i].seen) watch.Saw(point);
    const bool dropped = watch.Dropped(steps[i].lastInput, steps[i].cursor);
    EXPECT_EQ(dropped, steps[i].dropped) << what << ", check " << i;
    if (dropped) watch.Registered(steps[i].cursor);  // as the library does
    EXPECT_EQ(watch.Watching(), steps[i].watching) << what << ", check " << i;
  }
}

TEST(HookWatch, AfterALateCallOnlyPointerInputTheHookNeverSawCountsAndTheWatchEndsOnceItIsClear) {
  const ScreenPoint a{10, 10}, b{200, 150};
  // Nothing happens: the watch waits for input, either way.
  Follow("no input at all", a, 1000, {{{}, 1000, a, false, true}, {{}, 1000, a, false, true}});
  Follow("the pointer moved and the hook saw it: alive", a, 1000, {{{b}, 2000, b, false, false}});
  Follow("the pointer moved unseen: dropped", a, 1000, {{{}, 1000, a, false, true}, {{}, 2000, b, true, false}});
  Follow("keys only: input, but the pointer stayed", a, 1000,
         {{{}, 2000, a, false, true}, {{}, 3000, a, false, true}, {{b}, 4000, b, false, false}});
  // The system stamps the input after the hook saw it, so the stamp can change in the period after
  // the hook's call; the pointer is then where the hook saw it.
  Follow("an event seen just before the check, stamped after it", a, 1000,
         {{{b}, 1000, b, false, false}});
  Follow("an event stamped after the check that saw the hook", a, 1000,
         {{{}, 1000, a, false, true}, {{}, 1010, a, false, true}});
  // A tick count that wrapped around is still a change.
  Follow("across the tick count's wrap", a, 0xFFFFFF00u, {{{}, 0x00000100u, b, true, false}});
}

TEST(HookWatch, OnlyACallThatWaitedLongerThanTheSystemAllowsIsLate) {
  EXPECT_FALSE(HookWatch::Late(0));
  EXPECT_FALSE(HookWatch::Late(HookWatch::kLateMs));
  EXPECT_TRUE(HookWatch::Late(HookWatch::kLateMs + 1));
  EXPECT_TRUE(HookWatch::Late(5000));
  // A stamp from the future, or from another clock, is no wait.
  EXPECT_FALSE(HookWatch::Late(0xFFFFFFF0u));
}

}  // namespace
}  // namespace wrenfold::hooks
