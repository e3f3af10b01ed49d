#include "views/CaptionDrawing.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace wrenfold::win32 {
namespace {

std::wstring TextOf(HWND control) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

int TextWidth(HDC dc, std::wstring_view text) {
  SIZE size{};
  ::GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// Where each character of a caption ends, from the start of its text: as the font measures it,
// drawn closer together when that is wider than `room` (a font a little wider than the one the
// window was made for), so that the caption still fits its control. A renderer left to itself may
// space the characters a little otherwise than it measures them (Wine does), so captions are drawn
// at these places, and the pictures in their gaps are put by them.
std::vector<INT> CharacterEnds(HDC dc, std::wstring_view text, int room) {
  std::vector<INT> ends(text.size());
  SIZE total{};
  INT fitted = 0;
  if (text.empty() ||
      !::GetTextExtentExPointW(dc, text.data(), static_cast<int>(text.size()), 0, &fitted, ends.data(), &total)) {
    return {};
  }
  if (room > 0 && total.cx > room) {
    for (auto& end : ends) end = ::MulDiv(end, room, total.cx);
  }
  return ends;
}

void DrawCaption(HDC dc, int x, int y, std::wstring_view text, int room) {
  const auto ends = CharacterEnds(dc, text, room);
  if (ends.empty()) return;
  std::vector<INT> advances(ends.size());
  for (std::size_t i = 0; i < ends.size(); ++i) advances[i] = ends[i] - (i ? ends[i - 1] : 0);
  ::ExtTextOutW(dc, x, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), advances.data());
}

// The middle of the blank between "(" and ")" in a caption, from the start of its text.
int GapMiddle(HDC dc, std::wstring_view caption, int room) {
  const auto ends = CharacterEnds(dc, caption, room);
  const auto open = caption.find(L'(');
  const auto close = caption.find(L')', open);
  if (ends.empty() || open == std::wstring_view::npos || close == std::wstring_view::npos) return 0;
  return (ends[open] + ends[close - 1]) / 2;
}

// Where a check box starts its text: asked of the box itself, which knows the size of its square
// and the space after it at its DPI and in its theme.
int TextLeftInBox(HWND box, HDC dc) {
  const auto caption = TextOf(box);
  const int text = TextWidth(dc, caption);
  SIZE ideal{0, 0};
  if (::SendMessageW(box, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)) && ideal.cx > text) {
    return ideal.cx - text - 1;  // the text's own margin on its right
  }
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  return ::GetSystemMetrics(SM_CXMENUCHECK) + metrics.tmAveCharWidth / 2;
}

// Room for a check box's caption: the box's width after the text's start, less the text's margin.
int CaptionRoom(HWND box, HDC dc) {
  RECT client{};
  ::GetClientRect(box, &client);
  return client.right - TextLeftInBox(box, dc) - 1;
}

}  // namespace

// A caption button as a title bar draws it: a raised face with its sign.
void DrawCaptionButton(HDC dc, RECT rect, CaptionSign sign) {
  ::FillRect(dc, &rect, ::GetSysColorBrush(COLOR_BTNFACE));
  const int width = rect.right - rect.left;
  const int edge = std::max(1, width / 10);
  const auto line = [&](int color, int x0, int y0, int x1, int y1) {
    const UniquePen pen(::CreatePen(PS_SOLID, edge, ::GetSysColor(color)));
    const ScopedSelectObject selected(dc, pen.Get());
    ::MoveToEx(dc, x0, y0, nullptr);
    ::LineTo(dc, x1, y1);
  };
  const int half = edge / 2;
  const int left = rect.left + half, top = rect.top + half;
  const int right = rect.right - 1 - (edge - 1 - half), bottom = rect.bottom - 1 - (edge - 1 - half);
  line(COLOR_3DHIGHLIGHT, left, bottom, left, top);
  line(COLOR_3DHIGHLIGHT, left, top, right, top);
  line(COLOR_3DDKSHADOW, right, top, right, bottom);
  line(COLOR_3DDKSHADOW, right, bottom, left - 1, bottom);

  // The sign on a grid of ten by ten.
  const auto at = [&](double units, LONG origin) { return origin + static_cast<int>(std::lround(units * width / 10.0)); };
  const UniqueBrush ink(::CreateSolidBrush(::GetSysColor(COLOR_BTNTEXT)));
  if (sign == CaptionSign::Minimize) {
    const RECT bar{at(3, rect.left), at(6, rect.top), at(7, rect.left), at(7.5, rect.top)};
    ::FillRect(dc, &bar, ink.Get());
  } else {
    const UniquePen pen(::CreatePen(PS_SOLID, edge, ::GetSysColor(COLOR_BTNTEXT)));
    const ScopedSelectObject selected(dc, pen.Get());
    const int a = at(3, 0), b = at(7, 0);
    ::MoveToEx(dc, rect.left + a, rect.top + a, nullptr);
    ::LineTo(dc, rect.left + b, rect.top + b);
    ::MoveToEx(dc, rect.left + b - 1, rect.top + a, nullptr);
    ::LineTo(dc, rect.left + a - 1, rect.top + b);
  }
}

// The small pictures of the buttons: a question mark in a blue disc, a green tick, a red cross, a
// green plus, a pencil. Drawn twice, in colour and as the icon's mask, so that the button shows
// through around them.
UniqueIcon MakeButtonGlyph(ButtonGlyph glyph, int size) {
  const ScopedGetDC screen(nullptr);
  const UniqueBitmap colour(::CreateCompatibleBitmap(screen.Get(), size, size));
  const UniqueBitmap mask(::CreateBitmap(size, size, 1, 1, nullptr));
  const UniqueDc dc(::CreateCompatibleDC(screen.Get()));
  if (!colour || !mask || !dc) return UniqueIcon();

  const int thick = std::max(2, size / 6);
  const auto at = [&](double fraction) { return static_cast<int>(std::lround(fraction * size)); };
  const auto draw = [&](HBITMAP target, bool asMask) {
    const ScopedSelectObject bitmap(dc.Get(), target);
    const RECT all{0, 0, size, size};
    ::FillRect(dc.Get(), &all, static_cast<HBRUSH>(::GetStockObject(asMask ? WHITE_BRUSH : BLACK_BRUSH)));
    const auto ink = [&](COLORREF colour) { return asMask ? RGB(0, 0, 0) : colour; };
    const auto stroke = [&](COLORREF colour, int width, std::initializer_list<POINT> points) {
      LOGBRUSH solid{BS_SOLID, ink(colour), 0};
      const UniquePen pen(::ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND,
                                         static_cast<DWORD>(width), &solid, 0, nullptr));
      const ScopedSelectObject selected(dc.Get(), pen.Get());
      ::Polyline(dc.Get(), points.begin(), static_cast<int>(points.size()));
    };
    constexpr COLORREF kGreen = RGB(0x1B, 0x8A, 0x2E);
    constexpr COLORREF kRed = RGB(0xC8, 0x23, 0x23);
    switch (glyph) {
      case ButtonGlyph::Help: {
        const UniqueBrush disc(::CreateSolidBrush(ink(RGB(0x1F, 0x5F, 0xC8))));
        const ScopedSelectObject brush(dc.Get(), disc.Get());
        const ScopedSelectObject pen(dc.Get(), ::GetStockObject(NULL_PEN));
        ::Ellipse(dc.Get(), 0, 0, size + 1, size + 1);
        if (!asMask) {
          const UniqueFont bold(::CreateFontW(-at(0.8), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                              DEFAULT_PITCH, L"Tahoma"));
          const ScopedSelectObject font(dc.Get(), bold.Get());
          ::SetBkMode(dc.Get(), TRANSPARENT);
          ::SetTextColor(dc.Get(), RGB(0xFF, 0xFF, 0xFF));
          RECT text = all;
          ::DrawTextW(dc.Get(), L"?", 1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        break;
      }
      case ButtonGlyph::Ok:
        stroke(kGreen, thick, {{at(0.15), at(0.55)}, {at(0.4), at(0.8)}, {at(0.85), at(0.2)}});
        break;
      case ButtonGlyph::Cancel:
        stroke(kRed, thick, {{at(0.22), at(0.22)}, {at(0.78), at(0.78)}});
        stroke(kRed, thick, {{at(0.78), at(0.22)}, {at(0.22), at(0.78)}});
        break;
      case ButtonGlyph::New:
        stroke(kGreen, thick, {{at(0.5), at(0.18)}, {at(0.5), at(0.82)}});
        stroke(kGreen, thick, {{at(0.18), at(0.5)}, {at(0.82), at(0.5)}});
        break;
      case ButtonGlyph::Modify:
        stroke(RGB(0xD9, 0x9A, 0x1E), thick, {{at(0.25), at(0.75)}, {at(0.72), at(0.28)}});
        stroke(RGB(0x40, 0x40, 0x40), std::max(1, thick / 2), {{at(0.12), at(0.88)}, {at(0.22), at(0.78)}});
        break;
    }
  };
  draw(colour.Get(), false);
  draw(mask.Get(), true);
  ICONINFO info{TRUE, 0, 0, mask.Get(), colour.Get()};
  return UniqueIcon(::CreateIconIndirect(&info));
}

// Paints over a check box's text with our own, on one line (the boxes are one line high). The box
// drew its text as its renderer spaces it, which may run wider or narrower than measured: all of
// it goes, up to the box's right edge.
void PaintCheckBoxCaption(HWND box, HDC dc, const RECT& client) {
  const ScopedSelectObject font(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(box, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  const auto caption = TextOf(box);
  const int left = client.left + TextLeftInBox(box, dc);
  const RECT text{left, client.top + 1, client.right, client.bottom};
  ::FillRect(dc, &text, ::GetSysColorBrush(COLOR_BTNFACE));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(::IsWindowEnabled(box) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  const int height = client.bottom - client.top;
  // Under Wine the box draws its focus rectangle after this, around its text's place.
  DrawCaption(dc, left, client.top + (height - metrics.tmHeight + 1) / 2, caption, CaptionRoom(box, dc));
}

void PaintLabel(const DRAWITEMSTRUCT& item, bool centred) {
  ::FillRect(item.hDC, &item.rcItem, ::GetSysColorBrush(COLOR_BTNFACE));
  const ScopedSelectObject font(item.hDC, reinterpret_cast<HGDIOBJ>(::SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
  const auto caption = TextOf(item.hwndItem);
  ::SetBkMode(item.hDC, TRANSPARENT);
  ::SetTextColor(item.hDC, ::GetSysColor(::IsWindowEnabled(item.hwndItem) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  const int width = item.rcItem.right - item.rcItem.left;
  const int indent = centred ? std::max(0, width - TextWidth(item.hDC, caption)) / 2 : 0;
  DrawCaption(item.hDC, item.rcItem.left + indent, item.rcItem.top, caption, width);
}

int GapInCheckBox(HWND box, HDC dc, std::wstring_view caption) {
  return TextLeftInBox(box, dc) + GapMiddle(dc, caption, CaptionRoom(box, dc));
}

int GapInCaption(HDC dc, std::wstring_view caption, int room) { return GapMiddle(dc, caption, room); }

int TextWidthIn(HDC dc, std::wstring_view text) { return TextWidth(dc, text); }

}  // namespace wrenfold::win32
