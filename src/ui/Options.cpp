#include "ui/Options.h"

#include "platform/Trace.h"
#include "storage/StartAtLogon.h"

namespace wrenfold {

TfrmOptions::TfrmOptions(OptionsServices services, IOptionsView& view, const ProgramState& state, TTrayer& trayer)
    : services_(services), view_(view), state_(state), trayer_(trayer) {}

std::u16string TfrmOptions::VersionCaption() const {
  return services_.text.AnsiToWide(std::string(kApplicationTitle) + " v." + state_.VersionString + " (EN)");
}

void TfrmOptions::Reset() {
  SortColumn = PreviousSortColumn = 0;
  SortAscending = true;
  WorkingSpecialSettings.Clear();
  ShownSpecialSettings.Clear();
  view_.SelectPage(0);
}

void TfrmOptions::ShowSplash() {
  view_.ShowSplash();
  splashAlive_ = true;
  view_.SetTimerEnabled(TimerId::SplashTimer, true);
}

void TfrmOptions::WriteSettingsFile(SettingsWrite mode) {
  ApplyStartAtLogon(services_.system, state_.StartupFolder, state_.ExePath, cbStartAtLogon);
  StoreSettingsFile(services_.files, state_.SettingsFilePath(), Common, DontShow, WorkingSpecialSettings,
                              mode);
}

void TfrmOptions::PopupMenu1Popup() {
  trayer_.RefreshContainers();
  view_.EnableMenuItem(MenuItemId::Restoreall1, trayer_.ContainerCount() > 0);
  const bool several = trayer_.CountCandidateWindows() > 1;
  view_.EnableMenuItem(MenuItemId::Hidealltotray1, several);
  view_.EnableMenuItem(MenuItemId::Minimizealltotray1, several);
  view_.BringLastActivePopupForward();
}

namespace {

// A menu command's item is disabled while the command runs, and enabled again however it ends.
class ItemBusy {
 public:
  ItemBusy(IOptionsView& view, MenuItemId item) : view_(view), item_(item) { view_.EnableMenuItem(item_, false); }
  ~ItemBusy() { view_.EnableMenuItem(item_, true); }
  ItemBusy(const ItemBusy&) = delete;
  ItemBusy& operator=(const ItemBusy&) = delete;

 private:
  IOptionsView& view_;
  MenuItemId item_;
};

}  // namespace

void TfrmOptions::Minimizealltotray1Click() {
  ItemBusy busy(view_, MenuItemId::Minimizealltotray1);
  trayer_.TrayAllWindows(TrayingDestination::Tray);
}

void TfrmOptions::Hidealltotray1Click() {
  ItemBusy busy(view_, MenuItemId::Hidealltotray1);
  trayer_.TrayAllWindows(TrayingDestination::Hide);
}

void TfrmOptions::Restoreall1Click() {
  ItemBusy busy(view_, MenuItemId::Restoreall1);
  trayer_.RestoreAll();
}

void TfrmOptions::Closeallwindows1Click() {
  ItemBusy busy(view_, MenuItemId::Closeallwindows1);
  if (!DontShow.DontShowCloseAllConf) {
    if (!AskDontShowAgain(view_.DlgDontShowAgain(), kCloseAllQuestion, DontShow.DontShowCloseAllConf)) return;
    // A failed write ends the command here, with the error shown; the answer still holds for this run.
    if (DontShow.DontShowCloseAllConf) WriteDontShowCloseAllConf(services_.files, state_.SettingsFilePath());
  }
  trayer_.CloseAllWindows();
}

void TfrmOptions::SplashTimerTimer() {
  view_.SetTimerEnabled(TimerId::SplashTimer, false);
  if (splashAlive_) {
    splashAlive_ = false;
    view_.DestroySplash();
  }
}

void TfrmOptions::WatchTimerTimer() {
  if (!state_.HooksActive) return;
  // The shell may have refused the icon (it was busy starting, say): the main icon is the way
  // back for hidden windows, so it is asked for again until it is there.
  if (!view_.TrayIconShown()) view_.ShowTrayIcon(VersionCaption());
  if (TrayerBusy) return;
  view_.SetTimerEnabled(TimerId::WatchTimer, false);
  trayer_.WatchWindows();
  view_.SetTimerEnabled(TimerId::WatchTimer, true);
}

void TfrmOptions::ExitClick() { view_.CloseAsMainWindow(); }

void TfrmOptions::Settings1Click() { view_.ShowNormal(); }

void TfrmOptions::FormClose() {
  if (view_.IsVisible()) {
    // Acts as the Cancel button.
    view_.Hide();
    return;
  }
  view_.CloseAsMainWindow();
}

}  // namespace wrenfold
