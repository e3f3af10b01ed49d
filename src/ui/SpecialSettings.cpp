#include "ui/SpecialSettings.h"

#include "platform/Error.h"
#include "settings/SettingsIndex.h"
#include "trayer/WindowHelpers.h"
#include "ui/Options.h"
#include "verinfo/VerInfo.h"

namespace wrenfold {

// --- AppSettingsEditor ---------------------------------------------------------------------------

bool AppSettingsEditor::EditSettings(AppSettings& record, std::u16string& description) {
  using enum SpecialCheckBox;
  view_.SetChecked(UseWrenfold, record.UseWrenfold);
  UpdateHidingOptions();  // as the box's own change would
  view_.SetMinimizeDestination(static_cast<int>(record.RClickMinDest));
  view_.SetChecked(ReplMinWithTray, record.ReplMinWithTray);
  view_.SetChecked(HideByRC, record.HideByRC);
  view_.SetChecked(ShowOnFocusSteal, record.ShowOnFocusSteal);
  view_.SetChecked(CloseToTray, record.CloseToTray);
  view_.SetChecked(PutAwayOnOpen, record.PutAwayOnOpen);
  view_.SetPattern(SpecialPattern::WindowTitle, record.WindowTitle);
  view_.SetPattern(SpecialPattern::WindowClass, record.WindowClass);
  view_.SetCaption(std::u16string(kSettingsForCaption) + u" " + text_.AnsiToWide(record.AppName));
  view_.SetDescription(description);
  if (!view_.ShowModal()) return false;

  record.UseWrenfold = view_.Checked(UseWrenfold);
  record.RClickMinDest =
      view_.MinimizeDestination() == static_cast<int>(TrayingDestination::Hide) ? TrayingDestination::Hide
                                                                                 : TrayingDestination::Tray;
  record.ReplMinWithTray = view_.Checked(ReplMinWithTray);
  record.HideByRC = view_.Checked(HideByRC);
  record.ShowOnFocusSteal = view_.Checked(ShowOnFocusSteal);
  record.CloseToTray = view_.Checked(CloseToTray);
  record.PutAwayOnOpen = view_.Checked(PutAwayOnOpen);
  record.WindowTitle = view_.Pattern(SpecialPattern::WindowTitle);
  record.WindowClass = view_.Pattern(SpecialPattern::WindowClass);
  record.AppDescription = view_.Description();
  description = record.AppDescription;
  return true;
}

void AppSettingsEditor::UpdateHidingOptions() {
  view_.SetHidingOptionsEnabled(view_.Checked(SpecialCheckBox::UseWrenfold));
}

std::u16string RuleSummary(const AppSettings& record) {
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

int SettingsEditor::IndexOfAppName(std::string_view name) const {
  const auto wanted = services_.text.AnsiLowerCase(name);
  for (std::size_t i = 0; i < Working.Special.Count(); ++i) {
    if (services_.text.AnsiLowerCase(Working.Special[i].AppName) == wanted) return static_cast<int>(i);
  }
  return -1;
}

void SettingsEditor::DeleteSpecialEntry(int index) {
  Working.Special.Delete(static_cast<std::size_t>(index));
  const int selected = List().Selected();
  if (selected >= 0) List().DeleteEntry(selected);
}

void SettingsEditor::SetSortType(bool on) {
  List().SetSortType(on);
  if (on) List().Sort([this](const SpecialEntry& a, const SpecialEntry& b) { return CompareForSort(a, b); });
}

void SettingsEditor::RefillSpecialSettings() {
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

void SettingsEditor::BecameHidden() {
  SavedSortType = List().SortType();
  // The next refill appends the entries in list order.
  List().SetSortType(false);
}

bool SettingsEditor::EditAppSettings() {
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

void SettingsEditor::AddEntry() {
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

void SettingsEditor::EditSelected() {
  if (List().Selected() < 0) return;
  (void)EditAppSettings();
}

void SettingsEditor::DeleteSelected() {
  auto& list = List();
  const int entry = list.Selected();
  if (entry < 0) return;
  const auto name = list.Caption(entry);
  if (!list.AskWarning(u"Are you sure that you want to delete special settings for \"" + name + u"\"?")) return;
  const int index = IndexOfAppName(services_.text.WideToAnsi(name));
  if (index >= 0) DeleteSpecialEntry(index);
  list.Select(entry - 1);
}

void SettingsEditor::EntryRenamed(int entry, std::u16string& text) {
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

void SettingsEditor::ColumnClicked(int column) {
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

int SettingsEditor::CompareForSort(const SpecialEntry& first, const SpecialEntry& second) {
  if (SortColumn != PreviousSortColumn) SortAscending = true;
  return CompareEntries(first, second);
}

int SettingsEditor::CompareEntries(const SpecialEntry& first, const SpecialEntry& second) const {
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

void SettingsEditor::EntrySelected(int entry) {
  const bool listed = entry >= 0 && entry < List().Count();
  for (const auto button : {SpecialButton::Add, SpecialButton::Edit, SpecialButton::Delete}) {
    List().EnableButton(button, listed);
  }
}

}  // namespace wrenfold
