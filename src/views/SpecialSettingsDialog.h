#pragma once

#include <windows.h>

#include <array>

#include "ui/SpecialSettings.h"
#include "views/HidingOptionsGroup.h"
#include "win32/UniqueHandle.h"
#include "views/Window.h"

namespace wrenfold::win32 {

// Command ids of the per-application dialog's buttons. Ok is IDOK, so that Enter presses it;
// Esc presses nothing, so Cancel is not IDCANCEL.
enum class SpecialSettingsCommand : int {
  Ok = IDOK,
  Cancel = 1101,
  Help = 1102,
};

// AppEditor: the modal dialog with one application's settings. Places and sizes are
// those of a dialog at 96 DPI, scaled to its DPI; the pictures of the caption buttons are put
// where the captions leave room for them.
class SpecialSettingsDialog final : public Window, public ISpecialSettingsView {
 public:
  SpecialSettingsDialog();
  // Made for the dialog's logic, which hears its buttons.
  [[nodiscard]] bool Create(AppSettingsEditor& logic, HWND owner);

  // ISpecialSettingsView
  void SetCaption(const std::u16string& caption) override;
  void SetChecked(SpecialCheckBox box, bool checked) override;
  [[nodiscard]] bool Checked(SpecialCheckBox box) const override;
  void SetMinimizeDestination(int itemIndex) override;
  [[nodiscard]] int MinimizeDestination() const override;
  void SetDescription(const std::u16string& text) override;
  [[nodiscard]] std::u16string Description() const override;
  void SetHidingOptionsEnabled(bool enabled) override;
  void SetPattern(SpecialPattern field, const std::u16string& text) override;
  [[nodiscard]] std::u16string Pattern(SpecialPattern field) const override;
  [[nodiscard]] bool ShowModal() override;

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The controls, made on first use, as a new dialog has them.
  void MakeContents();
  void Layout(UINT dpi);
  void End(bool ok);
  [[nodiscard]] HWND Box(SpecialCheckBox box) const;

  AppSettingsEditor* logic_ = nullptr;
  HWND descriptionLabel_ = nullptr;
  HWND description_ = nullptr;
  HWND group_ = nullptr;  // "Hiding options"
  HWND useWrenfold_ = nullptr;       // UseWrenfold
  HidingOptionsGroup hidingOptions_;  // its radio group is the destination
  HWND closeToTray_ = nullptr;        // last of the hiding options
  HWND rules_ = nullptr;              // the group of the application's rules
  HWND putAwayOnOpen_ = nullptr;
  std::array<HWND, 2> patternLabels_{};  // by SpecialPattern
  std::array<HWND, 2> patterns_{};
  HWND patternsHint_ = nullptr;
  std::array<HWND, 3> buttons_{};     // Ok, Cancel, Help
  std::array<UniqueIcon, 3> glyphs_;
  UniqueFont font_;
  bool contentsMade_ = false;
  bool ended_ = false;
  bool ok_ = false;
};

}  // namespace wrenfold::win32
