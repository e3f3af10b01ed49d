#include "ui/MainTray.h"

#include "platform/Trace.h"

namespace wrenfold {

namespace {

// A menu command's item is disabled while the command runs, and enabled again however it ends.
class ItemBusy {
 public:
  ItemBusy(ITrayHost& host, MenuItemId item) : host_(host), item_(item) { host_.EnableMenuItem(item_, false); }
  ~ItemBusy() { host_.EnableMenuItem(item_, true); }
  ItemBusy(const ItemBusy&) = delete;
  ItemBusy& operator=(const ItemBusy&) = delete;

 private:
  ITrayHost& host_;
  MenuItemId item_;
};

}  // namespace

MainTray::MainTray(ITrayHost& host, TTrayer& trayer, OpeningRules& rules, IFileSystem& files, IShell& shell,
                   const ProgramState& state, IConfirmDialog& dialog, TfrmOptions& options, TfAbout& about)
    : host_(host),
      trayer_(trayer),
      rules_(rules),
      files_(files),
      shell_(shell),
      state_(state),
      dialog_(dialog),
      options_(options),
      about_(about) {}

void MainTray::WatchWanted() {
  if (timersStarted_) host_.SetTimerEnabled(TimerId::WatchTimer, true);
}

void MainTray::ShowIcon(const std::u16string& tooltip) {
  if (state_.UpdaterPath.empty()) {
    host_.RemoveMenuItem(MenuItemId::UpdateFamily);
    host_.RemoveMenuItem(MenuItemId::ConfigureUpdates);
  }
  tooltip_ = tooltip;
  host_.ShowIcon(tooltip_);
}

void MainTray::StartTimers() {
  host_.ShowSplash();
  splashAlive_ = true;
  host_.SetTimerEnabled(TimerId::SplashTimer, true);
  timersStarted_ = true;
  host_.SetTimerEnabled(TimerId::WatchTimer, true);
}

void MainTray::StartRules() {
  const int taken = rules_.PutAwayOpenWindows();
  if (taken > 0) Trace([&] { return "rules put away " + std::to_string(taken) + " windows open at start"; });
  FollowRules();
}

void MainTray::FollowRules() {
  if (!timersStarted_) return;
  host_.WatchOpenings(rules_.Active());
}

void MainTray::WindowOpened(WindowId window, bool made) {
  if (!rules_.Opened(window, made)) return;
  Trace([&] { return std::string("rule looks at window=") + std::to_string(window.value) + (made ? " made" : " shown"); });
  host_.SetTimerEnabled(TimerId::RulesTimer, true);
}

void MainTray::RulesTimerTimer() {
  if (!rules_.Tick()) host_.SetTimerEnabled(TimerId::RulesTimer, false);
}

void MainTray::IconsRestored() {
  trayer_.RestoreIcons();
  // Refused by the new notification area: asked for again on the watch's ticks.
  if (timersStarted_ && !host_.IconShown()) host_.SetTimerEnabled(TimerId::WatchTimer, true);
  ShowPendingBalloon();
}

void MainTray::IconRightClick() {
  host_.PrepareMenu();
  MenuPopup();
  unsigned command = 0;
  {
    // The watch keeps away while the menu is open: it could drop an entry the menu still shows.
    BusyScope busy(trayer_);
    command = host_.TrackMenu();
  }
  if (command != 0) RunCommand(command);
}

void MainTray::MenuPopup() {
  trayer_.RefreshContainers();
  host_.EnableMenuItem(MenuItemId::RestoreAll, trayer_.ContainerCount() > 0);
  const bool several = trayer_.CountCandidateWindows() > 1;
  host_.EnableMenuItem(MenuItemId::HideAll, several);
  host_.EnableMenuItem(MenuItemId::MinimizeAll, several);
  host_.BringLastActivePopupForward();
}

void MainTray::RunCommand(unsigned command) {
  Trace([&] { return "command " + std::to_string(command); });
  if (host_.ChooseEntry(command)) return;
  switch (static_cast<MenuItemId>(command)) {
    case MenuItemId::Exit: ExitClick(); break;
    case MenuItemId::Settings: SettingsClick(); break;
    case MenuItemId::MinimizeAll: MinimizeAllClick(); break;
    case MenuItemId::HideAll: HideAllClick(); break;
    case MenuItemId::RestoreAll: (void)RestoreAllClick(); break;
    case MenuItemId::CloseAll: CloseAllClick(); break;
    case MenuItemId::Help: HelpClick(); break;
    case MenuItemId::About: AboutClick(); break;
    case MenuItemId::ConfigureUpdates: ConfigureUpdatesClick(); break;
    case MenuItemId::UpdateFamily: UpdateFamilyClick(); break;
    default: break;
  }
  Trace([&] { return "command " + std::to_string(command) + " done"; });
}

void MainTray::MinimizeAllClick() {
  ItemBusy busy(host_, MenuItemId::MinimizeAll);
  trayer_.TrayAllWindows(TrayingDestination::Tray);
}

void MainTray::HideAllClick() {
  ItemBusy busy(host_, MenuItemId::HideAll);
  trayer_.TrayAllWindows(TrayingDestination::Hide);
}

std::size_t MainTray::RestoreAllClick() {
  ItemBusy busy(host_, MenuItemId::RestoreAll);
  return trayer_.RestoreAll();
}

void MainTray::CloseAllClick() {
  ItemBusy busy(host_, MenuItemId::CloseAll);
  auto& dontShow = options_.DontShowAnswers();
  if (!dontShow.DontShowCloseAllConf) {
    if (!AskDontShowAgain(dialog_, kCloseAllQuestion, dontShow.DontShowCloseAllConf)) return;
    // A failed write ends the command here, with the error shown; the answer still holds for this run.
    if (dontShow.DontShowCloseAllConf) WriteDontShowCloseAllConf(files_, state_.SettingsFilePath());
  }
  trayer_.CloseAllWindows();
}

void MainTray::SettingsClick() {
  // The disabled item is what says the window is open; its edits stay as they are.
  if (!host_.MenuItemEnabled(MenuItemId::Settings)) {
    host_.BringLastActivePopupForward();
    return;
  }
  host_.EnableMenuItem(MenuItemId::Settings, false);
  options_.ShowSettings();
}

void MainTray::HelpClick() { options_.Help().ShowHelp(kMenuHelpContext); }

void MainTray::AboutClick() {
  ItemBusy busy(host_, MenuItemId::About);
  Trace("about shown");
  about_.ShowModal();
  Trace("about closed");
}

void MainTray::ConfigureUpdatesClick() { shell_.Open(state_.UpdaterPath, "/updatesetup"); }

void MainTray::UpdateFamilyClick() { shell_.Open(state_.UpdaterPath, "/update /byshortcut"); }

void MainTray::ExitClick() { host_.EndMessageLoop(); }

void MainTray::SplashTimerTimer() {
  host_.SetTimerEnabled(TimerId::SplashTimer, false);
  if (splashAlive_) {
    splashAlive_ = false;
    host_.DestroySplash();
  }
}

void MainTray::WatchTimerTimer() {
  // Not in the middle of an operation on the held windows (a modal loop of one, say): the icons
  // are that operation's until it is over.
  if (trayer_.TakesSentEvents()) trayer_.RetryRefusedIcons();
  if (!state_.HooksActive) return;
  // The shell may have refused the icon (it was busy starting, say): the main icon is the way
  // back for hidden windows, so it is asked for again until it is there.
  if (!host_.IconShown()) host_.ShowIcon(tooltip_);
  ShowPendingBalloon();
  if (trayer_.Busy()) return;
  host_.SetTimerEnabled(TimerId::WatchTimer, false);
  trayer_.WatchWindows();
  // With nothing to watch and the main icon in place, nothing ticks: a window put away starts the
  // watch again.
  if (trayer_.NeedsWatching() || !host_.IconShown()) host_.SetTimerEnabled(TimerId::WatchTimer, true);
}

void MainTray::BringBackLast() {
  TWndContainer* last = trayer_.LastStillHeld();
  if (!last) {
    Trace("nothing held to bring back");
    return;
  }
  // As the user's own bring-back everywhere: a window its rule put away stays back.
  trayer_.BringBackForUser(*last);
}

void MainTray::HeldListShortcut() {
  // As before the tray menu opens: windows that closed or came back by themselves go, titles are
  // brought up to date.
  trayer_.RefreshContainers();
  std::vector<HeldListEntry> entries;
  for (int i = trayer_.ContainerCount() - 1; i >= 0; --i) {
    const TWndContainer& container = *trayer_.ContainerAt(i);
    if (container.Held) entries.push_back({container.Window, container.ExePath, container.Title});
  }
  HeldListChoice choice;
  {
    // The watch keeps away while the list is open: it could drop a window the list still shows.
    BusyScope busy(trayer_);
    choice = host_.Shortcuts().TrackHeldList(entries);
  }
  switch (choice.kind) {
    case HeldListChoice::Kind::Entry:
      // By its window: whatever ran while the list was open may have let it go already.
      if (choice.entry < entries.size()) trayer_.RestoreWindow(entries[choice.entry].window);
      break;
    case HeldListChoice::Kind::RestoreAll:
      (void)RestoreAllClick();
      break;
    case HeldListChoice::Kind::Nothing:
      break;
  }
}

void MainTray::TellShortcutsNotActive(const ShortcutSettings& shortcuts, const std::vector<ShortcutRefusal>& refused) {
  if (refused.empty()) return;
  pendingBalloon_ = Balloon{NotActiveTitle(refused.size()), NotActiveNotice(shortcuts, refused)};
  ShowPendingBalloon();
}

void MainTray::ShowPendingBalloon() {
  // Said once: a balloon the shell does not take is not asked again.
  if (!pendingBalloon_ || !host_.IconShown()) return;
  const auto balloon = std::move(*pendingBalloon_);
  pendingBalloon_.reset();
  (void)host_.Shortcuts().ShowBalloon(balloon.title, balloon.text);
}

}  // namespace wrenfold
