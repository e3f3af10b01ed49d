#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/SpecialSettings.h"

namespace wrenfold::fake {

// The list of applications, its icons, the file dialog and the message boxes, in memory.
class FakeSpecialSettingsList final : public ISpecialSettingsList {
 public:
  struct Entry {
    std::u16string caption;
    std::u16string description;
    std::u16string rule;
    int image = -1;
    bool selected = false;
  };

  [[nodiscard]] int Count() const override { return static_cast<int>(entries.size()); }
  void Clear() override { entries.clear(); }
  int AddEntry(const std::u16string& caption, int imageIndex) override;
  void DeleteEntry(int index) override;
  [[nodiscard]] std::u16string Caption(int index) const override { return entries.at(Index(index)).caption; }
  void SetCaption(int index, const std::u16string& caption) override { entries.at(Index(index)).caption = caption; }
  [[nodiscard]] std::u16string Description(int index) const override { return entries.at(Index(index)).description; }
  void SetDescription(int index, const std::u16string& text) override { entries.at(Index(index)).description = text; }
  void SetRule(int index, const std::u16string& text) override { entries.at(Index(index)).rule = text; }
  void SetImage(int index, int imageIndex) override { entries.at(Index(index)).image = imageIndex; }
  [[nodiscard]] int Selected() const override;
  void Select(int index) override;
  [[nodiscard]] bool SortType() const override { return sorted; }
  void SetSortType(bool on) override { sorted = on; }
  void Sort(const EntryComparer& compare) override;
  void EnableButton(SpecialButton button, bool enabled) override { buttons[button] = enabled; }
  int AppendIcon(const std::string& path) override;
  [[nodiscard]] std::optional<std::u16string> RunOpenDialog() override;
  void ShowMessage(MessageKind kind, const std::u16string& text) override { messages.emplace_back(kind, text); }
  [[nodiscard]] bool AskWarning(const std::u16string& text) override;

  // The captions in the order the list shows them.
  [[nodiscard]] std::vector<std::u16string> Captions() const;

  std::vector<Entry> entries;
  bool sorted = false;
  int sorts = 0;
  std::map<SpecialButton, bool> buttons = {
      {SpecialButton::Add, true}, {SpecialButton::Edit, true}, {SpecialButton::Delete, true}};
  std::vector<std::string> icons;  // the list's icons: the file each image was taken from
  std::optional<std::u16string> chosenFile;  // what the user picks in the file dialog
  int openDialogRuns = 0;
  std::vector<std::pair<MessageKind, std::u16string>> messages;
  std::vector<std::u16string> warnings;
  bool warningAnswer = true;
  // Runs as an entry becomes selected or deselected, as the list view's notification does.
  std::function<void(int)> onSelectItem;

 private:
  [[nodiscard]] std::size_t Index(int index) const { return static_cast<std::size_t>(index); }
};

// The per-application dialog in memory. While it is shown, `user` plays the user and answers
// whether the dialog ended with Ok; without one it ends with Cancel.
class FakeSpecialSettingsDialog final : public ISpecialSettingsView {
 public:
  void SetCaption(const std::u16string& text) override { caption = text; }
  void SetChecked(SpecialCheckBox box, bool checked) override { checks[box] = checked; }
  [[nodiscard]] bool Checked(SpecialCheckBox box) const override { return checks.at(box); }
  void SetMinimizeDestination(int itemIndex) override { destination = itemIndex; }
  [[nodiscard]] int MinimizeDestination() const override { return destination; }
  void SetDescription(const std::u16string& text) override { description = text; }
  [[nodiscard]] std::u16string Description() const override { return description; }
  void SetHidingOptionsEnabled(bool enabled) override { hidingOptionsEnabled = enabled; }
  void SetPattern(SpecialPattern field, const std::u16string& text) override { patterns[field] = text; }
  [[nodiscard]] std::u16string Pattern(SpecialPattern field) const override { return patterns.at(field); }
  [[nodiscard]] bool ShowModal() override;

  // The dialog as a new one is.
  std::u16string caption = u"Settings for:";
  std::map<SpecialCheckBox, bool> checks = {{SpecialCheckBox::UseWrenfold, false},
                                            {SpecialCheckBox::ReplMinWithTray, false},
                                            {SpecialCheckBox::HideByRC, true},
                                            {SpecialCheckBox::ShowOnFocusSteal, true},
                                            {SpecialCheckBox::PutAwayOnOpen, false}};
  std::map<SpecialPattern, std::u16string> patterns = {{SpecialPattern::WindowTitle, u""},
                                                       {SpecialPattern::WindowClass, u""}};
  int destination = 0;
  std::u16string description;
  bool hidingOptionsEnabled = true;
  int showings = 0;
  bool hidingOptionsEnabledWhenShown = true;
  std::function<void()> onShow;  // BecameVisible
  std::function<bool(FakeSpecialSettingsDialog&)> user;
};

}  // namespace wrenfold::fake
