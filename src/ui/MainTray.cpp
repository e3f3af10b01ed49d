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

MainTray::MainTray(ITrayHost& host, HeldWindows& trayer, IFileSystem& files, IShell& shell, const ProgramState& state,
                   IConfirmDialog& dialog, SettingsEditor& options, AboutBox& about)
    : host_(host),
      trayer_(trayer),
      files_(files),
      shell_(shell),
      state_(state),
      dialog_(dialog),
      options_(options),
      about_(about) {}

void MainTray::ShowIcon(const std::u16string& tooltip) {
  if (state_.UpdaterPath.empty()) {
    host_.RemoveMenuItem(MenuItemId::UpdateFamily);
    host_.RemoveMenuItem(MenuItemId::ConfigureUpdates);
  }
  tooltip_ = tooltip;
  host_.ShowIcon(tooltip_);
}

void MainTray::AskForIconAgain() {
  if (!host_.IconShown()) host_.ShowIcon(tooltip_);
  ShowPendingBalloon();
}

void MainTray::IconsRestored() {
  trayer_.RestoreIcons();
  ShowPendingBalloon();
}

void MainTray::IconRightClick() {
  host_.PrepareMenu();
  PrepareMenuItems();
  unsigned command = 0;
  {
    // The watch keeps away while the menu is open: it could drop an entry the menu still shows.
    BusyScope busy(trayer_);
    command = host_.TrackMenu();
  }
  if (command != 0) RunCommand(command);
}

void MainTray::PrepareMenuItems() {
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
    case MenuItemId::Exit: Exit(); break;
    case MenuItemId::Settings: OpenSettings(); break;
    case MenuItemId::MinimizeAll: MinimizeAll(); break;
    case MenuItemId::HideAll: HideAll(); break;
    case MenuItemId::RestoreAll: (void)RestoreAll(); break;
    case MenuItemId::CloseAll: CloseAll(); break;
    case MenuItemId::Help: OpenHelp(); break;
    case MenuItemId::About: ShowAbout(); break;
    case MenuItemId::ConfigureUpdates: ConfigureUpdates(); break;
    case MenuItemId::UpdateFamily: UpdateFamily(); break;
    default: break;
  }
  Trace([&] { return "command " + std::to_string(command) + " done"; });
}

void MainTray::MinimizeAll() {
  ItemBusy busy(host_, MenuItemId::MinimizeAll);
  trayer_.TrayAllWindows(TrayingDestination::Tray);
}

void MainTray::HideAll() {
  ItemBusy busy(host_, MenuItemId::HideAll);
  trayer_.TrayAllWindows(TrayingDestination::Hide);
}

std::size_t MainTray::RestoreAll() {
  ItemBusy busy(host_, MenuItemId::RestoreAll);
  return trayer_.RestoreAll();
}

void MainTray::CloseAll() {
  ItemBusy busy(host_, MenuItemId::CloseAll);
  auto& dontShow = options_.DontShowAnswers();
  if (!dontShow.DontShowCloseAllConf) {
    if (!AskDontShowAgain(dialog_, kCloseAllQuestion, dontShow.DontShowCloseAllConf)) return;
    // A failed write ends the command here, with the error shown; the answer still holds for this run.
    if (dontShow.DontShowCloseAllConf) WriteDontShowCloseAllConf(files_, state_.SettingsFilePath());
  }
  trayer_.CloseAllWindows();
}

void MainTray::OpenSettings() {
  // The disabled item is what says the window is open; its edits stay as they are.
  if (!host_.MenuItemEnabled(MenuItemId::Settings)) {
    host_.BringLastActivePopupForward();
    return;
  }
  host_.EnableMenuItem(MenuItemId::Settings, false);
  options_.ShowSettings();
}

void MainTray::OpenHelp() { options_.Help().ShowHelp(kMenuHelpContext); }

void MainTray::ShowAbout() {
  ItemBusy busy(host_, MenuItemId::About);
  Trace("about shown");
  about_.ShowModal();
  Trace("about closed");
}

void MainTray::ConfigureUpdates() { shell_.Open(state_.UpdaterPath, "/updatesetup"); }

void MainTray::UpdateFamily() { shell_.Open(state_.UpdaterPath, "/update /byshortcut"); }

void MainTray::Exit() { host_.EndMessageLoop(); }

void MainTray::TellOnce(std::u16string title, std::u16string text) {
  pendingBalloon_ = Balloon{std::move(title), std::move(text)};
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
