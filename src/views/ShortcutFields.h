#pragma once

#include <windows.h>

#include <array>

#include "ui/ShortcutsPage.h"
#include "win32/UniqueHandle.h"
#include "views/Window.h"

namespace wrenfold::win32 {

// The content of the page "Shortcuts": a short caption, and per shortcut a label saying what it is
// for, the system's hotkey field and a "Win" box beside it (the field cannot take the Win key). It
// fills its page; places and sizes are those at 96 DPI, scaled.
class ShortcutFields final : public Window, public IShortcutsPageView {
 public:
  [[nodiscard]] bool Create(HWND page);
  // Fills the page, `size` being the page's client size, at `dpi`.
  void Layout(UINT dpi, SIZE size);
  [[nodiscard]] HWND Field(ShortcutId id) const { return fields_[ShortcutIndex(id)]; }

  // IShortcutsPageView
  void SetHotkey(ShortcutId id, Hotkey hotkey) override;
  [[nodiscard]] Hotkey GetHotkey(ShortcutId id) const override;
  void ShowMessage(const std::u16string& text) override;

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:

  HWND caption_ = nullptr;
  std::array<HWND, kShortcutCount> labels_{};  // by shortcut
  std::array<HWND, kShortcutCount> fields_{};
  std::array<HWND, kShortcutCount> winBoxes_{};
  UniqueFont font_;
};

}  // namespace wrenfold::win32
