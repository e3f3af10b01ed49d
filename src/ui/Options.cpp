#include "ui/Options.h"

#include "platform/Trace.h"
#include "storage/StartAtLogon.h"

namespace wrenfold {

TfrmOptions::TfrmOptions(OptionsServices services, IOptionsView& view, const ProgramState& state, TTrayer& trayer)
    : services_(services),
      view_(view),
      state_(state),
      trayer_(trayer),
      specialSettingsForm_(view.SpecialSettingsDialog(), services.text),
      help_(services.system, services.shell, state.HelpFile) {
  specialSettingsForm_.OnHelp = [this](int context) { help_.ShowHelp(context); };
}

std::u16string TfrmOptions::VersionCaption() const {
  return services_.text.AnsiToWide(std::string(kApplicationTitle) + " v." + state_.VersionString + " (EN)");
}

void TfrmOptions::Reset() {
  SortColumn = PreviousSortColumn = 0;
  SortAscending = true;
  SavedSortType = false;
  WorkingSpecialSettings.Clear();
  ShownSpecialSettings.Clear();
  view_.SelectPage(static_cast<int>(OptionsPage::Common));
  helpContext_ = kCommonHelpContext;
}

void TfrmOptions::ShowSplash() {
  view_.ShowSplash();
  splashAlive_ = true;
  view_.SetTimerEnabled(TimerId::SplashTimer, true);
}

CommonPageState TfrmOptions::CommonPage() const {
  using enum OptionsCheckBox;
  return {view_.TrayingDestination(), view_.Checked(cbReplMinWithTray), view_.Checked(cbHideByRC),
          view_.Checked(cbShowOnFocusSteal), view_.Checked(cbSkipAnimation)};
}

void TfrmOptions::WriteSettingsFile(SettingsWrite mode) {
  ApplyStartAtLogon(services_.system, state_.StartupFolder, state_.ExePath,
                    view_.Checked(OptionsCheckBox::cbStartAtLogon));
  StoreSettingsFile(services_.files, state_.SettingsFilePath(), CommonPage(), DontShow, WorkingSpecialSettings, mode);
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

void TfrmOptions::Settings1Click() {
  // The disabled item is what says the window is open; its edits stay as they are.
  if (!view_.MenuItemEnabled(MenuItemId::Settings1)) {
    view_.BringLastActivePopupForward();
    return;
  }
  view_.EnableMenuItem(MenuItemId::Settings1, false);
  using enum OptionsCheckBox;
  view_.SetChecked(cbStartAtLogon, StartAtLogonShortcutExists(services_.system, state_.StartupFolder));
  const auto& defaults = trayer_.DefaultSettings();
  view_.SetTrayingDestination(static_cast<int>(defaults.RClickMinDest));
  view_.SetChecked(cbReplMinWithTray, defaults.ReplMinWithTray);
  view_.SetChecked(cbHideByRC, defaults.HideByRC);
  view_.SetChecked(cbShowOnFocusSteal, defaults.ShowOnFocusSteal);
  view_.SetChecked(cbSkipAnimation, defaults.SkipAnimation);
  WorkingSpecialSettings = trayer_.SpecialSettings().Clone();
  view_.ShowNormal();
}

void TfrmOptions::FormShow() {
  ShownSpecialSettings = WorkingSpecialSettings.Clone();
  ShownCommonValues = CommonPage();
  RefillSpecialSettings();
}

bool TfrmOptions::HasUnsavedChanges() const {
  const auto now = CommonPage();
  const auto& shown = ShownCommonValues;
  if (now.rgTrayingDestination != shown.rgTrayingDestination) return true;
  if (now.cbReplMinWithTray != shown.cbReplMinWithTray || now.cbHideByRC != shown.cbHideByRC ||
      now.cbShowOnFocusSteal != shown.cbShowOnFocusSteal || now.cbSkipAnimation != shown.cbSkipAnimation) {
    return true;
  }
  if (WorkingSpecialSettings.Count() != ShownSpecialSettings.Count()) return true;
  // The Special settings page never reorders the list: position by position is enough.
  for (std::size_t i = 0; i < WorkingSpecialSettings.Count(); ++i) {
    if (!WorkingSpecialSettings[i].SameAs(ShownSpecialSettings[i])) return true;
  }
  return false;
}

void TfrmOptions::ConfirmPopupsOption() {
  if (view_.Checked(OptionsCheckBox::cbShowOnFocusSteal) || DontShow.DontShowPopupsConf) return;
  // The answer is kept in memory only; the next Save writes it.
  if (!AskDontShowAgain(view_.DlgDontShowAgainLarge(), kPopupsQuestion, DontShow.DontShowPopupsConf)) {
    view_.SetChecked(OptionsCheckBox::cbShowOnFocusSteal, true);
  }
}

void TfrmOptions::TntBitBtnOkClick() {
  const auto common = CommonPage();
  auto& defaults = trayer_.DefaultSettings();
  defaults.RClickMinDest = common.rgTrayingDestination == static_cast<int>(TrayingDestination::Hide)
                               ? TrayingDestination::Hide
                               : TrayingDestination::Tray;
  defaults.ReplMinWithTray = common.cbReplMinWithTray;
  defaults.HideByRC = common.cbHideByRC;
  defaults.ShowOnFocusSteal = common.cbShowOnFocusSteal;
  defaults.SkipAnimation = common.cbSkipAnimation;
  trayer_.SetSpecialSettings(WorkingSpecialSettings.Clone());
  // A new file renamed over the old one: a write that fails leaves the previous file whole, and
  // the error ends Save here with the window open.
  WriteSettingsFile(SettingsWrite::FromScratch);
  view_.EnableMenuItem(MenuItemId::Settings1, true);
  view_.Hide();
}

void TfrmOptions::TntBitBtnCancelClick() {
  if (!DontShow.DontShowCancelConf && HasUnsavedChanges()) {
    if (!AskDontShowAgain(view_.DlgDontShowAgain(), kCancelQuestion, DontShow.DontShowCancelConf)) return;
    // A failed write keeps the window open, with the error shown; the answer holds for this run.
    if (DontShow.DontShowCancelConf) WriteDontShowCancelConf(services_.files, state_.SettingsFilePath());
  }
  view_.EnableMenuItem(MenuItemId::Settings1, true);
  view_.Hide();
}

void TfrmOptions::FormClose() {
  if (view_.IsVisible()) {
    TntBitBtnCancelClick();
    return;
  }
  view_.CloseAsMainWindow();
}

void TfrmOptions::TntPageControl1Change() {
  helpContext_ = view_.ActivePage() == static_cast<int>(OptionsPage::SpecialSettings) ? kSpecialSettingsHelpContext
                                                                                       : kCommonHelpContext;
}

}  // namespace wrenfold
