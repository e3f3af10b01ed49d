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
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class ShowCommand {
  Hide,
  Show,
  ShowNormal,
  ShowNoActivate,  // shown as it is, neither activated nor brought forward
};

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
