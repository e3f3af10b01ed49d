#include "win32/Controls.h"

#include <commctrl.h>

#include "win32/Dpi.h"
#include "win32/MessageLoop.h"

namespace wrenfold::win32 {

namespace {

constexpr int kGlyphSize = 16;

}  // namespace

void PlaceControl(HWND control, const Place& at, HFONT font, UINT dpi) {
  ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ::MoveWindow(control, ScaleToDpi(at.x, dpi), ScaleToDpi(at.y, dpi), ScaleToDpi(at.width, dpi),
               ScaleToDpi(at.height, dpi), TRUE);
}

void LayoutRadioGroup(HDC dc, HFONT font, RECT frame, HWND caption, std::wstring_view captionText,
                      std::span<const HWND> items, UINT dpi) {
  const auto scale = [dpi](int pixels) { return ScaleToDpi(pixels, dpi); };
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  const int captionWidth = TextWidthIn(dc, captionText) + scale(4);
  ::SendMessageW(caption, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ::MoveWindow(caption, frame.left + scale(6), frame.top, captionWidth, metrics.tmHeight, TRUE);
  if (items.empty()) return;
  const int itemWidth = (width - scale(10)) / static_cast<int>(items.size());
  const int itemHeight = height - metrics.tmHeight - scale(5);
  for (std::size_t i = 0; i < items.size(); ++i) {
    ::SendMessageW(items[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ::MoveWindow(items[i], frame.left + scale(8) + static_cast<int>(i) * itemWidth, frame.top + metrics.tmHeight + 1,
                 itemWidth, itemHeight, TRUE);
  }
}

void SetButtonGlyph(HWND button, ButtonGlyph which, UniqueIcon& glyph, UINT dpi) {
  glyph = MakeButtonGlyph(which, ScaleToDpi(kGlyphSize, dpi));
  ::SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(glyph.Get()));
  // A little room between the picture and the caption.
  RECT margin{ScaleToDpi(3, dpi), 0, 0, 0};
  ::SendMessageW(button, BCM_SETTEXTMARGIN, 0, reinterpret_cast<LPARAM>(&margin));
}

void ShowModally(HWND dialog, HWND focus, const std::function<bool()>& done, const std::function<void()>& shown,
                 const std::function<HWND()>& frontAfter) {
  // The window the dialog came from (the settings window, say) takes the keyboard back after.
  HWND previous = ::GetActiveWindow();
  {
    ModalScope modal;
    ::ShowWindow(dialog, SW_SHOW);  // the dialog's FormShow, where it has one, runs on the way
    ::SetForegroundWindow(dialog);
    if (focus) ::SetFocus(focus);
    if (shown) shown();
    RunModalLoop(dialog, done);
  }
  if (frontAfter) {
    if (const HWND next = frontAfter()) previous = next;
  }
  // Hidden once the others are enabled again: a disabled window could not be made active.
  ::ShowWindow(dialog, SW_HIDE);
  if (previous && previous != dialog && ::IsWindowVisible(previous)) ::SetForegroundWindow(previous);
}

}  // namespace wrenfold::win32
