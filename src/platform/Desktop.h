#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/NotificationArea.h"

namespace wrenfold {

// A window of any program: an opaque handle, passed by value, never owned.
struct WindowId {
  std::uintptr_t value = 0;
  [[nodiscard]] explicit operator bool() const { return value != 0; }
  friend bool operator==(WindowId, WindowId) = default;
};

// What trayer operations give when they did not succeed (all bits set).
inline constexpr WindowId kNoSuccess{~std::uintptr_t{0}};

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  [[nodiscard]] int Width() const { return right - left; }
  [[nodiscard]] int Height() const { return bottom - top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class ShowCommand {
  Hide,
  Show,             // shown as it is (minimized, maximized or neither), and activated
  ShowNormal,       // restored from minimized or maximized, and activated
  ShowNoActivate,   // shown as it is, neither activated nor brought forward
  RestoreNoActivate,  // restored from minimized or maximized, not activated
  ShowMaximized,    // maximized, and activated
};

// The state a top-level window shows in, kept while it is hidden.
enum class WindowState { Normal, Minimized, Maximized };

// Where and how a top-level window shows, as the system keeps it for every top-level window,
// shown or hidden.
struct WindowPlacement {
  WindowState state = WindowState::Normal;
  // Where it goes when neither minimized nor maximized. As the system gives it: in workspace
  // coordinates, whose origin is the top left of the primary monitor's work area, unless the
  // window is a tool window, whose is in screen coordinates.
  Rect normal;
  // A minimized window that was maximized before: restored, it is maximized again.
  bool restoresMaximized = false;
  friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// A display monitor, in screen coordinates: all of it, and its work area (what task bars and
// docked bars leave of it). The primary monitor's top left is the origin.
struct MonitorArea {
  Rect whole;
  Rect work;
  friend bool operator==(const MonitorArea&, const MonitorArea&) = default;
};

// Which monitor is given for a rectangle no monitor shows any part of.
enum class OffScreen { NoMonitor, NearestMonitor };

namespace style {
inline constexpr std::uint32_t Child = 0x40000000;      // WS_CHILD
inline constexpr std::uint32_t Caption = 0x00C00000;    // WS_CAPTION: a title bar
inline constexpr std::uint32_t Visible = 0x10000000;    // WS_VISIBLE
inline constexpr std::uint32_t ToolWindow = 0x00000080; // WS_EX_TOOLWINDOW
inline constexpr std::uint32_t AppWindow = 0x00040000;  // WS_EX_APPWINDOW
}  // namespace style

namespace syscommand {
inline constexpr unsigned Minimize = 0xF020;  // SC_MINIMIZE
inline constexpr unsigned Close = 0xF060;     // SC_CLOSE
inline constexpr unsigned Restore = 0xF120;   // SC_RESTORE
}  // namespace syscommand

// Whether a top-level window exists and shows, told at once.
enum class Presence { Gone, Hidden, Shown };

// Whether a window's thread has taken the requests made to it before the receipt was asked for.
// Another program takes them when its thread next pumps; a busy or hung one does not answer.
enum class ReceiptState {
  Waiting,        // no answer yet
  TakenHidden,    // taken; the window was hidden as the answer came
  TakenShown,     // taken; the window showed as the answer came
  Unavailable,    // the question could not be asked
};

class IReceipt {
 public:
  virtual ~IReceipt() = default;
  [[nodiscard]] virtual ReceiptState State() const = 0;
};

// The window services the trayer needs. No call waits on another program: a hung window never
// holds the program up.
class IDesktop {
 public:
  virtual ~IDesktop() = default;

  [[nodiscard]] virtual bool IsWindow(WindowId window) const = 0;
  [[nodiscard]] virtual bool IsVisible(WindowId window) const = 0;
  // For a top-level window, IsWindow and IsVisible in one question: the watch asks it of every
  // held window twice a second, and another program's window costs a round trip per question.
  [[nodiscard]] virtual Presence PresenceOf(WindowId window) const = 0;
  [[nodiscard]] virtual bool IsIconic(WindowId window) const = 0;
  [[nodiscard]] virtual std::uint32_t Style(WindowId window) const = 0;
  [[nodiscard]] virtual std::uint32_t ExStyle(WindowId window) const = 0;
  // The owner of a top-level window, the parent of a child window; null for none.
  [[nodiscard]] virtual WindowId OwnerOf(WindowId window) const = 0;
  [[nodiscard]] virtual WindowId DesktopWindow() const = 0;
  // The whole title, whatever its length; empty for no window.
  [[nodiscard]] virtual std::u16string Title(WindowId window) const = 0;
  // Full path of the executable of the window's process (ANSI); empty when it cannot be told.
  [[nodiscard]] virtual std::string ExePathOf(WindowId window) const = 0;
  [[nodiscard]] virtual Rect WindowRect(WindowId window) const = 0;
  // Nothing for no window. A read: it never waits on the window's program.
  [[nodiscard]] virtual std::optional<WindowPlacement> PlacementOf(WindowId window) const = 0;
  // The monitor that shows the largest part of the rectangle; for one that no monitor shows,
  // nothing or the nearest monitor, as asked.
  [[nodiscard]] virtual std::optional<MonitorArea> MonitorOf(const Rect& rect, OffScreen offScreen) const = 0;
  [[nodiscard]] virtual WindowId FindTopLevel(std::string_view className) const = 0;
  [[nodiscard]] virtual WindowId FindChild(WindowId parent, std::string_view className) const = 0;
  // Every top-level window, in the platform's enumeration order.
  [[nodiscard]] virtual std::vector<WindowId> TopLevelWindows() const = 0;
  // The window's class name; empty for no window.
  [[nodiscard]] virtual std::string ClassName(WindowId window) const = 0;
  // The id of the process that made the window; 0 for no window.
  [[nodiscard]] virtual std::uint32_t ProcessIdOf(WindowId window) const = 0;
  // When the process started, in the platform's units; nothing when it cannot be told. With the
  // id it names one process: ids are reused, start times of living processes are not.
  [[nodiscard]] virtual std::optional<std::uint64_t> ProcessCreationTime(std::uint32_t processId) const = 0;
  [[nodiscard]] virtual std::uint32_t CurrentProcessId() const = 0;
  // Whether the window's process runs at a higher integrity level than ours (as administrator,
  // while we do not). The system keeps its windows out of our reach: their clicks are not reported
  // to our mouse hook, and our requests to them may be refused. False where it cannot be told.
  [[nodiscard]] virtual bool RunsAboveUs(WindowId window) const = 0;
  // The window the user works in now; none when the platform cannot tell.
  [[nodiscard]] virtual WindowId Foreground() const = 0;
  // Kept out of sight by the system although its style says visible (a window of another virtual
  // desktop, an app suspended in the background); false where the system cannot tell.
  [[nodiscard]] virtual bool IsCloaked(WindowId window) const = 0;

  // Requests to a window; fire-and-forget.
  virtual void Show(WindowId window, ShowCommand command) = 0;
  // Asks to be told once the window's thread has taken the requests made to it so far. Nothing
  // waits: the answer is read from the receipt whenever it is wanted.
  [[nodiscard]] virtual std::unique_ptr<IReceipt> RequestReceipt(WindowId window) = 0;
  // Moves and sizes a window (in screen coordinates), neither activating it nor changing its place
  // in the z-order nor showing it. A window neither minimized nor maximized takes the rectangle as
  // its normal place; a minimized or maximized one only moves, its normal place stays.
  virtual void MoveTo(WindowId window, const Rect& rect) = 0;
  virtual void PostSysCommand(WindowId window, unsigned command) = 0;
  virtual void SetForeground(WindowId window) = 0;
  // The caption zoom between two rectangles, on behalf of the window.
  virtual void AnimateCaption(WindowId window, const Rect& from, const Rect& to) = 0;
};

enum class MouseButton { Left, Right, Middle };

// A per-window icon in the notification area. Destroying it takes it out.
class ITrayIconPort {
 public:
  virtual ~ITrayIconPort() = default;
  virtual void SetTooltip(const std::u16string& text) = 0;
  // The shell made a new notification area, which knows none of our icons: the icon is added
  // again. One the shell refuses is asked for again by RetryIfRefused.
  virtual void AddAgain() = 0;
  virtual void RetryIfRefused() = 0;
};

// A per-window entry at the top of the main tray menu. Destroying it takes it out of the menu.
class IMenuEntryPort {
 public:
  virtual ~IMenuEntryPort() = default;
  virtual void SetCaption(const std::u16string& text) = 0;
};

struct TrayIconEvents {
  std::function<void(MouseButton)> click;  // a button pressed and released on the icon
  std::function<void()> mouseMove;
};

// Makes the ways back of windows put away. An event handler may destroy the very icon or entry
// whose event it handles.
class IWaysBack {
 public:
  virtual ~IWaysBack() = default;

  // An icon showing the shell's icon for the executable, known to the shell by `identity`; null
  // when the shell refuses it.
  [[nodiscard]] virtual std::unique_ptr<ITrayIconPort> AddTrayIcon(const IconAddress& identity,
                                                                   const std::string& exePath,
                                                                   const std::u16string& tooltip,
                                                                   TrayIconEvents events) = 0;
  // An entry inserted above every other item of the main tray menu; null when that fails.
  [[nodiscard]] virtual std::unique_ptr<IMenuEntryPort> AddMenuEntry(const std::string& exePath,
                                                                     const std::u16string& caption,
                                                                     std::function<void()> click) = 0;
};

}  // namespace wrenfold
