#include "trayer/Placement.h"

#include <algorithm>

namespace wrenfold {
namespace {

[[nodiscard]] bool Shows(const IDesktop& desktop, const Rect& place) {
  return desktop.MonitorOf(place, OffScreen::NoMonitor).has_value();
}

// Where a place that no monitor shows is brought: the work area of the monitor nearest to it.
[[nodiscard]] Rect NearestWorkArea(const IDesktop& desktop, const Rect& place) {
  const auto monitor = desktop.MonitorOf(place, OffScreen::NearestMonitor);
  return monitor ? monitor->work : place;  // no monitor at all: nothing better to go by
}

}  // namespace

Rect FitInto(const Rect& place, const Rect& work) {
  const int width = std::max(0, std::min(place.Width(), work.Width()));
  const int height = std::max(0, std::min(place.Height(), work.Height()));
  const int left = std::clamp(place.left, work.left, std::max(work.left, work.right - width));
  const int top = std::clamp(place.top, work.top, std::max(work.top, work.bottom - height));
  return {left, top, left + width, top + height};
}

Rect NormalPlaceOnScreen(const IDesktop& desktop, WindowId window, const WindowPlacement& placement) {
  if (desktop.ExStyle(window) & style::ToolWindow) return placement.normal;
  // The primary monitor is the one at the origin.
  const auto primary = desktop.MonitorOf({0, 0, 1, 1}, OffScreen::NearestMonitor);
  if (!primary) return placement.normal;
  const int dx = primary->work.left;
  const int dy = primary->work.top;
  const Rect& normal = placement.normal;
  return {normal.left + dx, normal.top + dy, normal.right + dx, normal.bottom + dy};
}

void ShowAsPutAway(IDesktop& desktop, WindowId window, Activation activation) {
  const bool activate = activation == Activation::Activate;
  const ShowCommand asItIs = activate ? ShowCommand::Show : ShowCommand::ShowNoActivate;
  const auto placement = desktop.PlacementOf(window);
  if (!placement) {
    desktop.Show(window, asItIs);
    return;
  }
  switch (placement->state) {
    case WindowState::Normal: {
      // Shown first, and only then asked where it is: the show is on its way at once, and a window
      // that shows where no monitor shows it is not seen before the move that follows it lands.
      desktop.Show(window, asItIs);
      // Its own rectangle, not its normal place: a window snapped to a side of its monitor keeps
      // the place it had before as its normal place.
      const Rect place = desktop.WindowRect(window);
      if (!Shows(desktop, place)) desktop.MoveTo(window, FitInto(place, NearestWorkArea(desktop, place)));
      return;
    }
    case WindowState::Maximized: {
      // A maximized window covers the work area of a monitor; its normal place, where it goes when
      // it is no longer maximized, is the one rectangle of its own, and it says on which monitor it
      // belongs. Both must show somewhere; then it is left as it is, restore place and all.
      // Shown first, as a normal window is; one off every monitor is not seen before it is put
      // right below.
      desktop.Show(window, asItIs);
      const Rect normal = NormalPlaceOnScreen(desktop, window, *placement);
      const auto showing = desktop.MonitorOf(desktop.WindowRect(window), OffScreen::NoMonitor);
      if (showing && Shows(desktop, normal)) return;
      // Otherwise its normal place is brought into the work area of the monitor it is maximized
      // on, when one still shows it, else of the monitor nearest to its normal place, and it is
      // maximized again from there. Only a window in its normal state takes a move as its normal
      // place, and a maximize asked of a maximized window may leave it where it is (this Wine
      // does): it is restored first, where it is off every monitor, or soon maximized again.
      const Rect work = showing ? showing->work : NearestWorkArea(desktop, normal);
      desktop.Show(window, ShowCommand::RestoreNoActivate);
      desktop.MoveTo(window, FitInto(normal, work));
      desktop.Show(window, ShowCommand::ShowMaximized);
      return;
    }
    case WindowState::Minimized: {
      // Restored as the user would restore it. There is no maximize without activation: a window
      // left in the back that restores to maximized is activated on the way, and the window
      // brought back after it takes the front.
      const bool maximize = placement->restoresMaximized;
      const Rect normal = NormalPlaceOnScreen(desktop, window, *placement);
      // A minimized window's own rectangle given as its normal place says nothing of where it goes
      // (this Wine gives that, and no flags, for another process's window): the system restores it
      // where it keeps it.
      const bool placeUnknown = placement->normal == desktop.WindowRect(window);
      if (placeUnknown || Shows(desktop, normal)) {
        const ShowCommand restore = maximize   ? ShowCommand::ShowMaximized
                                    : activate ? ShowCommand::ShowNormal
                                               : ShowCommand::RestoreNoActivate;
        desktop.Show(window, restore);
        return;
      }
      // Restored to its normal state first, off every monitor, then moved: a minimized window
      // only moves its icon. Whether a restore that does not activate honours the restore-to-
      // maximized flag is not written down (this Wine drops the flag); from maximized, a second
      // restore reaches the normal state, and one already there it leaves as it is.
      desktop.Show(window, ShowCommand::RestoreNoActivate);
      if (maximize) desktop.Show(window, ShowCommand::RestoreNoActivate);
      desktop.MoveTo(window, FitInto(normal, NearestWorkArea(desktop, normal)));
      desktop.Show(window, maximize ? ShowCommand::ShowMaximized : asItIs);
      return;
    }
  }
}

}  // namespace wrenfold
