#pragma once

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <map>

#include "ui/SpecialSettings.h"
#include "win32/UniqueHandle.h"
#include "views/Window.h"

namespace wrenfold {
class SettingsEditor;
}

namespace wrenfold::win32 {

// Command ids of the Special settings page's buttons.
enum class SpecialPageCommand : int { Add = 1301, Edit, Delete };

// The content of the page "Special settings": the list of applications in report style with its icons,
// and the buttons New, Modify and Delete; also the file dialog and the message boxes the page
// shows. It fills its page; places and sizes are those at 96 DPI, scaled.
class SpecialSettingsPage final : public Window, public ISpecialSettingsList {
 public:
  // Made for the settings window's logic, which hears the list's and the buttons' events.
  [[nodiscard]] bool Create(SettingsEditor& logic, HWND page);
  // Fills the page, `size` being the page's client size, at `dpi`.
  void Layout(UINT dpi, SIZE size);
  [[nodiscard]] HWND ListView() const { return list_; }

  // ISpecialSettingsList
  [[nodiscard]] int Count() const override;
  void Clear() override;
  int AddEntry(const std::u16string& caption, int imageIndex) override;
  void DeleteEntry(int index) override;
  [[nodiscard]] std::u16string Caption(int index) const override;
  void SetCaption(int index, const std::u16string& caption) override;
  [[nodiscard]] std::u16string Description(int index) const override;
  void SetDescription(int index, const std::u16string& text) override;
  // The Rule column shows only while some entry has a rule.
  void SetRule(int index, const std::u16string& text) override;
  void SetImage(int index, int imageIndex) override;
  [[nodiscard]] int Selected() const override;
  void Select(int index) override;
  [[nodiscard]] bool SortType() const override { return sorted_; }
  void SetSortType(bool on) override { sorted_ = on; }
  void Sort(const EntryComparer& compare) override;
  void EnableButton(SpecialButton button, bool enabled) override;
  int AppendIcon(const std::string& path) override;
  [[nodiscard]] std::optional<std::u16string> RunOpenDialog() override;
  void ShowMessage(MessageKind kind, const std::u16string& text) override;
  [[nodiscard]] bool AskWarning(const std::u16string& text) override;

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  [[nodiscard]] std::u16string Text(int index, int column) const;
  void SetText(int index, int column, const std::u16string& text);
  void ShowRuleColumn(bool shown);
  void SizeColumns();
  bool ruleColumn_ = false;
  UINT dpi_ = 96;
  LRESULT OnNotify(const NMHDR& header);

  SettingsEditor* logic_ = nullptr;
  HWND list_ = nullptr;
  std::array<HWND, 3> buttons_{};  // by SpecialButton
  std::array<UniqueIcon, 3> glyphs_;
  HIMAGELIST images_ = nullptr;  // the list's icons, owned by the list view
  int imageSide_ = 16;
  UniqueFont font_;
  bool sorted_ = false;
  LPARAM nextKey_ = 1;  // each entry's own key, for sorting
  const EntryComparer* compare_ = nullptr;
  std::map<LPARAM, SpecialEntry> sorting_;
};

}  // namespace wrenfold::win32
