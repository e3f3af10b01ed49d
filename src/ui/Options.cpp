#include "ui/Options.h"

#include "platform/Trace.h"
#include "storage/StartAtLogon.h"

namespace wrenfold {

TfrmOptions::TfrmOptions(OptionsServices services, IOptionsView& view, OptionsPeers peers, const ProgramState& state,
                         TTrayer& trayer)
    : services_(services),
      view_(view),
      peers_(std::move(peers)),
      state_(state),
      trayer_(trayer),
      specialSettingsForm_(view.SpecialSettingsDialog(), services.text),
      shortcutsPage_(view.ShortcutsPage()),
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

void TfrmOptions::ShowVersion() {
  view_.SetCaption(VersionCaption());
  view_.SetStatusText(std::u16string(kCopyrightNotice));
}

CommonPageState TfrmOptions::CommonPage() const {
  using enum OptionsCheckBox;
  return {view_.TrayingDestination(), view_.Checked(cbReplMinWithTray), view_.Checked(cbHideByRC),
          view_.Checked(cbShowOnFocusSteal), view_.Checked(cbSkipAnimation)};
}

void TfrmOptions::WriteSettingsFile(const ShortcutSettings* shortcuts) {
  ApplyStartAtLogon(services_.system, state_.StartupFolder, state_.ExePath,
                    view_.Checked(OptionsCheckBox::cbStartAtLogon));
  StoreSettingsFile(services_.files, state_.SettingsFilePath(), CommonPage(), DontShow, WorkingSpecialSettings, shortcuts);
}

void TfrmOptions::ShowSettings() {
  using enum OptionsCheckBox;
  view_.SetChecked(cbStartAtLogon, StartAtLogonShortcutExists(services_.system, state_.StartupFolder));
  const auto& defaults = trayer_.DefaultSettings();
  view_.SetTrayingDestination(static_cast<int>(defaults.RClickMinDest));
  view_.SetChecked(cbReplMinWithTray, defaults.ReplMinWithTray);
  view_.SetChecked(cbHideByRC, defaults.HideByRC);
  view_.SetChecked(cbShowOnFocusSteal, defaults.ShowOnFocusSteal);
  view_.SetChecked(cbSkipAnimation, defaults.SkipAnimation);
  WorkingSpecialSettings = trayer_.SpecialSettings().Clone();
  shortcutsPage_.Fill(peers_.shortcuts ? peers_.shortcuts->Settings() : ShortcutSettings{});
  view_.ShowNormal();
}

void TfrmOptions::FormShow() {
  ShownSpecialSettings = WorkingSpecialSettings.Clone();
  ShownCommonValues = CommonPage();
  shortcutsPage_.FormShow();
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
  if (shortcutsPage_.Changed()) return true;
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
  if (!AskDontShowAgain(peers_.largeDialog, kPopupsQuestion, DontShow.DontShowPopupsConf)) {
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
  // Shortcuts the system refuses are kept as chosen: written, and asked for again at the next
  // start. The user is told which ones are not active.
  const auto shortcuts = shortcutsPage_.Edited();
  const auto refused = peers_.shortcuts ? peers_.shortcuts->Apply(shortcuts) : std::vector<ShortcutRefusal>{};
  // A new file renamed over the old one: a write that fails leaves the previous file whole, and
  // the error ends Save here with the window open.
  WriteSettingsFile(&shortcuts);
  shortcutsPage_.TellNotActive(shortcuts, refused);
  view_.Hide();
  if (peers_.closed) peers_.closed();
}

void TfrmOptions::TntBitBtnCancelClick() {
  if (!DontShow.DontShowCancelConf && HasUnsavedChanges()) {
    if (!AskDontShowAgain(peers_.dialog, kCancelQuestion, DontShow.DontShowCancelConf)) return;
    // A failed write keeps the window open, with the error shown; the answer holds for this run.
    if (DontShow.DontShowCancelConf) WriteDontShowCancelConf(services_.files, state_.SettingsFilePath());
  }
  view_.Hide();
  if (peers_.closed) peers_.closed();
}

void TfrmOptions::FormClose() {
  if (view_.IsVisible()) {
    TntBitBtnCancelClick();
    return;
  }
  if (peers_.endProgram) peers_.endProgram();
}

void TfrmOptions::PagesChange() {
  helpContext_ = view_.ActivePage() == static_cast<int>(OptionsPage::SpecialSettings) ? kSpecialSettingsHelpContext
                                                                                       : kCommonHelpContext;
}

}  // namespace wrenfold

namespace wrenfold {

void TfrmOptions::bHelpClick() { help_.ShowHelp(helpContext_); }

bool TfrmOptions::FormHelp(HelpCommand command, int data, bool& CallHelp) {
  return help_.FormHelp(command, data, CallHelp);
}

void TfrmOptions::ContextHelp(std::vector<int> contexts) {
  contexts.push_back(helpContext_);
  help_.ContextHelp(contexts);
}

}  // namespace wrenfold
