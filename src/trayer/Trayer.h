#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Desktop.h"
#include "platform/Text.h"
#include "settings/SettingsIndex.h"
#include "settings/TraySettings.h"
#include "trayer/HoldJournalPort.h"
#include "trayer/IconIdentities.h"
#include "trayer/PutAwayRule.h"

namespace wrenfold {

class HeldWindows;

// Makes the trayer busy for a scope and puts back what it found on every way out, so that an
// operation inside another leaves the outer one busy.
class BusyScope {
 public:
  explicit BusyScope(HeldWindows& trayer);
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  HeldWindows& trayer_;
  bool previous_;
};
class HeldWindow;

// A held window's icon in the notification area. Its events reach the trayer with its container.
class HeldIcon {
 public:
  HeldIconIdentities::Lease Identity;  // before Port: its place is free only once the icon is out
  std::unique_ptr<ITrayIconPort> Port;
};

// A hidden window's entry at the top of the main tray menu; its click reaches the trayer with
// its container.
class HeldMenuEntry {
 public:
  std::unique_ptr<IMenuEntryPort> Port;
};

// A hide of ours asked of a window, until it is known to have landed. Only the window seen hidden,
// or a receipt answered while it is hidden, says so: a thread takes sent messages (the receipt's)
// before posted ones (on Windows, the hide), so an answer while the window shows says only that
// its thread is alive.
struct HideOnItsWay {
  std::unique_ptr<IReceipt> receipt;  // none once the hide is known to have landed
  int asked = 1;                      // receipts asked for this hide
  // True while the hide may still be queued for the window: whatever lets the window go must
  // send a show after it.
  [[nodiscard]] explicit operator bool() const { return receipt != nullptr; }
};

// What is known of a hide of ours.
enum class HideState {
  Landed,     // seen to have landed
  OnItsWay,   // not yet taken, as far as we can tell: wait
  Uncertain,  // the window shows and its thread keeps answering: we stop waiting, and take it as
              // back; our hide may still be queued behind the answers
};

// Which of a held window and its owner a request is for.
enum class HeldPart { Window, Owner, WindowAndOwner };

// One window put away.
class HeldWindow {
 public:
  WindowId Window;
  WindowId Owner;          // the window that stands for its application; may be the window, or null
  std::u16string Title;    // kept current while held
  std::string ExePath;     // empty when it cannot be told
  std::u16string ClassName;  // asked only of the windows of an application whose record is narrowed
  TrayingDestination Destination = TrayingDestination::Tray;
  bool Held = false;
  // Put away by its application's rule as it opened: it stays away, whatever its program does,
  // until the user brings it back.
  bool ByRule = false;
  // Our hides on their way: another program's window takes a request when its thread next pumps,
  // so until the hide has landed, "visible" does not mean it came back by itself.
  HideOnItsWay WindowHide;
  HideOnItsWay OwnerHide;
  std::unique_ptr<HeldIcon> WindowIcon;  // only while held with Tray
  std::unique_ptr<HeldMenuEntry> MenuEntry;   // only while held with Hide
};

// What the trayer tells the program around it, and asks of it.
struct TrayerObservers {
  // Called once a window is held, for whoever runs the watch.
  std::function<void()> watchWanted;
  // Whether the main tray menu can be opened: without it an entry there is no way back, and a
  // window is not hidden behind one. Always reachable when not given.
  std::function<bool()> menuReachable;
  // A window the command line asked for runs above us (as administrator), out of our reach; it
  // was passed over.
  std::function<void(WindowId)> outOfReach;
};

// The one trayer: the windows put away, the defaults and the per-application settings. The
// per-application list is only ever replaced as a whole, so the lookup index always matches it.
class HeldWindows {
 public:
  HeldWindows(const ITextServices& text, IDesktop& desktop, IWaysBack& waysBack, TrayerObservers observers = {});
  ~HeldWindows();
  HeldWindows(const HeldWindows&) = delete;
  HeldWindows& operator=(const HeldWindows&) = delete;

  [[nodiscard]] AppSettings& DefaultSettings() { return settings_.Defaults(); }
  [[nodiscard]] const AppSettings& DefaultSettings() const { return settings_.Defaults(); }

  // The special settings of the executable at `exePath` (only its file name counts, without
  // regard to letter case; the first match wins), or null. Borrowed until the list is replaced.
  [[nodiscard]] const AppSettings* FindSettings(std::string_view exePath) const { return settings_.Find(exePath); }
  // The settings that apply to one window of the executable: its application's record when that
  // takes the window (a record narrowed to some windows by title or class), else the defaults.
  [[nodiscard]] const AppSettings& SettingsOfWindow(WindowId window, std::string_view exePath) const;
  [[nodiscard]] const SettingsLookup& Lookup() const { return settings_; }

  // Whether `window` may be put away, by the rule of whoever asks: Allowed, or the first reason
  // that rule refuses it for. `facts`, when given, gets what was learnt of the window on the way.
  [[nodiscard]] PutAwayVerdict MayPutAway(WindowId window, PutAwayAsker asker, PutAwayFacts* facts = nullptr) const;

  [[nodiscard]] const AppSettingsList& SpecialSettings() const { return settings_.Special(); }
  // Takes the list over; the list held before is destroyed.
  void SetSpecialSettings(AppSettingsList list) { settings_.SetSpecial(std::move(list)); }
  // Takes the defaults and the per-application list of the settings as read (the don't-ask-again
  // answers are the settings window's).
  void TakeSettings(Settings settings) { settings_.Take(std::move(settings.Defaults), std::move(settings.Special)); }

  // Puts a window away; gives the window when it is held afterwards, else kNoSuccess. A window
  // that cannot be given a way back (the shell refuses its icon) is not hidden.
  WindowId TrayWindow(WindowId window, TrayingDestination destination);
  // The same, for a caller that has asked for the window's executable already; a window put away
  // by its application's rule stays away until the user brings it back.
  enum class Why { User, Rule };
  WindowId TrayWindow(WindowId window, TrayingDestination destination, std::string exePath, Why why = Why::User);
  // Brings a window back and drops its container; gives the window, or kNoSuccess when no
  // container held it.
  WindowId RestoreWindow(WindowId window);
  // The same for a container in hand (an icon's or entry's own); nothing when it is no longer
  // in the list. True when the window was sent its show (not when it had come back by itself or
  // was gone).
  bool RestoreContainer(HeldWindow& container);
  // The user brings a held window back (its icon, its entry, the held windows' list, a shortcut,
  // a command): as RestoreContainer, and a window its rule put away stays out of the rule's way
  // while it lives.
  bool BringBackForUser(HeldWindow& container);
  // Brings every window back, oldest first, and empties the list; gives how many were sent their
  // show.
  std::size_t RestoreAll();
  // Whether the user brought this window back (and a rule must leave it alone while it lives).
  [[nodiscard]] bool BroughtBackByUser(WindowId window) const { return broughtBack_.count(window.value) > 0; }
  // A window of that handle was made anew: whatever the user did with the old one is forgotten.
  void WindowMade(WindowId window) { broughtBack_.erase(window.value); }
  // Brings everything back without animation; the trayer holds nothing afterwards.
  void Dispose();

  [[nodiscard]] int IndexOfWindow(WindowId window) const;
  [[nodiscard]] bool HoldsWindow(WindowId window) const { return IndexOfWindow(window) >= 0; }
  [[nodiscard]] int ContainerCount() const { return static_cast<int>(containers_.size()); }
  [[nodiscard]] HeldWindow* ContainerAt(int index) const;

  // The container of the window put away last that is still held, or null. Windows put away
  // after it that closed or came back by themselves are let go on the way, as the menu's refresh
  // lets them go; a window whose hide is still on its way is held.
  [[nodiscard]] HeldWindow* LastStillHeld();

  // Drops the containers of windows that closed or came back by themselves, and brings every
  // tooltip and entry up to date with its window's title. Run before the main tray menu opens.
  void RefreshContainers();
  void RefreshTitle(HeldWindow& container);

  // The shell made a new notification area: every held window's icon is added again.
  void RestoreIcons();
  // Asks the shell again for the held windows' icons it refused.
  void RetryRefusedIcons();

  // Whether the watch has anything to do: windows held, or a Restore all whose shows still land.
  [[nodiscard]] bool NeedsWatching() const { return !containers_.empty() || restoredOrder_.passesLeft > 0; }

  // Busy while an operation changes the list of held windows (and while the program is not yet
  // or no longer in service), so that the watch never runs in the middle of one. While the thread
  // waits on the shell inside such an operation, messages sent by other programs (the shell's icon
  // callbacks, the session's end) are handled: those that would change the list wait until the
  // operation is over.
  [[nodiscard]] bool Busy() const { return busy_; }
  // Whether an event sent to us from outside (an icon's click, a new notification area) may be
  // handled now: not while an operation on the held windows is under way (waiting on the shell,
  // say), for it would change what that operation works on. The host hands it in again later.
  [[nodiscard]] bool TakesSentEvents() const { return !busy_; }

  // Events of the ways back. Each may end with the container (and its icon or entry) destroyed.
  void IconMouseClick(HeldWindow& container, MouseButton button);
  void IconMouseMove(HeldWindow& container);
  void EntryClick(HeldWindow& container);

  // Bulk commands over every candidate window: a visible top-level window with a title that is
  // not blank. Each window is handled on its own; one that fails is skipped, and one the bulk
  // commands' rule refuses (MayPutAway) is passed over.
  [[nodiscard]] int CountCandidateWindows();
  void CloseAllWindows();
  void TrayAllWindows(TrayingDestination destination);
  // As TrayAllWindows, for the candidates that `wanted` takes, by the command line's rule (tool
  // windows never); gives how many were put away.
  std::size_t TrayMatching(TrayingDestination destination, const std::function<bool(WindowId)>& wanted);
  // Brings back every held window that `wanted` takes; gives how many were sent their show.
  std::size_t RestoreMatching(const std::function<bool(WindowId)>& wanted);
  // One pass of the half-second watch: a held window that showed itself again is let back or
  // hidden again, as its application's settings say.
  void WatchWindows();

  // Hides a held window, or its owner, or both, that showed itself again; it keeps its way back.
  void HideAgain(HeldWindow& container, HeldPart part);
  // Last resort when the program is about to die: every held window and owner is asked to show,
  // nothing else is touched.
  void ShowAllNow() noexcept;

  // The journal that held windows are recorded in; none when not set.
  void SetJournal(IHoldJournal* journal) { journal_ = journal; }
  // For a scope, the request being served came in at `started` (a hook report, say): the time to
  // the hide request is measured from it when timing lines are asked for.
  class TimedRequest {
   public:
    TimedRequest(HeldWindows& trayer, std::chrono::steady_clock::time_point started) : trayer_(trayer) {
      trayer_.requestStarted_ = started;
    }
    ~TimedRequest() { trayer_.requestStarted_ = {}; }
    TimedRequest(const TimedRequest&) = delete;
    TimedRequest& operator=(const TimedRequest&) = delete;

   private:
    HeldWindows& trayer_;
  };

  void PutAway(HeldWindow& container);
  // True when the window was sent its show; false when it came back by itself or is gone.
  bool BringBack(HeldWindow& container);
  // Destroys the container at `index` and takes it out of the list.
  void DropContainer(int index);
  // The same for a container found by what it is; nothing when it is no longer listed.
  void DropListed(const HeldWindow& container);

 private:
  friend class BusyScope;
  bool busy_ = false;
  TrayerObservers observers_;
  std::chrono::steady_clock::time_point requestStarted_{};
  // Nothing animates from the end on, whatever the user's defaults say.
  bool ending_ = false;
  // The candidates of a bulk command, in the platform's enumeration order: visible top-level
  // windows with a title that is not blank.
  [[nodiscard]] std::vector<WindowId> Candidates() const;
  // The first of `reasons` that holds for the window, or Allowed; each is a test of MayPutAway.
  [[nodiscard]] PutAwayVerdict FirstRefusal(std::span<const PutAwayVerdict> reasons, WindowId window,
                                            PutAwayAsker asker, PutAwayFacts& facts) const;
  // The title and class that a record narrowed to some windows looks at, as the window has them now.
  [[nodiscard]] SettingsLookup::WindowNames NamesOf(WindowId window) const;

  [[nodiscard]] bool MakeWayBack(HeldWindow& container);
  void Animate(WindowId window, bool away);
  // The window no longer exists, or shows although no hide of ours is on its way to it.
  [[nodiscard]] bool CameBackOrGone(HeldWindow& container);
  // What is known of a hide asked of `window`: landed once the window is seen hidden or a receipt
  // is answered while it is hidden. A receipt answered while it shows is asked again, a few times
  // at most; after that we stop waiting, and the hide stays unconfirmed.
  [[nodiscard]] HideState HideStateOf(HideOnItsWay& hide, WindowId window, Presence now);
  // One look at a held window (and, when asked, its owner).
  struct HeldLook {
    Presence window = Presence::Gone;
    bool windowCameBack = false;  // it shows, and no hide of ours is on its way to it
    bool ownerCameBack = false;   // the same for the owner hidden with it
  };
  [[nodiscard]] HeldLook LookAt(HeldWindow& container, bool withOwner);
  [[nodiscard]] int IndexOfContainer(const HeldWindow& container) const;
  // Asks something of every held window's icon; each ask waits on the shell.
  void ForEachIcon(void (ITrayIconPort::*ask)());
  std::size_t TrayCandidates(TrayingDestination destination, const std::function<bool(WindowId)>* wanted);
  // A window put away by its rule that showed itself again is hidden again: true when it was.
  [[nodiscard]] bool KeptAway(HeldWindow& container);
  [[nodiscard]] bool OwnerDiffers(const HeldWindow& container) const {
    return container.Owner && container.Owner != container.Window;
  }
  // A window hidden with a held window: it has its way back through that container.
  [[nodiscard]] bool IsOwnerOfHeld(WindowId window) const;
  // Shows to other programs land when those programs get to them, in any order: after Restore
  // all, one that lands late takes the front from the window put away last. For a few watch
  // passes, a window of that command that has just appeared and taken the front gives it back.
  // Only a window that was not yet shown at the previous look counts, so a window the user
  // clicks keeps the front.
  void KeepRestoredOrder();
  struct RestoredOrder {
    WindowId front;
    std::vector<WindowId> notYetShown;
    int passesLeft = 0;
  } restoredOrder_;

  const ITextServices* text_;
  IDesktop* desktop_ = nullptr;
  IWaysBack* waysBack_ = nullptr;
  HeldIconIdentities iconIdentities_;
  std::vector<std::unique_ptr<HeldWindow>> containers_;
  SettingsLookup settings_;
  IHoldJournal* journal_ = nullptr;
  // Windows put away by a rule that the user brought back, while they live.
  std::set<std::uintptr_t> broughtBack_;
  void UserBringsBack(const HeldWindow& container) {
    if (container.ByRule) broughtBack_.insert(container.Window.value);
  }
};

inline BusyScope::BusyScope(HeldWindows& trayer) : trayer_(trayer), previous_(std::exchange(trayer.busy_, true)) {}
inline BusyScope::~BusyScope() { trayer_.busy_ = previous_; }

}  // namespace wrenfold
