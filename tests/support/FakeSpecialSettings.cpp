#include "support/FakeSpecialSettings.h"

#include <algorithm>

namespace wrenfold::fake {

int FakeSpecialSettingsList::AddEntry(const std::u16string& caption, int imageIndex) {
  entries.push_back({caption, u"", u"", imageIndex, false});
  return Count() - 1;
}

void FakeSpecialSettingsList::DeleteEntry(int index) { entries.erase(entries.begin() + index); }

int FakeSpecialSettingsList::Selected() const {
  const auto found = std::find_if(entries.begin(), entries.end(), [](const Entry& e) { return e.selected; });
  return found == entries.end() ? -1 : static_cast<int>(found - entries.begin());
}

void FakeSpecialSettingsList::Select(int index) {
  const int before = Selected();
  if (before == index) return;
  if (before >= 0) {
    entries[Index(before)].selected = false;
    if (onSelectItem) onSelectItem(before);
  }
  if (index >= 0 && index < Count()) {
    entries[Index(index)].selected = true;
    if (onSelectItem) onSelectItem(index);
  }
}

void FakeSpecialSettingsList::Sort(const EntryComparer& compare) {
  ++sorts;
  std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    return compare({a.caption, a.description, a.rule}, {b.caption, b.description, b.rule}) < 0;
  });
}

int FakeSpecialSettingsList::AppendIcon(const std::string& path) {
  icons.push_back(path);
  return static_cast<int>(icons.size()) - 1;
}

std::optional<std::u16string> FakeSpecialSettingsList::RunOpenDialog() {
  ++openDialogRuns;
  return chosenFile;
}

bool FakeSpecialSettingsList::AskWarning(const std::u16string& text) {
  warnings.push_back(text);
  return warningAnswer;
}

std::vector<std::u16string> FakeSpecialSettingsList::Captions() const {
  std::vector<std::u16string> captions;
  for (const auto& entry : entries) captions.push_back(entry.caption);
  return captions;
}

bool FakeSpecialSettingsDialog::ShowModal() {
  ++showings;
  if (onShow) onShow();
  hidingOptionsEnabledWhenShown = hidingOptionsEnabled;
  return user ? user(*this) : false;
}

}  // namespace wrenfold::fake
