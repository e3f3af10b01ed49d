#include "trayer/Trayer.h"

#include <algorithm>

#include "platform/Trace.h"
#include "trayer/Placement.h"
#include "trayer/WindowHelpers.h"

namespace wrenfold {

namespace {

// How long, in watch passes, Restore all keeps the window put away last in front.
constexpr int kRestoredOrderPasses = 6;
// Receipts asked for one hide, each answered while the window showed, before we stop waiting for
// it to land and take the window as back.
constexpr int kReceiptsPerHide = 3;

}  // namespace

HeldWindows::HeldWindows(const ITextServices& text, IDesktop& desktop, IWaysBack& waysBack, TrayerObservers observers)
    : observers_(std::move(observers)),
      text_(&text),
      desktop_(&desktop),
      waysBack_(&waysBack),
      iconIdentities_(text),
      settings_(text) {}

HeldWindows::~HeldWindows() = default;

int HeldWindows::IndexOfWindow(WindowId window) const {
  for (std::size_t i = 0; i < containers_.size(); ++i) {
    if (containers_[i]->Window == window) return static_cast<int>(i);
  }
  return -1;
}

HeldWindow* HeldWindows::ContainerAt(int index) const {
  if (index < 0 || index >= ContainerCount()) return nullptr;
  return containers_[static_cast<std::size_t>(index)].get();
}

int HeldWindows::IndexOfContainer(const HeldWindow& container) const {
  for (std::size_t i = 0; i < containers_.size(); ++i) {
    if (containers_[i].get() == &container) return static_cast<int>(i);
  }
  return -1;
}

HideState HeldWindows::HideStateOf(HideOnItsWay& hide, WindowId window, Presence now) {
  if (!hide) return HideState::Landed;
  switch (hide.receipt->State()) {
    case ReceiptState::Waiting:
      return HideState::OnItsWay;
    case ReceiptState::TakenHidden:
      break;
    case ReceiptState::TakenShown:
      // Shown again the moment the hide was taken, or (Windows) the answer came before the hide
      // that is still queued behind it: ask again. After a few such answers we stop waiting; the
      // hide stays unconfirmed, and whatever lets the window go sends a show after it.
      if (hide.asked >= kReceiptsPerHide) return HideState::Uncertain;
      ++hide.asked;
      hide.receipt = desktop_->RequestReceipt(window);
      return HideState::OnItsWay;
    case ReceiptState::Unavailable:
      if (now != Presence::Hidden) return HideState::OnItsWay;
      break;
  }
  hide.receipt.reset();
  return HideState::Landed;
}

HeldWindows::HeldLook HeldWindows::LookAt(HeldWindow& container, bool withOwner) {
  HeldLook look;
  look.window = desktop_->PresenceOf(container.Window);
  if (look.window == Presence::Gone) return look;
  // Asked whatever the window shows: a sighting of it hidden is what tells a hide landed where no
  // receipt can be asked.
  look.windowCameBack = HideStateOf(container.WindowHide, container.Window, look.window) != HideState::OnItsWay &&
                        look.window == Presence::Shown;
  if (withOwner && OwnerDiffers(container)) {
    const Presence owner = desktop_->PresenceOf(container.Owner);
    look.ownerCameBack =
        HideStateOf(container.OwnerHide, container.Owner, owner) != HideState::OnItsWay && owner == Presence::Shown;
  }
  return look;
}

bool HeldWindows::CameBackOrGone(HeldWindow& container) {
  const HeldLook look = LookAt(container, false);
  return look.window == Presence::Gone || look.windowCameBack;
}

bool HeldWindows::IsOwnerOfHeld(WindowId window) const {
  return std::any_of(containers_.begin(), containers_.end(), [&](const auto& container) {
    return container->Held && OwnerDiffers(*container) && container->Owner == window;
  });
}

WindowId HeldWindows::TrayWindow(WindowId window, TrayingDestination destination) {
  BusyScope busy(*this);
  if (HoldsWindow(window)) return kNoSuccess;
  return TrayWindow(window, destination, ExePathOfWindow(*desktop_, window));
}

const AppSettings& HeldWindows::SettingsOfWindow(WindowId window, std::string_view exePath) const {
  return settings_.EffectiveFor(exePath, [&] { return NamesOf(window); });
}

WindowId HeldWindows::TrayWindow(WindowId window, TrayingDestination destination, std::string exePath, Why why) {
  BusyScope busy(*this);
  if (HoldsWindow(window)) return kNoSuccess;
  auto container = std::make_unique<HeldWindow>();
  container->Window = window;
  container->Owner = TopLevelOwner(*desktop_, window);
  container->Title = ReadWindowTitle(*desktop_, window);
  container->ExePath = std::move(exePath);
  container->Destination = destination;
  container->ByRule = why == Why::Rule;
  if (const auto* record = FindSettings(container->ExePath); record && record->Narrowed()) {
    container->ClassName = text_->AnsiToWide(desktop_->ClassName(window));
  }
  containers_.push_back(std::move(container));
  const int index = ContainerCount() - 1;
  PutAway(*containers_.back());
  if (containers_[static_cast<std::size_t>(index)]->Held) {
    Trace([&] { return "put away window=" + std::to_string(window.value); });
    return window;
  }
  // Without a way back the window was left as it was; nothing of it stays behind.
  DropContainer(index);
  return kNoSuccess;
}

void HeldWindows::PutAway(HeldWindow& container) {
  if (container.Held || (desktop_->Style(container.Window) & style::Child)) return;
  // An entry in a menu that cannot be opened is no way back.
  if (container.Destination == TrayingDestination::Hide && observers_.menuReachable && !observers_.menuReachable()) {
    Trace([&] { return "no menu to hide behind window=" + std::to_string(container.Window.value); });
    return;
  }
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  // Recorded before anything is hidden: should we die from here on, the next start shows it.
  if (journal_) journal_->Holding(container.Window, container.Owner, container.Destination);
  const auto journal = Clock::now();
  Animate(container.Window, true);
  // The hide is asked for first: it lands whenever the window's program gets to it, and the
  // shell's icon costs more than everything else here together. The window must not stay hidden
  // without its way back, so one that gets none is shown again: the later request wins.
  HideAgain(container, OwnerDiffers(container) ? HeldPart::WindowAndOwner : HeldPart::Window);
  const auto hidden = Clock::now();
  if (!MakeWayBack(container)) {
    if (OwnerDiffers(container) && desktop_->IsWindow(container.Owner)) {
      desktop_->Show(container.Owner, ShowCommand::ShowNoActivate);
    }
    desktop_->Show(container.Window, ShowCommand::Show);
    if (journal_) journal_->Released(container.Window);
    Trace([&] { return "no way back; shown again window=" + std::to_string(container.Window.value); });
    return;
  }
  container.Held = true;
  if (observers_.watchWanted) observers_.watchWanted();
  if (TimingEnabled()) {
    const auto us = [](auto from, auto to) {
      return std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(to - from).count());
    };
    const auto requested = requestStarted_ == Clock::time_point{} ? start : requestStarted_;
    Trace("timing hide-request us=" + us(requested, hidden) + " before=" + us(requested, start) +
          " journal=" + us(start, journal) + " hide=" + us(journal, hidden) + " way_back=" +
          us(hidden, Clock::now()) + " held=" + std::to_string(ContainerCount()));
  }
}

void HeldWindows::HideAgain(HeldWindow& container, HeldPart part) {
  // Each hide gets a receipt of its own: only its answer says that this hide has landed.
  const auto hide = [this](WindowId window, HideOnItsWay& onItsWay) {
    desktop_->Show(window, ShowCommand::Hide);
    onItsWay.receipt = desktop_->RequestReceipt(window);
    onItsWay.asked = 1;
  };
  if (part != HeldPart::Owner) hide(container.Window, container.WindowHide);
  if (part != HeldPart::Window) hide(container.Owner, container.OwnerHide);
}

bool HeldWindows::MakeWayBack(HeldWindow& container) {
  HeldWindow* self = &container;
  if (container.Destination == TrayingDestination::Tray) {
    TrayIconEvents events;
    events.click = [this, self](MouseButton button) { IconMouseClick(*self, button); };
    events.mouseMove = [this, self] { IconMouseMove(*self); };
    auto identity = iconIdentities_.Take(container.ExePath);
    auto port = waysBack_->AddTrayIcon(identity.Identity(), container.ExePath, container.Title, std::move(events));
    if (!port) return false;
    container.WindowIcon = std::make_unique<HeldIcon>();
    container.WindowIcon->Identity = std::move(identity);
    container.WindowIcon->Port = std::move(port);
    return true;
  }
  auto port = waysBack_->AddMenuEntry(container.ExePath, container.Title, [this, self] { EntryClick(*self); });
  if (!port) return false;
  container.MenuEntry = std::make_unique<HeldMenuEntry>();
  container.MenuEntry->Port = std::move(port);
  return true;
}

bool HeldWindows::BringBack(HeldWindow& container) {
  container.Held = false;
  const WindowId window = container.Window;
  bool shown = false;
  if (CameBackOrGone(container)) {
    // The window came back (or went) by itself. A hide of ours that may still be queued for it,
    // or for the owner we hid with it, would land after we let go: a show is sent after it, which
    // wins whichever order the thread takes them in. Without activation: the front stays with
    // whatever the user works in.
    if (container.WindowHide && desktop_->IsWindow(window)) desktop_->Show(window, ShowCommand::ShowNoActivate);
    const bool ownerHidden = OwnerDiffers(container) && desktop_->IsWindow(container.Owner) &&
                             (container.OwnerHide || !desktop_->IsVisible(container.Owner));
    if (ownerHidden) ShowAsPutAway(*desktop_, container.Owner, Activation::Leave);
  } else {
    // Hidden, or our hide still on its way: the show is sent either way, and being the later
    // request, it wins. Each comes back as it went, where it can be seen.
    Animate(window, false);
    if (OwnerDiffers(container) && desktop_->IsWindow(container.Owner)) {
      ShowAsPutAway(*desktop_, container.Owner, Activation::Leave);
    }
    ShowAsPutAway(*desktop_, window, Activation::Activate);
    desktop_->SetForeground(window);
    shown = true;
  }
  // The way back goes while the window comes: taking an icon out waits on the shell, and the
  // user sees both at once.
  container.WindowIcon.reset();
  container.MenuEntry.reset();
  return shown;
}

void HeldWindows::DropListed(const HeldWindow& container) {
  const int index = IndexOfContainer(container);
  if (index >= 0) DropContainer(index);
}

void HeldWindows::DropContainer(int index) {
  // Out of the list first, then gone: removing its icon waits on the shell, and whatever is
  // handled meanwhile finds the list whole.
  auto dropped = std::move(containers_[static_cast<std::size_t>(index)]);
  containers_.erase(containers_.begin() + index);
  const WindowId window = dropped->Window;
  dropped.reset();
  if (journal_) journal_->Released(window);
}

void HeldWindows::ShowAllNow() noexcept {
  for (const auto& container : containers_) {
    if (!container) continue;
    try {
      if (OwnerDiffers(*container) && desktop_->IsWindow(container->Owner)) {
        ShowAsPutAway(*desktop_, container->Owner, Activation::Leave);
      }
      ShowAsPutAway(*desktop_, container->Window, Activation::Activate);
    } catch (...) {
      // As many as we can.
    }
  }
}

WindowId HeldWindows::RestoreWindow(WindowId window) {
  BusyScope busy(*this);
  const int index = IndexOfWindow(window);
  if (index < 0) return kNoSuccess;
  BringBackForUser(*containers_[static_cast<std::size_t>(index)]);
  return IndexOfWindow(window) < 0 ? window : kNoSuccess;
}

bool HeldWindows::BringBackForUser(HeldWindow& container) {
  BusyScope busy(*this);
  if (IndexOfContainer(container) < 0) return false;
  UserBringsBack(container);
  return RestoreContainer(container);
}

bool HeldWindows::RestoreContainer(HeldWindow& container) {
  BusyScope busy(*this);
  if (IndexOfContainer(container) < 0) return false;
  const WindowId window = container.Window;
  const bool shown = container.Held && BringBack(container);
  // Looked for again: nothing changes the list meanwhile, but the container is dropped by what
  // it is, not by where it was.
  DropListed(container);
  Trace([&] { return "brought back window=" + std::to_string(window.value); });
  return shown;
}

std::size_t HeldWindows::RestoreAll() {
  BusyScope busy(*this);
  std::vector<WindowId> shown;
  while (!containers_.empty()) {
    HeldWindow& front = *containers_.front();
    UserBringsBack(front);
    if (BringBack(front)) shown.push_back(front.Window);
    // By what it is: bringing it back waited on the shell.
    DropListed(front);
  }
  restoredOrder_ = {};
  if (shown.size() < 2) return shown.size();
  restoredOrder_.front = shown.back();
  for (const WindowId window : shown) {
    if (!desktop_->IsVisible(window)) restoredOrder_.notYetShown.push_back(window);
  }
  if (!restoredOrder_.notYetShown.empty()) restoredOrder_.passesLeft = kRestoredOrderPasses;
  return shown.size();
}

void HeldWindows::KeepRestoredOrder() {
  auto& order = restoredOrder_;
  if (order.passesLeft <= 0) return;
  --order.passesLeft;
  std::vector<WindowId> landed;
  std::erase_if(order.notYetShown, [&](WindowId window) {
    if (!desktop_->IsWindow(window) || !desktop_->IsVisible(window)) return false;
    landed.push_back(window);
    return true;
  });
  const WindowId now = desktop_->Foreground();
  const bool frontTakenByLateShow = now != order.front && std::find(landed.begin(), landed.end(), now) != landed.end();
  if (frontTakenByLateShow && desktop_->IsWindow(order.front) && desktop_->IsVisible(order.front)) {
    Trace([&] { return "front given back window=" + std::to_string(order.front.value); });
    desktop_->SetForeground(order.front);
  }
  if (order.notYetShown.empty()) order.passesLeft = 0;
}

void HeldWindows::Dispose() {
  ending_ = true;
  (void)RestoreAll();
}

void HeldWindows::RefreshTitle(HeldWindow& container) {
  // Setting a tooltip waits on the shell: whatever is sent to us meanwhile waits for us.
  BusyScope busy(*this);
  if (!container.Held) return;
  auto title = ReadWindowTitle(*desktop_, container.Window);
  if (title == container.Title) return;
  container.Title = title;
  if (container.WindowIcon) container.WindowIcon->Port->SetTooltip(title);
  if (container.MenuEntry) container.MenuEntry->Port->SetCaption(title);
}

void HeldWindows::RestoreIcons() { ForEachIcon(&ITrayIconPort::AddAgain); }

void HeldWindows::RetryRefusedIcons() { ForEachIcon(&ITrayIconPort::RetryIfRefused); }

void HeldWindows::ForEachIcon(void (ITrayIconPort::*ask)()) {
  // Each ask waits on the shell, and what is sent to us meanwhile waits for us. The containers are
  // still looked for again after each ask: nothing here may step on one that went.
  BusyScope busy(*this);
  std::vector<const HeldWindow*> held;
  for (const auto& container : containers_) held.push_back(container.get());
  for (const HeldWindow* container : held) {
    const int index = IndexOfContainer(*container);
    if (index < 0) continue;
    auto& icon = containers_[static_cast<std::size_t>(index)]->WindowIcon;
    if (icon && icon->Port) (icon->Port.get()->*ask)();
  }
}

bool HeldWindows::KeptAway(HeldWindow& container) {
  const HeldLook look = LookAt(container, false);
  if (look.window == Presence::Gone || !look.windowCameBack) return false;
  if (!container.ByRule) return false;
  // Its rule keeps it away until the user brings it back.
  HideAgain(container, HeldPart::Window);
  return true;
}

void HeldWindows::RefreshContainers() {
  BusyScope busy(*this);
  for (bool restored = true; restored;) {
    restored = false;
    for (int i = 0; i < ContainerCount(); ++i) {
      auto& container = *containers_[static_cast<std::size_t>(i)];
      if (!KeptAway(container) && CameBackOrGone(container)) {
        RestoreContainer(container);
        restored = true;
        break;
      }
      RefreshTitle(container);
    }
  }
}

HeldWindow* HeldWindows::LastStillHeld() {
  BusyScope busy(*this);
  while (!containers_.empty()) {
    HeldWindow& last = *containers_.back();
    // One its rule keeps away that came back by itself is hidden again, and is still held.
    if (last.Held && (KeptAway(last) || !CameBackOrGone(last))) return &last;
    RestoreContainer(last);
  }
  return nullptr;
}

void HeldWindows::IconMouseClick(HeldWindow& container, MouseButton button) {
  BusyScope busy(*this);
  if (button != MouseButton::Left) return;
  BringBackForUser(container);
}

void HeldWindows::IconMouseMove(HeldWindow& container) {
  BusyScope busy(*this);
  if (IndexOfContainer(container) < 0) return;
  if (!KeptAway(container) && CameBackOrGone(container)) {
    RestoreContainer(container);
  } else {
    RefreshTitle(container);
  }
}

void HeldWindows::EntryClick(HeldWindow& container) { BringBackForUser(container); }

int HeldWindows::CountCandidateWindows() {
  BusyScope busy(*this);
  return static_cast<int>(Candidates().size());
}

void HeldWindows::CloseAllWindows() {
  BusyScope busy(*this);
  for (const WindowId window : Candidates()) {
    try {
      if (IsOwnWindow(*desktop_, window)) continue;
      if (desktop_->IsVisible(window) && !IsShellWindow(*desktop_, *text_, window)) {
        desktop_->PostSysCommand(window, syscommand::Close);
      }
    } catch (const std::exception&) {
      // This window only: the others still get their turn.
    }
  }
}

void HeldWindows::TrayAllWindows(TrayingDestination destination) { (void)TrayCandidates(destination, nullptr); }

std::size_t HeldWindows::TrayMatching(TrayingDestination destination, const std::function<bool(WindowId)>& wanted) {
  return TrayCandidates(destination, &wanted);
}

std::size_t HeldWindows::TrayCandidates(TrayingDestination destination, const std::function<bool(WindowId)>* wanted) {
  BusyScope busy(*this);
  const auto asker = wanted ? PutAwayAsker::CommandLine : PutAwayAsker::BulkCommand;
  std::size_t held = 0;
  for (const WindowId window : Candidates()) {
    try {
      if (wanted && !(*wanted)(window)) continue;
      // Asked at its turn: an earlier window's owner may have gone with it. Its hide may still be
      // on the way, so an owner hidden with a window held already is passed over too: one way
      // back per program window.
      PutAwayFacts facts;
      const auto verdict = MayPutAway(window, asker, &facts);
      if (verdict != PutAwayVerdict::Allowed) {
        Trace([&] {
          return "passed over window=" + std::to_string(window.value) + " reason=" + std::string(VerdictName(verdict));
        });
        if (verdict == PutAwayVerdict::AboveUs && wanted && observers_.outOfReach) observers_.outOfReach(window);
        continue;
      }
      if (TrayWindow(window, destination, std::move(facts.exePath)) == window) ++held;
    } catch (const std::exception&) {
      // This window only.
    }
  }
  return held;
}

std::size_t HeldWindows::RestoreMatching(const std::function<bool(WindowId)>& wanted) {
  BusyScope busy(*this);
  std::vector<WindowId> matching;
  for (const auto& container : containers_) {
    if (wanted(container->Window)) matching.push_back(container->Window);
  }
  std::size_t back = 0;
  for (const WindowId window : matching) {
    // Looked for again: an earlier one's show may have let it go.
    const int index = IndexOfWindow(window);
    if (index >= 0 && BringBackForUser(*containers_[static_cast<std::size_t>(index)])) ++back;
  }
  return back;
}

void HeldWindows::WatchWindows() {
  // Letting a window back removes its icon, which waits on the shell: the list is ours until the
  // pass is over.
  BusyScope busy(*this);
  const TimedScope timed("watch", [this] { return " held=" + std::to_string(ContainerCount()); });
  try {
    KeepRestoredOrder();
    for (int i = 0; i < ContainerCount();) {
      auto& container = *containers_[static_cast<std::size_t>(i)];
      const HeldLook look = LookAt(container, true);
      if (look.window == Presence::Gone) {
        // Closed while held: its way back goes, and an owner hidden with it comes back.
        Trace([&] { return "watch dropped window=" + std::to_string(container.Window.value); });
        BringBack(container);
        DropListed(container);
        continue;
      }
      if (!look.windowCameBack && !look.ownerCameBack) {
        ++i;
        continue;
      }
      // A window put away by its rule stays away until the user brings it back.
      const auto names = [&] { return SettingsLookup::WindowNames{container.Title, container.ClassName}; };
      const bool letBack = !container.ByRule && settings_.EffectiveFor(container.ExePath, names).ShowOnFocusSteal;
      Trace([&] {
        return std::string(letBack ? "watch let back" : "watch hid again") + " window=" +
               std::to_string(container.Window.value);
      });
      if (letBack) {
        BringBack(container);
        DropListed(container);
        continue;
      }
      HideAgain(container, look.windowCameBack && look.ownerCameBack ? HeldPart::WindowAndOwner
                           : look.windowCameBack                     ? HeldPart::Window
                                                                     : HeldPart::Owner);
      ++i;
    }
  } catch (const std::exception&) {
    // The pass ends here; the next one starts afresh.
  }
}

void HeldWindows::Animate(WindowId window, bool away) {
  if (ending_ || DefaultSettings().SkipAnimation) return;
  const WindowId tray = desktop_->FindTopLevel("Shell_TrayWnd");
  const WindowId notify = tray ? desktop_->FindChild(tray, "TrayNotifyWnd") : WindowId{};
  if (!notify) return;
  const Rect windowRect = desktop_->WindowRect(window);
  const Rect notifyRect = desktop_->WindowRect(notify);
  desktop_->AnimateCaption(window, away ? windowRect : notifyRect, away ? notifyRect : windowRect);
}

}  // namespace wrenfold
