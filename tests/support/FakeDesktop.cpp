#include "support/FakeDesktop.h"

#include "trayer/Trayer.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace wrenfold::fake {

std::string Hex(WindowId window) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(window.value));
  return text;
}

WindowId FakeDesktop::Add(FakeWindow window) {
  const WindowId id{next_++};
  if (!window.visible) window.style &= ~style::Visible;
  windows_[id.value] = std::move(window);
  return id;
}

const FakeWindow* FakeDesktop::Find(WindowId window) const {
  const auto found = windows_.find(window.value);
  return found == windows_.end() ? nullptr : &found->second;
}

bool FakeDesktop::IsVisible(WindowId window) const {
  if (std::find(failing.begin(), failing.end(), window) != failing.end()) throw std::runtime_error("gone");
  const auto* w = Find(window);
  return w && w->visible;
}

Presence FakeDesktop::PresenceOf(WindowId window) const {
  if (!IsWindow(window)) return Presence::Gone;
  return IsVisible(window) ? Presence::Shown : Presence::Hidden;
}

bool FakeDesktop::IsIconic(WindowId window) const {
  const auto* w = Find(window);
  return w && w->iconic;
}

std::uint32_t FakeDesktop::Style(WindowId window) const {
  const auto* w = Find(window);
  return w ? ((w->style & ~style::Visible) | (w->visible ? style::Visible : 0)) : 0;
}

std::uint32_t FakeDesktop::ExStyle(WindowId window) const {
  const auto* w = Find(window);
  return w ? w->exStyle : 0;
}

WindowId FakeDesktop::OwnerOf(WindowId window) const {
  const auto* w = Find(window);
  return w ? w->owner : WindowId{};
}

std::u16string FakeDesktop::Title(WindowId window) const {
  const auto* w = Find(window);
  return w ? w->title : std::u16string();
}

std::string FakeDesktop::ExePathOf(WindowId window) const {
  busyWhenAsked.push_back(busy && busy());
  if (std::find(failing.begin(), failing.end(), window) != failing.end()) throw std::runtime_error("gone");
  const auto* w = Find(window);
  return w ? w->exePath : std::string();
}

Rect FakeDesktop::WindowRect(WindowId window) const {
  const auto* w = Find(window);
  return w ? w->rect : Rect{};
}

namespace {

Rect NormalOf(const FakeWindow& window) { return window.normal.value_or(window.rect); }

long long Overlap(const Rect& a, const Rect& b) {
  const long long width = std::min(a.right, b.right) - std::max(a.left, b.left);
  const long long height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return width > 0 && height > 0 ? width * height : 0;
}

// The square of the distance between two rectangles: 0 when they touch or overlap.
long long Distance(const Rect& a, const Rect& b) {
  const long long dx = std::max({0, b.left - a.right, a.left - b.right});
  const long long dy = std::max({0, b.top - a.bottom, a.top - b.bottom});
  return dx * dx + dy * dy;
}

}  // namespace

std::optional<WindowPlacement> FakeDesktop::PlacementOf(WindowId window) const {
  const auto* w = Find(window);
  if (!w) return std::nullopt;
  WindowPlacement placement;
  placement.state = w->iconic ? WindowState::Minimized : w->maximized ? WindowState::Maximized : WindowState::Normal;
  placement.normal = NormalOf(*w);
  placement.restoresMaximized = w->iconic && w->restoresMaximized;
  if (placementsAsWine && w->processId != ownProcessId) {
    placement.normal = w->rect;
    placement.restoresMaximized = false;
    return placement;
  }
  if (!(w->exStyle & style::ToolWindow)) {
    // Workspace coordinates: from the top left of the primary monitor's work area.
    const auto primary = std::find_if(monitors.begin(), monitors.end(), [](const MonitorArea& m) {
      return m.whole.left <= 0 && 0 < m.whole.right && m.whole.top <= 0 && 0 < m.whole.bottom;
    });
    if (primary != monitors.end()) {
      Rect& normal = placement.normal;
      normal = {normal.left - primary->work.left, normal.top - primary->work.top, normal.right - primary->work.left,
                normal.bottom - primary->work.top};
    }
  }
  return placement;
}

std::optional<MonitorArea> FakeDesktop::MonitorOf(const Rect& rect, OffScreen offScreen) const {
  const MonitorArea* best = nullptr;
  long long largest = 0;
  for (const auto& monitor : monitors) {
    const long long overlap = Overlap(rect, monitor.whole);
    if (overlap > largest) {
      largest = overlap;
      best = &monitor;
    }
  }
  if (best) return *best;
  if (offScreen == OffScreen::NoMonitor || monitors.empty()) return std::nullopt;
  return *std::min_element(monitors.begin(), monitors.end(), [&](const MonitorArea& a, const MonitorArea& b) {
    return Distance(rect, a.whole) < Distance(rect, b.whole);
  });
}

WindowId FakeDesktop::FindTopLevel(std::string_view className) const {
  for (const auto& [id, w] : windows_) {
    if (w.className == className && !(w.style & style::Child)) return WindowId{id};
  }
  return {};
}

WindowId FakeDesktop::FindChild(WindowId parent, std::string_view className) const {
  for (const auto& [id, w] : windows_) {
    if (w.className == className && (w.style & style::Child) && w.owner == parent) return WindowId{id};
  }
  return {};
}

std::vector<WindowId> FakeDesktop::TopLevelWindows() const {
  std::vector<WindowId> result;
  for (const auto& [id, w] : windows_) {
    if (!(w.style & style::Child)) result.push_back(WindowId{id});
  }
  return result;
}

std::string FakeDesktop::ClassName(WindowId window) const {
  const auto* w = Find(window);
  return w ? w->className : std::string();
}

std::uint32_t FakeDesktop::ProcessIdOf(WindowId window) const {
  const auto* w = Find(window);
  return w ? w->processId : 0;
}

std::optional<std::uint64_t> FakeDesktop::ProcessCreationTime(std::uint32_t processId) const {
  const auto found = processCreated.find(processId);
  if (found != processCreated.end()) return found->second;
  return std::uint64_t{processId} * 1000;
}

bool FakeDesktop::RunsAboveUs(WindowId window) const {
  const auto* w = Find(window);
  return w && processesAboveUs.contains(w->processId);
}

bool FakeDesktop::IsCloaked(WindowId window) const {
  const auto* w = Find(window);
  return w && w->cloaked;
}

void FakeDesktop::Pump(WindowId window) {
  busy_.erase(window.value);
  inACall_.erase(window.value);
  const auto found = pending_.find(window.value);
  if (found == pending_.end()) return;
  auto requests = std::move(found->second);
  pending_.erase(found);
  if (order == Order::Windows) {
    // Sent before posted, each kind in the order made.
    std::stable_partition(requests.begin(), requests.end(), [](const Request& r) { return r.receipt != nullptr; });
  }
  for (const auto& request : requests) Take(window, request);
}

void FakeDesktop::Take(WindowId window, const Request& request) {
  if (request.show) Apply(window, *request.show);
  if (request.move) ApplyMove(window, *request.move);
  if (request.receipt) {
    *request.receipt = IsWindow(window) && Find(window)->visible ? ReceiptState::TakenShown : ReceiptState::TakenHidden;
  }
}

namespace {

class FakeReceipt final : public IReceipt {
 public:
  explicit FakeReceipt(std::shared_ptr<ReceiptState> state) : state_(std::move(state)) {}
  [[nodiscard]] ReceiptState State() const override { return *state_; }

 private:
  std::shared_ptr<ReceiptState> state_;
};

}  // namespace

std::unique_ptr<IReceipt> FakeDesktop::RequestReceipt(WindowId window) {
  ++receiptsAsked[window.value];
  auto state = std::make_shared<ReceiptState>(ReceiptState::Waiting);
  if (!IsWindow(window) || RunsAboveUs(window) ||
      std::find(noReceipts.begin(), noReceipts.end(), window) != noReceipts.end()) {
    *state = ReceiptState::Unavailable;
  } else if (busy_.count(window.value)) {
    pending_[window.value].push_back({std::nullopt, state});
  } else {
    // Also a thread in a call of its own: a sent message is answered, whatever waits posted.
    Take(window, {std::nullopt, state});
  }
  return std::make_unique<FakeReceipt>(state);
}

void FakeDesktop::PumpAll() {
  std::vector<std::uintptr_t> windows(busy_.begin(), busy_.end());
  windows.insert(windows.end(), inACall_.begin(), inACall_.end());
  for (const auto& [window, commands] : pending_) windows.push_back(window);
  for (const auto window : windows) Pump(WindowId{window});
}

bool FakeDesktop::HasPendingRequests(WindowId window) const {
  const auto found = pending_.find(window.value);
  return found != pending_.end() &&
         std::any_of(found->second.begin(), found->second.end(),
                     [](const Request& r) { return r.show.has_value() || r.move.has_value(); });
}

void FakeDesktop::Show(WindowId window, ShowCommand command) {
  static constexpr const char* kNames[] = {"hide", "show", "shownormal", "showna", "restorena", "showmaximized"};
  calls.push_back(std::string(kNames[static_cast<int>(command)]) + " " + Hex(window));
  if (RunsAboveUs(window)) return;  // refused
  if (ShowsWait(window)) {
    pending_[window.value].push_back({command, nullptr});
    return;
  }
  Apply(window, command);
}

void FakeDesktop::Apply(WindowId window, ShowCommand command) {
  auto found = windows_.find(window.value);
  if (found == windows_.end()) return;
  FakeWindow& w = found->second;
  w.visible = command != ShowCommand::Hide || w.showsItselfWhenHidden;
  const auto maximize = [&] {
    // On the monitor of its normal place. One maximized already stays where it is, as under Wine:
    // nothing here may count on a maximize to bring a window back onto a monitor.
    if (w.maximized) return;
    w.normal = NormalOf(w);
    w.iconic = false;
    w.maximized = true;
    w.restoresMaximized = false;
    if (const auto monitor = MonitorOf(*w.normal, OffScreen::NearestMonitor)) w.rect = monitor->work;
  };
  switch (command) {
    case ShowCommand::ShowNormal:
    case ShowCommand::RestoreNoActivate:
      // A restore: from minimized to what it was before (maximized, when it restores to
      // maximized), from maximized to its normal place.
      if (w.iconic && w.restoresMaximized) {
        maximize();
      } else if (w.iconic || w.maximized) {
        w.iconic = false;
        w.maximized = false;
        w.rect = NormalOf(w);
        w.normal.reset();
      }
      break;
    case ShowCommand::ShowMaximized:
      maximize();
      break;
    default:
      break;
  }
  // As on the real desktop, a show that activates puts the window in front when it lands.
  if (command == ShowCommand::Show || command == ShowCommand::ShowNormal || command == ShowCommand::ShowMaximized) {
    foreground = window;
  }
}

void FakeDesktop::MoveTo(WindowId window, const Rect& rect) {
  calls.push_back("move " + Hex(window) + " to " + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
                  std::to_string(rect.right) + "," + std::to_string(rect.bottom));
  if (ShowsWait(window)) {
    pending_[window.value].push_back({std::nullopt, nullptr, rect});
    return;
  }
  ApplyMove(window, rect);
}

void FakeDesktop::ApplyMove(WindowId window, const Rect& rect) {
  auto found = windows_.find(window.value);
  if (found == windows_.end()) return;
  FakeWindow& w = found->second;
  // A minimized or maximized window only moves; its normal place stays. Any other takes the
  // rectangle as its normal place.
  if (w.iconic || w.maximized) {
    if (!w.normal) w.normal = w.rect;
  } else {
    w.normal.reset();
  }
  w.rect = rect;
}

void FakeDesktop::PostSysCommand(WindowId window, unsigned command) {
  const char* name = command == syscommand::Restore    ? "restore"
                     : command == syscommand::Minimize ? "minimize"
                     : command == syscommand::Close    ? "close"
                                                       : "syscommand";
  calls.push_back(std::string(name) + " " + Hex(window));
}

void FakeDesktop::SetForeground(WindowId window) {
  calls.push_back("foreground " + Hex(window));
  foreground = window;
}

void FakeDesktop::AnimateCaption(WindowId window, const Rect& from, const Rect& to) {
  calls.push_back("animate " + Hex(window) + " from " + std::to_string(from.left) + "," + std::to_string(from.top) +
                  " to " + std::to_string(to.left) + "," + std::to_string(to.top));
}

namespace {

class IconPort final : public ITrayIconPort {
 public:
  IconPort(FakeWaysBack& ways, std::shared_ptr<FakeWaysBack::Icon> icon, std::unique_ptr<NotificationIcon> own)
      : ways_(ways), icon_(std::move(icon)), own_(std::move(own)) {}
  ~IconPort() override {
    *alive_ = false;
    if (ways_.calls) ways_.calls->push_back("icon gone " + icon_->exePath);
    ways_.icons.erase(std::find(ways_.icons.begin(), ways_.icons.end(), icon_));
    own_.reset();
    ways_.ShellAsked();
  }
  void SetTooltip(const std::u16string& text) override {
    icon_->tooltip = text;
    if (own_) (void)own_->Show({0, text});
    ways_.ShellAsked();
  }
  // As the real icon, the port's own state is written once the shell has answered: a port that
  // went meanwhile shows as a use after free.
  void AddAgain() override {
    if (own_) return Ask(&NotificationIcon::Restore);
    ways_.ShellAsked();
    icon_->shown = !ways_.refuseIcons;
    ++icon_->added;
  }
  void RetryIfRefused() override {
    if (icon_->shown) return;
    if (own_) return Ask(&NotificationIcon::RetryIfRefused);
    ways_.ShellAsked();
    icon_->shown = !ways_.refuseIcons;
    ++icon_->added;
  }

 private:
  void Ask(void (NotificationIcon::*ask)()) {
    const auto alive = alive_;
    ((*own_).*ask)();
    if (!*alive) return;
    icon_->shown = own_->Shown();
    ++icon_->added;
  }

  FakeWaysBack& ways_;
  std::shared_ptr<FakeWaysBack::Icon> icon_;
  std::unique_ptr<NotificationIcon> own_;  // the program's own icon, where the ways back have an area
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class EntryPort final : public IMenuEntryPort {
 public:
  EntryPort(FakeWaysBack& ways, std::shared_ptr<FakeWaysBack::Entry> entry) : ways_(ways), entry_(std::move(entry)) {}
  ~EntryPort() override {
    if (ways_.calls) ways_.calls->push_back("entry gone " + entry_->exePath);
    ways_.entries.erase(std::find(ways_.entries.begin(), ways_.entries.end(), entry_));
  }
  void SetCaption(const std::u16string& text) override { entry_->caption = text; }

 private:
  FakeWaysBack& ways_;
  std::shared_ptr<FakeWaysBack::Entry> entry_;
};

}  // namespace

std::unique_ptr<ITrayIconPort> FakeWaysBack::AddTrayIcon(const IconAddress& identity, const std::string& exePath,
                                                         const std::u16string& tooltip, TrayIconEvents events) {
  if (calls) calls->push_back("icon " + exePath);
  std::unique_ptr<NotificationIcon> own;
  if (area) {
    own = std::make_unique<NotificationIcon>(area, identity);
    if (!own->Show({0, tooltip})) return nullptr;
  } else if (refuseIcons) {
    return nullptr;
  }
  auto icon = std::make_shared<Icon>(Icon{exePath, tooltip, std::move(events), true, 1, identity});
  icons.push_back(icon);
  ShellAsked();
  return std::make_unique<IconPort>(*this, icon, std::move(own));
}

std::unique_ptr<IMenuEntryPort> FakeWaysBack::AddMenuEntry(const std::string& exePath, const std::u16string& caption,
                                                           std::function<void()> click) {
  if (calls) calls->push_back("entry " + exePath);
  if (refuseEntries) return nullptr;
  auto entry = std::make_shared<Entry>(Entry{exePath, caption, std::move(click)});
  entries.insert(entries.begin(), entry);
  return std::make_unique<EntryPort>(*this, entry);
}

// Like the real dispatch, a copy of the handler is called, so that the handler may destroy its
// source; the shared record keeps the copy's source alive meanwhile too.
void FakeWaysBack::Click(std::size_t icon, MouseButton button) {
  auto handler = icons.at(icon)->events.click;
  handler(button);
}

void FakeWaysBack::MouseMove(std::size_t icon) {
  auto handler = icons.at(icon)->events.mouseMove;
  handler();
}

void FakeWaysBack::ChooseEntry(std::size_t position) {
  auto handler = entries.at(position)->click;
  handler();
}

}  // namespace wrenfold::fake
