#pragma once
// What wfnhooks.dll tells the program, and how it decides. Shared by the library, the program
// and the tests; no <windows.h> here.

#include <cstdint>
#include <string_view>

#include "platform/Desktop.h"
#include "settings/TraySettings.h"

namespace wrenfold::hooks {

// Name of the registered window message posted to the program's application window.
// wParam: the top-level window clicked; lParam: a HookEvent.
inline constexpr std::string_view kMessageName = "wfnhooksmsg";
// Broadcast when the hooks are released, so that windows drop whatever the hooks added to them.
inline constexpr std::string_view kClearWindowMenuMessageName = "wfnclearwindowmenu";
// Class of the program's hidden application window, the one the messages go to and the one a
// second start looks for.
inline constexpr std::string_view kApplicationWindowClass = "TApplication";

enum class HookEvent : std::uint32_t {
  Hide = 0xD000,               // right click on Minimize, the application's destination is Hide
  Tray = 0xD001,               // right click on Minimize, destination Tray
  CloseRightClick = 0xD002,    // right click on Close
  MinimizeLeftClick = 0xD003,  // plain left click on Minimize
  CloseLeftClick = 0xD004,     // plain left click on Close, of an application whose Close goes to the tray
  TrayAlt = 0xD010,            // Shift + right click anywhere on the caption, buttons included
};

struct Modifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
};

// The WM_NCHITTEST answers the decision looks at (the values Windows gives them).
namespace hit {
inline constexpr int Caption = 2;    // HTCAPTION
inline constexpr int SysMenu = 3;    // HTSYSMENU
inline constexpr int MinButton = 8;  // HTMINBUTTON, HTREDUCE
inline constexpr int MaxButton = 9;  // HTMAXBUTTON, HTZOOM
inline constexpr int Close = 20;     // HTCLOSE
inline constexpr int Help = 21;      // HTHELP
}  // namespace hit

// What a button press on a part of a window's frame means to the program.
enum class Gesture : std::uint8_t {
  None,                    // not ours: the click goes on untouched
  MinimizeRightClick,      // reported as Hide or Tray, after the application's settings
  CloseRightClick,
  MinimizeLeftClick,
  CloseLeftClick,          // ours only for an application whose Close goes to the tray (ClickOnCloseIsOurs)
  CaptionShiftRightClick,  // reported as TrayAlt
};

[[nodiscard]] constexpr bool IsCaptionPart(int hitCode) {
  return hitCode == hit::Caption || hitCode == hit::SysMenu || hitCode == hit::MinButton ||
         hitCode == hit::MaxButton || hitCode == hit::Close || hitCode == hit::Help;
}

// Shift + right click wins anywhere on the caption. A left click on Minimize or Close counts only
// when plain: with Shift, Ctrl or Alt held it is left alone, so the user can still minimize or
// close the usual way.
[[nodiscard]] constexpr Gesture ClassifyPress(MouseButton button, Modifiers held, int hitCode) {
  if (button == MouseButton::Right) {
    if (held.shift) return IsCaptionPart(hitCode) ? Gesture::CaptionShiftRightClick : Gesture::None;
    if (hitCode == hit::MinButton) return Gesture::MinimizeRightClick;
    if (hitCode == hit::Close) return Gesture::CloseRightClick;
    return Gesture::None;
  }
  const bool plain = !held.shift && !held.control && !held.alt;
  if (!plain) return Gesture::None;
  if (hitCode == hit::MinButton) return Gesture::MinimizeLeftClick;
  if (hitCode == hit::Close) return Gesture::CloseLeftClick;
  return Gesture::None;
}

// A plain left click on Close is taken from the window only when its application's settings send
// it to the tray; any other goes on and closes the window as usual.
[[nodiscard]] inline bool ClickOnCloseIsOurs(const AppSettings& settings) {
  return settings.UseWrenfold && settings.CloseToTray;
}

// The event of a gesture other than None; `destination` counts for MinimizeRightClick only.
[[nodiscard]] constexpr HookEvent EventFor(Gesture gesture, TrayingDestination destination) {
  switch (gesture) {
    case Gesture::MinimizeRightClick:
      return destination == TrayingDestination::Hide ? HookEvent::Hide : HookEvent::Tray;
    case Gesture::CloseRightClick:
      return HookEvent::CloseRightClick;
    case Gesture::MinimizeLeftClick:
      return HookEvent::MinimizeLeftClick;
    case Gesture::CloseLeftClick:
      return HookEvent::CloseLeftClick;
    case Gesture::CaptionShiftRightClick:
    case Gesture::None:
      break;
  }
  return HookEvent::TrayAlt;
}

}  // namespace wrenfold::hooks
