#pragma once

#include <windows.h>

#include "ui/About.h"
#include "views/Window.h"

namespace wrenfold::win32 {

// The about window: the product picture filling its client area, the maker's logo on it. Its
// handlers are AboutBox's; the window only says where a click landed.
class AboutWindow final : public Window, public IAboutView {
 public:
  // Made for the logic that hears its clicks.
  [[nodiscard]] bool Create(AboutBox& logic, HWND owner);

  // IAboutView
  void SetCaption(const std::u16string& caption) override;
  void ShowModal() override;
  void SetModalResult(ModalResult result) override { result_ = result; }

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Sized for its DPI and centred on its screen; the logo's tooltip follows.
  void Layout();
  void MakeTooltip();
  [[nodiscard]] RECT LogoRect() const;
  [[nodiscard]] bool OverLogo(POINT client) const;
  void Paint();

  AboutBox* logic_ = nullptr;
  ModalResult result_ = ModalResult::None;
  HWND tooltip_ = nullptr;  // owned by the window, goes with it
  UINT dpi_ = 96;
  bool pressed_ = false;
};

}  // namespace wrenfold::win32
