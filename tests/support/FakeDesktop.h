#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Desktop.h"
#include "trayer/NotificationIcon.h"

namespace wrenfold::fake {

struct FakeWindow {
  std::string className;
  std::u16string title;
  std::uint32_t style = style::Visible;
  std::uint32_t exStyle = 0;
  WindowId owner;
  bool visible = true;
  bool iconic = false;
  std::string exePath;
  Rect rect{10, 10, 410, 310};
  std::uint32_t processId = 7;
  // Its program shows it again right as it takes a hide, before it answers anything else.
  bool showsItselfWhenHidden = false;
  bool cloaked = false;
  // Maximized: `rect` covers a monitor's work area. Never together with `iconic`.
  bool maximized = false;
  // Where it goes when neither minimized nor maximized, in screen coordinates; `rect` when not
  // given.
  std::optional<Rect> normal;
  // Minimized from maximized: restored, it is maximized again.
  bool restoresMaximized = false;
};

// An in-memory desktop: windows with their state, and the list of requests made to them.
class FakeDesktop final : public IDesktop {
 public:
  // Adds a window; ids count up from 0x100 in the order windows are added (enumeration order).
  WindowId Add(FakeWindow window);
  void Close(WindowId window) { windows_.erase(window.value); }
  FakeWindow& operator[](WindowId window) { return windows_.at(window.value); }

  [[nodiscard]] bool IsWindow(WindowId window) const override { return windows_.count(window.value) > 0; }
  [[nodiscard]] bool IsVisible(WindowId window) const override;
  [[nodiscard]] Presence PresenceOf(WindowId window) const override;
  [[nodiscard]] bool IsIconic(WindowId window) const override;
  [[nodiscard]] std::uint32_t Style(WindowId window) const override;
  [[nodiscard]] std::uint32_t ExStyle(WindowId window) const override;
  [[nodiscard]] WindowId OwnerOf(WindowId window) const override;
  [[nodiscard]] WindowId DesktopWindow() const override { return kDesktop; }
  [[nodiscard]] std::u16string Title(WindowId window) const override;
  [[nodiscard]] std::string ExePathOf(WindowId window) const override;
  [[nodiscard]] Rect WindowRect(WindowId window) const override;
  // As Windows gives it: the normal place in workspace coordinates unless a tool window's.
  [[nodiscard]] std::optional<WindowPlacement> PlacementOf(WindowId window) const override;
  // By Windows' rule: the monitor with the largest part of the rectangle, the first of equals; for
  // a rectangle none shows, nothing or the one at the least distance.
  [[nodiscard]] std::optional<MonitorArea> MonitorOf(const Rect& rect, OffScreen offScreen) const override;
  [[nodiscard]] WindowId FindTopLevel(std::string_view className) const override;
  [[nodiscard]] WindowId FindChild(WindowId parent, std::string_view className) const override;
  [[nodiscard]] std::vector<WindowId> TopLevelWindows() const override;
  [[nodiscard]] std::string ClassName(WindowId window) const override;
  [[nodiscard]] std::uint32_t ProcessIdOf(WindowId window) const override;
  [[nodiscard]] std::optional<std::uint64_t> ProcessCreationTime(std::uint32_t processId) const override;
  [[nodiscard]] std::uint32_t CurrentProcessId() const override { return ownProcessId; }
  [[nodiscard]] bool RunsAboveUs(WindowId window) const override;

  void Show(WindowId window, ShowCommand command) override;
  // Answered when the window's thread takes the requests before it: at once for a window that is
  // not busy, at its next Pump otherwise.
  [[nodiscard]] std::unique_ptr<IReceipt> RequestReceipt(WindowId window) override;
  // Waits, as shows do, for a busy window's thread.
  void MoveTo(WindowId window, const Rect& rect) override;
  void PostSysCommand(WindowId window, unsigned command) override;
  void SetForeground(WindowId window) override;
  [[nodiscard]] WindowId Foreground() const override { return foreground; }
  [[nodiscard]] bool IsCloaked(WindowId window) const override;
  void AnimateCaption(WindowId window, const Rect& from, const Rect& to) override;

  // A busy window's thread takes no requests: shows and hides wait until it pumps, as they do for
  // another program's window that is busy or hung.
  void Hang(WindowId window) { busy_.insert(window.value); }
  // The window's thread waits in a call of its own (an outgoing SendMessage, a COM call): it
  // answers sent messages, and so receipts, at once. On Windows our shows and hides are posted and
  // wait until it pumps; under Wine they travel as sent messages and land at once.
  void WaitInACall(WindowId window) { inACall_.insert(window.value); }
  // The thread pumps: it takes what waits for it, and is neither busy nor in a call any more.
  void Pump(WindowId window);
  void PumpAll();
  [[nodiscard]] bool HasPendingRequests(WindowId window) const;

  // Placements of other processes' windows as Wine gives them: the window's rectangle as its
  // normal place, and no flags.
  bool placementsAsWine = false;

  // In what order a thread takes what waits for it. Windows: sent messages (receipts) before
  // posted ones (ShowWindowAsync's show and hide); Wine sends both, so they come in the order made.
  enum class Order { Wine, Windows };
  Order order = Order::Wine;

  // The display monitors, the primary one (at the origin) first: a full-HD screen with a task
  // bar at the bottom unless a test says otherwise. A test may take one away or change one, as
  // unplugging a monitor or changing the resolution does.
  std::vector<MonitorArea> monitors{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}};

  static constexpr WindowId kDesktop{0x10};
  std::uint32_t ownProcessId = 1;
  // Start times by process id; a process not listed started at 1000 times its id, and one listed
  // with nothing has ended.
  std::map<std::uint32_t, std::optional<std::uint64_t>> processCreated;
  // "hide 0x101", "show 0x101", "shownormal 0x100", "showna 0x101", "restorena 0x101",
  // "showmaximized 0x101", "move 0x101 to 10,20,410,320", "restore 0x101", "minimize 0x101",
  // "close 0x101", "foreground 0x101", "animate 0x101": requests in the order they were made.
  std::vector<std::string> calls;
  WindowId foreground;
  // Whether the held windows' list was busy at each question about a window's executable, as
  // `busy` tells.
  std::function<bool()> busy;
  mutable std::vector<bool> busyWhenAsked;
  // Asking these windows for their executable or visibility fails, as a window vanishing
  // mid-question may.
  std::vector<WindowId> failing;
  // Windows that cannot be asked for a receipt (another user's, or a program run elevated).
  std::vector<WindowId> noReceipts;
  // Receipts asked for, by window.
  std::map<std::uintptr_t, int> receiptsAsked;
  // Processes that run at a higher integrity level than ours (as administrator): the system keeps
  // their windows out of our reach. Our shows and hides do not land, and no receipt comes.
  std::set<std::uint32_t> processesAboveUs;

 private:
  const FakeWindow* Find(WindowId window) const;
  // What a busy window's thread has yet to take, in order: a show command, a move, or a receipt
  // to answer.
  struct Request {
    std::optional<ShowCommand> show;
    std::shared_ptr<ReceiptState> receipt;
    std::optional<Rect> move;
  };
  void Apply(WindowId window, ShowCommand command);
  void ApplyMove(WindowId window, const Rect& rect);
  void Take(WindowId window, const Request& request);
  std::map<std::uintptr_t, FakeWindow> windows_;
  [[nodiscard]] bool ShowsWait(WindowId window) const {
    return busy_.count(window.value) > 0 || (order == Order::Windows && inACall_.count(window.value) > 0);
  }
  std::set<std::uintptr_t> busy_;
  std::set<std::uintptr_t> inACall_;
  std::map<std::uintptr_t, std::vector<Request>> pending_;
  std::uintptr_t next_ = 0x100;
};

[[nodiscard]] std::string Hex(WindowId window);

// Ways back that live in memory. Tests fire their events and read what they show.
class FakeWaysBack final : public IWaysBack {
 public:
  struct Icon {
    std::string exePath;
    std::u16string tooltip;
    TrayIconEvents events;
    bool shown = true;  // in the notification area as the shell has it
    int added = 1;      // times the shell was asked to add it
    IconAddress identity;  // as the trayer gave it
  };
  struct Entry {
    std::string exePath;
    std::u16string caption;
    std::function<void()> click;
  };

  [[nodiscard]] std::unique_ptr<ITrayIconPort> AddTrayIcon(const IconAddress& identity, const std::string& exePath,
                                                           const std::u16string& tooltip, TrayIconEvents events) override;
  [[nodiscard]] std::unique_ptr<IMenuEntryPort> AddMenuEntry(const std::string& exePath,
                                                             const std::u16string& caption,
                                                             std::function<void()> click) override;

  // Fire events as the platform does: the handler may destroy the icon or entry it came from.
  void Click(std::size_t icon, MouseButton button);
  void MouseMove(std::size_t icon);
  void ChooseEntry(std::size_t position);

  std::vector<std::shared_ptr<Icon>> icons;     // in the order they were added
  std::vector<std::shared_ptr<Entry>> entries;  // as they stand in the menu, top first
  bool refuseIcons = false;
  bool refuseEntries = false;
  // Runs once, the next time an icon is added, changed or removed: what other programs send us
  // while we wait on the shell (the session's end, say) is handled right there.
  std::function<void()> whileTheShellAnswers;
  void ShellAsked() {
    if (auto sent = std::exchange(whileTheShellAnswers, nullptr)) sent();
  }
  // When set, "icon EXE", "entry EXE" and "icon gone EXE", "entry gone EXE" are logged.
  std::vector<std::string>* calls = nullptr;
  // When set, the icons are the program's own, in this notification area (a fake of the shell's):
  // `shown` and `added` follow what it answers, and refuseIcons stays unused.
  std::shared_ptr<SharedNotificationArea> area;
};

}  // namespace wrenfold::fake
