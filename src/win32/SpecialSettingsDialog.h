#pragma once

#include <windows.h>

#include <array>

#include "ui/SpecialSettings.h"
#include "win32/UniqueHandle.h"
#include "win32/Window.h"

namespace wrenfold::win32 {

// Command ids of the per-application dialog's buttons. Ok is IDOK, so that Enter presses it;
// Esc presses nothing, so Cancel is not IDCANCEL.
enum class SpecialSettingsCommand : int {
  TntBitBtnOk = IDOK,
  TntBitBtnCancel = 1101,
  bHelp = 1102,
};

// SpecialSettingsForm: the modal dialog with one application's settings. Places and sizes are
// those of a dialog at 96 DPI, scaled to its DPI; the pictures of the caption buttons are put
// where the captions leave room for them.
class SpecialSettingsDialog final : public Window, public ISpecialSettingsView {
 public:
  [[nodiscard]] bool Create(HWND owner);
  // The dialog's logic; null while there is none.
  void Attach(TSpecialSettingsForm* logic) { logic_ = logic; }

  // ISpecialSettingsView
  void SetCaption(const std::u16string& caption) override;
  void SetChecked(SpecialCheckBox box, bool checked) override;
  [[nodiscard]] bool Checked(SpecialCheckBox box) const override;
  void SetMinimizeDestination(int itemIndex) override;
  [[nodiscard]] int MinimizeDestination() const override;
  void SetDescription(const std::u16string& text) override;
  [[nodiscard]] std::u16string Description() const override;
  void SetHidingOptionsEnabled(bool enabled) override;
  [[nodiscard]] bool ShowModal() override;

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Layout(UINT dpi);
  void PlacePictures(HDC dc);
  void End(bool ok);
  [[nodiscard]] HWND Box(SpecialCheckBox box) const { return boxes_[static_cast<std::size_t>(box)]; }

  TSpecialSettingsForm* logic_ = nullptr;
  HWND descriptionLabel_ = nullptr;  // lAppDescription
  HWND description_ = nullptr;       // eAppDescription
  HWND group_ = nullptr;             // TntGroupBox1, "Hiding options"
  std::array<HWND, 4> boxes_{};      // by SpecialCheckBox
  HWND destinationCaption_ = nullptr;
  HWND destinationFrame_ = nullptr;
  std::array<HWND, 2> destinations_{};  // RGMinimizeDestination's items
  HWND popupsSecondLine_ = nullptr;     // TntLabel1
  std::array<HWND, 3> pictures_{};      // imgMin2, imgMin1, ImgClose1
  std::array<HWND, 3> buttons_{};       // TntBitBtnOk, TntBitBtnCancel, bHelp
  std::array<UniqueIcon, 3> glyphs_;
  HWND tooltips_ = nullptr;
  UniqueFont font_;
  UINT dpi_ = 96;
  bool ended_ = false;
  bool ok_ = false;
};

}  // namespace wrenfold::win32
