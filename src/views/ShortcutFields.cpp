#include "views/ShortcutFields.h"

#include <commctrl.h>

#include <string>

#include "ui/Shortcuts.h"
#include "views/CaptionDrawing.h"
#include "views/Controls.h"
#include "views/Dpi.h"
#include "win32/Hotkeys.h"
#include "win32/Win32Text.h"

namespace wrenfold::win32 {
namespace {

enum ControlId : int {
  kCaptionId = 1401,
  kFirstLabelId = 1410,   // one per shortcut, in their order
  kFirstFieldId = 1420,
  kFirstWinBoxId = 1430,
};

// The page at 96 DPI, its content between the same edges as the Common page's groups.
constexpr Place kCaption{9, 12, 421, 48};
constexpr int kFirstRow = 72;
constexpr int kRowHeight = 32;
constexpr Place kLabel{9, 3, 216, 16};
constexpr Place kField{229, 0, 144, 21};
constexpr Place kWinBox{379, 2, 51, 17};
constexpr int kFontHeight = 13;

// A row's control: its place moved down to the row.
Place InRow(std::size_t row, Place place) {
  return {place.x, kFirstRow + static_cast<int>(row) * kRowHeight + place.y, place.width, place.height};
}

}  // namespace

bool ShortcutFields::Create(HWND page) {
  if (!Window::Create(L"TShortcutsPage", L"", WS_CHILD | WS_VISIBLE, WS_EX_CONTROLPARENT, 0, 0, page)) return false;
  // Made in tab order, row by row: the field, then its box.
  caption_ = CreateControl(Handle(), WC_STATICW, WideOf(kShortcutsCaption), SS_LEFT, kCaptionId);
  for (const ShortcutId id : kShortcutIds) {
    const std::size_t i = ShortcutIndex(id);
    labels_[i] = CreateControl(Handle(), WC_STATICW, WideOf(ShortcutPurpose(id)), SS_OWNERDRAW,
                               kFirstLabelId + static_cast<int>(i));
    fields_[i] = ::CreateWindowExW(WS_EX_CLIENTEDGE, HOTKEY_CLASSW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                                   (i == 0 ? WS_GROUP : 0), 0, 0, 0, 0, Handle(),
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstFieldId + static_cast<int>(i))),
                                   ::GetModuleHandleW(nullptr), nullptr);
    winBoxes_[i] = CreateControl(Handle(), WC_BUTTONW, L"Win", BS_AUTOCHECKBOX | WS_TABSTOP,
                                 kFirstWinBoxId + static_cast<int>(i));
    if (!labels_[i] || !fields_[i] || !winBoxes_[i]) return false;
    // As the system's own shortcut fields do: a key alone, or with Shift only, would be taken from
    // every program, so Ctrl+Alt goes with it.
    ::SendMessageW(fields_[i], HKM_SETRULES, HKCOMB_NONE | HKCOMB_S, MAKELPARAM(HOTKEYF_CONTROL | HOTKEYF_ALT, 0));
  }
  return caption_ != nullptr;
}

void ShortcutFields::Layout(UINT dpi, SIZE size) {
  ::MoveWindow(Handle(), 0, 0, size.cx, size.cy, TRUE);
  font_ = CreateDialogFont(kFontHeight, dpi);
  PlaceControl(caption_, kCaption, font_.Get(), dpi);
  for (std::size_t row = 0; row < fields_.size(); ++row) {
    PlaceControl(labels_[row], InRow(row, kLabel), font_.Get(), dpi);
    PlaceControl(fields_[row], InRow(row, kField), font_.Get(), dpi);
    PlaceControl(winBoxes_[row], InRow(row, kWinBox), font_.Get(), dpi);
  }
}

void ShortcutFields::SetHotkey(ShortcutId id, Hotkey hotkey) {
  const std::size_t i = ShortcutIndex(id);
  ::SendMessageW(fields_[i], HKM_SETHOTKEY, ToHotkeyControl(hotkey), 0);
  SetButtonChecked(winBoxes_[i], (hotkey.modifiers & modifier::Win) != 0);
}

Hotkey ShortcutFields::GetHotkey(ShortcutId id) const {
  const std::size_t i = ShortcutIndex(id);
  const auto value = static_cast<WORD>(::SendMessageW(fields_[i], HKM_GETHOTKEY, 0, 0));
  return FromHotkeyControl(value, ButtonChecked(winBoxes_[i]));
}

void ShortcutFields::ShowMessage(const std::u16string& text) {
  ::MessageBoxW(::GetAncestor(Handle(), GA_ROOT), WideOf(text).c_str(), L"Wrenfold", MB_OK | MB_ICONWARNING);
}

LRESULT ShortcutFields::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The labels and the boxes' captions are drawn so that they fit, whatever font stands in for
  // Tahoma.
  if (message == WM_DRAWITEM) {
    const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (item.CtlType == ODT_STATIC) {
      PaintLabel(item, false);
      return TRUE;
    }
  }
  if (message == WM_NOTIFY) {
    const auto* draw = reinterpret_cast<const NMCUSTOMDRAW*>(lParam);
    const auto id = static_cast<int>(draw->hdr.idFrom);
    if (draw->hdr.code == NM_CUSTOMDRAW && id >= kFirstWinBoxId && id < kFirstWinBoxId + 3) {
      if (draw->dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYPOSTPAINT;
      if (draw->dwDrawStage == CDDS_POSTPAINT) PaintCheckBoxCaption(draw->hdr.hwndFrom, draw->hdc, draw->rc);
      return CDRF_DODEFAULT;
    }
  }
  return Window::OnMessage(message, wParam, lParam);
}

}  // namespace wrenfold::win32
