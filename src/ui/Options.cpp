#include "ui/Options.h"

#include "platform/Trace.h"
#include "storage/StartAtLogon.h"

namespace wrenfold {
namespace {

// The check boxes of the defaults' fields, on the Common and Advanced pages.
struct CommonBox {
  OptionsCheckBox box;
  bool AppSettings::*field;
};
constexpr CommonBox kCommonBoxes[] = {
    {OptionsCheckBox::ReplMinWithTray, &AppSettings::ReplMinWithTray},
    {OptionsCheckBox::HideByRC, &AppSettings::HideByRC},
    {OptionsCheckBox::ShowOnFocusSteal, &AppSettings::ShowOnFocusSteal},
    {OptionsCheckBox::SkipAnimation, &AppSettings::SkipAnimation},
    {OptionsCheckBox::CloseToTray, &AppSettings::CloseToTray},
};

}  // namespace

SettingsEditor::SettingsEditor(OptionsServices services, IOptionsView& view, OptionsPeers peers, const ProgramState& state,
                         HeldWindows& trayer)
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

std::u16string SettingsEditor::VersionCaption() const {
  return services_.text.AnsiToWide(std::string(kApplicationTitle) + " v." + state_.VersionString + " (EN)");
}

void SettingsEditor::Reset() {
  SortColumn = PreviousSortColumn = 0;
  SortAscending = true;
  SavedSortType = false;
  Working.Special.Clear();
  Shown.Special.Clear();
  view_.SelectPage(static_cast<int>(OptionsPage::Common));
  helpContext_ = kCommonHelpContext;
}

void SettingsEditor::ShowVersion() {
  view_.SetCaption(VersionCaption());
  view_.SetStatusText(std::u16string(kCopyrightNotice));
}

Settings SettingsEditor::CommonPage() const {
  Settings page;
  page.Defaults = Working.Defaults;
  const int destination = view_.TrayingDestination();
  page.DestinationChosen = destination >= 0;
  page.Defaults.RClickMinDest =
      destination == static_cast<int>(TrayingDestination::Hide) ? TrayingDestination::Hide : TrayingDestination::Tray;
  for (const auto& box : kCommonBoxes) page.Defaults.*box.field = view_.Checked(box.box);
  return page;
}

Settings SettingsEditor::EditedSettings() const {
  auto edited = CommonPage();
  edited.Special = Working.Special.Clone();
  edited.DontShow = Working.DontShow;
  edited.Shortcuts = shortcutsPage_.Edited();
  return edited;
}

void SettingsEditor::ShowSettings() {
  const auto logon = CurrentLogonStart(services_.system, services_.logonTask, state_.StartupFolder);
  view_.SetChecked(OptionsCheckBox::StartAtLogon, logon.atLogon);
  view_.SetChecked(OptionsCheckBox::StartElevated, logon.withAdminRights);
  view_.SetEnabled(OptionsCheckBox::StartElevated, logon.atLogon);
  Working.Defaults = trayer_.DefaultSettings();
  Working.Special = trayer_.SpecialSettings().Clone();
  Working.Shortcuts = peers_.shortcuts ? peers_.shortcuts->Settings() : ShortcutSettings{};
  view_.SetTrayingDestination(static_cast<int>(Working.Defaults.RClickMinDest));
  for (const auto& box : kCommonBoxes) view_.SetChecked(box.box, Working.Defaults.*box.field);
  shortcutsPage_.Fill(Working.Shortcuts);
  view_.ShowNormal();
}

void SettingsEditor::BecameVisible() {
  Shown = CommonPage();
  Shown.Special = Working.Special.Clone();
  shortcutsPage_.BecameVisible();
  RefillSpecialSettings();
}

bool SettingsEditor::HasUnsavedChanges() const {
  const auto now = CommonPage();
  if (now.Defaults != Shown.Defaults || now.DestinationChosen != Shown.DestinationChosen) return true;
  if (shortcutsPage_.Changed()) return true;
  if (Working.Special.Count() != Shown.Special.Count()) return true;
  // The Special settings page never reorders the list: position by position is enough.
  for (std::size_t i = 0; i < Working.Special.Count(); ++i) {
    if (!Working.Special[i].SameAs(Shown.Special[i])) return true;
  }
  return false;
}

void SettingsEditor::ConfirmPopupsOption() {
  auto& dontShow = Working.DontShow;
  if (view_.Checked(OptionsCheckBox::ShowOnFocusSteal) || dontShow.DontShowPopupsConf) return;
  // The answer is kept in memory only; the next Save writes it.
  if (!AskDontShowAgain(peers_.largeDialog, kPopupsQuestion, dontShow.DontShowPopupsConf)) {
    view_.SetChecked(OptionsCheckBox::ShowOnFocusSteal, true);
  }
}

void SettingsEditor::Save() {
  if (saving_) return;
  saving_ = true;
  const struct Saved {
    bool& saving;
    ~Saved() { saving = false; }
  } savedScope{saving_};
  const auto saved = EditedSettings();
  trayer_.DefaultSettings() = saved.Defaults;
  trayer_.SetSpecialSettings(saved.Special.Clone());
  // Shortcuts the system refuses are kept as chosen: written, and asked for again at the next
  // start. The user is told which ones are not active.
  const auto refused =
      peers_.shortcuts ? peers_.shortcuts->Apply(saved.Shortcuts) : std::vector<ShortcutRefusal>{};
  // The logon start first: its consent prompt may be refused, which leaves it as it was and is
  // told once the rest is saved.
  const LogonStart logon{view_.Checked(OptionsCheckBox::StartAtLogon), view_.Checked(OptionsCheckBox::StartElevated)};
  const auto logonStep =
      ApplyLogonStart(services_.system, services_.logonTask, state_.StartupFolder, state_.ExePath, logon);
  if (logonStep != ElevatedStep::Done) {
    Trace(logonStep == ElevatedStep::Refused ? "logon start kept: administrator rights refused"
                                             : "logon start kept: the task could not change");
  }
  // A new file renamed over the old one: a write that fails leaves the previous file whole, and
  // the error ends Save here with the window open.
  StoreSettingsFile(services_.files, state_.SettingsFilePath(), saved, WithShortcuts::Yes);
  shortcutsPage_.TellNotActive(saved.Shortcuts, refused);
  if (logonStep != ElevatedStep::Done && services_.ui) {
    services_.ui->ShowMessage(std::string(logonStep == ElevatedStep::Refused ? kElevationRefused : kElevationFailed));
  }
  view_.Hide();
  if (peers_.closed) peers_.closed();
}

void SettingsEditor::Cancel() {
  if (saving_) return;
  auto& dontShow = Working.DontShow;
  if (!dontShow.DontShowCancelConf && HasUnsavedChanges()) {
    if (!AskDontShowAgain(peers_.dialog, kCancelQuestion, dontShow.DontShowCancelConf)) return;
    // A failed write keeps the window open, with the error shown; the answer holds for this run.
    if (dontShow.DontShowCancelConf) WriteDontShowCancelConf(services_.files, state_.SettingsFilePath());
  }
  view_.Hide();
  if (peers_.closed) peers_.closed();
}

void SettingsEditor::CloseRequested() {
  if (view_.IsVisible()) {
    Cancel();
    return;
  }
  if (peers_.endProgram) peers_.endProgram();
}

void SettingsEditor::StartAtLogonToggled() {
  view_.SetEnabled(OptionsCheckBox::StartElevated, view_.Checked(OptionsCheckBox::StartAtLogon));
}

void SettingsEditor::PageChanged() {
  helpContext_ = view_.ActivePage() == static_cast<int>(OptionsPage::SpecialSettings) ? kSpecialSettingsHelpContext
                                                                                       : kCommonHelpContext;
}

}  // namespace wrenfold

namespace wrenfold {

void SettingsEditor::OpenHelp() { help_.ShowHelp(helpContext_); }

void SettingsEditor::ContextHelp(std::vector<int> contexts) {
  contexts.push_back(helpContext_);
  help_.ContextHelp(contexts);
}

}  // namespace wrenfold
