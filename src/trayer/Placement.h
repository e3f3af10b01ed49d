#pragma once

#include "platform/Desktop.h"

namespace wrenfold {

// Whether a window shown again is activated, and so put in front.
enum class Activation { Activate, Leave };

// `place` moved into `work`: its size kept where it fits, cut to the work area where it does not.
[[nodiscard]] Rect FitInto(const Rect& place, const Rect& work);

// A window's normal place in screen coordinates. The system keeps it in workspace coordinates for
// every top-level window but a tool window: their origin is the top left of the primary monitor's
// work area, which a task bar at the top or the left of that monitor moves off the screen's origin.
[[nodiscard]] Rect NormalPlaceOnScreen(const IDesktop& desktop, WindowId window, const WindowPlacement& placement);

// Shows a window we hid in the state it went in, where a monitor shows it: maximized stays
// maximized and normal stays normal; a minimized one is restored to what it was before (maximized,
// when the system says it restores to maximized). One whose place no monitor shows any more (a
// monitor unplugged, the resolution lowered, or moved there by its program while hidden) comes
// back inside the work area of the nearest monitor; one that shows anywhere, even in part, stays
// where it is. Only requests that wait on nobody: a busy or hung program takes them when it can,
// in the order made.
void ShowAsPutAway(IDesktop& desktop, WindowId window, Activation activation);

}  // namespace wrenfold
