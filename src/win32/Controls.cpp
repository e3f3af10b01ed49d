#include "win32/Controls.h"

#include <commctrl.h>

#include "win32/Dpi.h"

namespace wrenfold::win32 {

namespace {

constexpr int kGlyphSize = 16;

}  // namespace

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

}  // namespace wrenfold::win32
