#include "ui/SpecialSettings.h"

#include "platform/Error.h"
#include "settings/SettingsIndex.h"
#include "trayer/WindowHelpers.h"
#include "ui/Options.h"
#include "verinfo/VerInfo.h"

namespace wrenfold {

// --- TSpecialSettingsForm ---------------------------------------------------------------------------

bool TSpecialSettingsForm::EditSettings(TTraySettings& record, std::u16string& description) {
  using enum SpecialCheckBox;
  view_.SetChecked(CBUseWrenfold, record.UseWrenfold);
  UpdateHidingOptions();  // as the box's own change would
  view_.SetMinimizeDestination(static_cast<int>(record.RClickMinDest));
  view_.SetChecked(CBReplMinWithTray, record.ReplMinWithTray);
  view_.SetChecked(CBHideByRC, record.HideByRC);
  view_.SetChecked(CBShowOnFocusSteal, record.ShowOnFocusSteal);
  view_.SetChecked(CBPutAwayOnOpen, record.PutAwayOnOpen);
  view_.SetPattern(SpecialPattern::WindowTitle, record.WindowTitle);
  view_.SetPattern(SpecialPattern::WindowClass, record.WindowClass);
  view_.SetCaption(std::u16string(kSettingsForCaption) + u" " + text_.AnsiToWide(record.AppName));
  view_.SetDescription(description);
  if (!view_.ShowModal()) return false;

  record.UseWrenfold = view_.Checked(CBUseWrenfold);
  record.RClickMinDest =
      view_.MinimizeDestination() == static_cast<int>(TrayingDestination::Hide) ? TrayingDestination::Hide
                                                                                 : TrayingDestination::Tray;
  record.ReplMinWithTray = view_.Checked(CBReplMinWithTray);
  record.HideByRC = view_.Checked(CBHideByRC);
  record.ShowOnFocusSteal = view_.Checked(CBShowOnFocusSteal);
  record.PutAwayOnOpen = view_.Checked(CBPutAwayOnOpen);
  record.WindowTitle = view_.Pattern(SpecialPattern::WindowTitle);
  record.WindowClass = view_.Pattern(SpecialPattern::WindowClass);
  record.AppDescription = view_.Description();
  description = record.AppDescription;
  return true;
}

void TSpecialSettingsForm::UpdateHidingOptions() {
  view_.SetHidingOptionsEnabled(view_.Checked(SpecialCheckBox::CBUseWrenfold));
}

std::u16string RuleSummary(const TTraySettings& record) {
  std::u16string summary = record.PutAwayOnOpen ? u"Away as they open" : u"";
  const auto add = [&](std::u16string_view what, const std::u16string& pattern) {
    if (pattern.empty()) return;
    summary += summary.empty() ? u"" : u"; ";
    summary += std::u16string(what) + u" " + pattern;
  };
  add(u"title", record.WindowTitle);
  add(u"class", record.WindowClass);
  return summary;
}

// --- The Special settings page ------------------------------------------------------------------------

int TfrmOptions::IndexOfAppName(std::string_view name) const {
  const auto wanted = services_.text.AnsiLowerCase(name);
  for (std::size_t i = 0; i < Working.Special.Count(); ++i) {
    if (services_.text.AnsiLowerCase(Working.Special[i].AppName) == wanted) return static_cast<int>(i);
  }
  return -1;
}

void TfrmOptions::DeleteSpecialEntry(int index) {
  Working.Special.Delete(static_cast<std::size_t>(index));
  const int selected = List().Selected();
  if (selected >= 0) List().DeleteEntry(selected);
}

void TfrmOptions::SetSortType(bool on) {
  List().SetSortType(on);
  if (on) List().Sort([this](const SpecialEntry& a, const SpecialEntry& b) { return lvSpecialSettingsCompare(a, b); });
}

void TfrmOptions::RefillSpecialSettings() {
  auto& list = List();
  list.Clear();
  for (std::size_t i = 0; i < Working.Special.Count(); ++i) {
    const auto& record = Working.Special[i];
    // A record without an image gets a fresh icon at every showing; the record itself keeps -1.
    const int image = record.ImageIndex == -1 ? list.AppendIcon(record.AppFullName) : record.ImageIndex;
    const int entry = list.AddEntry(services_.text.AnsiToWide(record.AppName), image);
    list.SetDescription(entry, record.AppDescription);
    list.SetRule(entry, RuleSummary(record));
  }
  SetSortType(SavedSortType);
}

void TfrmOptions::TntFormHide() {
  SavedSortType = List().SortType();
  // The next refill appends the entries in list order.
  List().SetSortType(false);
}

bool TfrmOptions::EditAppSettings() {
  auto& list = List();
  const int entry = list.Selected();
  if (entry < 0) return false;
  const int index = IndexOfAppName(services_.text.WideToAnsi(list.Caption(entry)));
  if (index < 0) return false;
  std::u16string description = list.Description(entry);
  auto& record = Working.Special[static_cast<std::size_t>(index)];
  if (!specialSettingsForm_.EditSettings(record, description)) return false;
  list.SetDescription(entry, description);
  list.SetRule(entry, RuleSummary(record));
  return true;
}

void TfrmOptions::TBBtnAddClick() {
  auto& list = List();
  const auto chosen = list.RunOpenDialog();
  if (!chosen) return;
  const std::string path = services_.text.WideToAnsi(*chosen);
  const std::string name(FileNamePart(path));
  const std::u16string wideName = services_.text.AnsiToWide(name);
  const bool sorted = list.SortType();

  const bool added = IndexOfAppName(name) < 0;
  if (added) {
    auto& record = Working.Special.Add(name);
    record.AppFullName = path;
    if (services_.versions) {
      try {
        record.AppDescription = GetFileDescription(*services_.versions, services_.text, *chosen);
      } catch (const Error&) {
        record.AppDescription.clear();  // no readable version information: no description
      }
    }
    // Switched off until the user says otherwise in the dialog.
    record.UseWrenfold = false;
    list.SetSortType(false);
    const int entry = list.AddEntry(wideName, -1);
    list.Select(entry);
    record.ImageIndex = list.AppendIcon(record.AppFullName);
    list.SetImage(entry, record.ImageIndex);
    list.SetDescription(entry, record.AppDescription);
  } else {
    list.ShowMessage(MessageKind::Information, u"Item " + wideName + u" already exists!");
    const auto lowered = services_.text.WideLowerCase(wideName);
    for (int i = 0; i < list.Count(); ++i) {
      if (services_.text.WideLowerCase(list.Caption(i)) == lowered) {
        list.Select(i);
        break;
      }
    }
  }

  if (!EditAppSettings() && added) {
    // Taken back: the new entry was the last of both lists, so the one before it gets selected.
    const int selected = list.Selected();
    const int index = selected < 0 ? -1 : IndexOfAppName(services_.text.WideToAnsi(list.Caption(selected)));
    if (index >= 0) {
      DeleteSpecialEntry(index);
      list.Select(index - 1);
    }
  }
  SetSortType(sorted);
}

void TfrmOptions::lvSpecialSettingsDblClick() {
  if (List().Selected() < 0) return;
  (void)EditAppSettings();
}

void TfrmOptions::TBBtnDeleteClick() {
  auto& list = List();
  const int entry = list.Selected();
  if (entry < 0) return;
  const auto name = list.Caption(entry);
  if (!list.AskWarning(u"Are you sure that you want to delete special settings for \"" + name + u"\"?")) return;
  const int index = IndexOfAppName(services_.text.WideToAnsi(name));
  if (index >= 0) DeleteSpecialEntry(index);
  list.Select(entry - 1);
}

void TfrmOptions::lvSpecialSettingsEdited(int entry, std::u16string& text) {
  auto& list = List();
  const auto current = list.Caption(entry);
  if (!IsBareFileName(services_.text, text)) {
    list.ShowMessage(MessageKind::Error, u"Invalid file name - \"" + text + u"\"!");
    text = current;
    return;
  }
  const std::string name = services_.text.WideToAnsi(text);
  // Any record counts, the entry's own too: an unchanged name or a change of case only is refused.
  if (IndexOfAppName(name) >= 0) {
    list.ShowMessage(MessageKind::Error, u"File name \"" + text + u"\" already exists!");
    text = current;
    return;
  }
  const int index = IndexOfAppName(services_.text.WideToAnsi(current));
  if (index >= 0) Working.Special[static_cast<std::size_t>(index)].AppName = name;
  list.SetCaption(entry, text);
  if (list.SortType()) SetSortType(true);
}

void TfrmOptions::lvSpecialSettingsColumnClick(int column) {
  PreviousSortColumn = SortColumn;
  SortColumn = column;
  if (!List().SortType()) {
    SetSortType(true);
    SortAscending = true;
  } else {
    SortAscending = !SortAscending;
    SetSortType(true);
  }
}

int TfrmOptions::lvSpecialSettingsCompare(const SpecialEntry& first, const SpecialEntry& second) {
  if (SortColumn != PreviousSortColumn) SortAscending = true;
  return CompareEntries(first, second);
}

int TfrmOptions::CompareEntries(const SpecialEntry& first, const SpecialEntry& second) const {
  const auto& text = services_.text;
  const auto key = [this](const SpecialEntry& entry) -> const std::u16string& {
    return SortColumn == 0 ? entry.caption : SortColumn == 1 ? entry.description : entry.rule;
  };
  const auto a = text.WideLowerCase(key(first));
  const auto b = text.WideLowerCase(key(second));
  if (text.LocaleEqual(a, b)) return 0;
  // Code unit by code unit; a prefix comes first.
  const bool firstSmaller = a < b;
  if (SortAscending) return firstSmaller ? -1 : 1;
  return firstSmaller ? 1 : -1;
}

void TfrmOptions::lvSpecialSettingsSelectItem(int entry) {
  const bool listed = entry >= 0 && entry < List().Count();
  for (const auto button : {SpecialButton::TBBtnAdd, SpecialButton::bEdit, SpecialButton::TBBtnDelete}) {
    List().EnableButton(button, listed);
  }
}

}  // namespace wrenfold
