#include "views/Artwork.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

#include "ui/About.h"
#include "views/Dpi.h"
#include "win32/UniqueHandle.h"

namespace wrenfold::win32 {
namespace {

// Pure black is the splash window's see-through colour: the picture itself never uses it.
constexpr COLORREF kNight = RGB(13, 27, 48);
constexpr COLORREF kDeepBlue = RGB(24, 50, 86);
constexpr COLORREF kPaper = RGB(246, 242, 232);
constexpr COLORREF kAmber = RGB(236, 164, 62);
constexpr COLORREF kAmberDark = RGB(196, 116, 38);
constexpr COLORREF kAmberLight = RGB(250, 212, 142);
constexpr COLORREF kRust = RGB(164, 84, 34);
constexpr COLORREF kMist = RGB(150, 178, 212);
constexpr COLORREF kInk = RGB(18, 30, 52);

struct Pen {
  explicit Pen(UINT dpi) : dpi(dpi) {}
  UINT dpi;
  [[nodiscard]] int S(int pixels) const { return ScaleToDpi(pixels, dpi); }
};

COLORREF Mix(COLORREF a, COLORREF b, int part, int whole) {
  const auto channel = [&](int x, int y) { return x + (y - x) * part / whole; };
  return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
             channel(GetBValue(a), GetBValue(b)));
}

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  const UniqueBrush brush(::CreateSolidBrush(colour));
  ::FillRect(dc, &rect, brush.Get());
}

// A filled polygon without outline, its points in 96-DPI pixels offset by (x, y) device pixels.
void Polygon(HDC dc, const Pen& pen, int x, int y, std::initializer_list<POINT> points, COLORREF colour) {
  std::vector<POINT> scaled;
  for (const POINT& p : points) scaled.push_back({x + pen.S(p.x), y + pen.S(p.y)});
  const UniqueBrush brush(::CreateSolidBrush(colour));
  const ScopedSelectObject selectBrush(dc, brush.Get());
  const ScopedSelectObject selectPen(dc, ::GetStockObject(NULL_PEN));
  ::Polygon(dc, scaled.data(), static_cast<int>(scaled.size()));
}

void Ellipse(HDC dc, const Pen& pen, int x, int y, RECT r, COLORREF colour) {
  const UniqueBrush brush(::CreateSolidBrush(colour));
  const ScopedSelectObject selectBrush(dc, brush.Get());
  const ScopedSelectObject selectPen(dc, ::GetStockObject(NULL_PEN));
  ::Ellipse(dc, x + pen.S(r.left), y + pen.S(r.top), x + pen.S(r.right) + 1, y + pen.S(r.bottom) + 1);
}

UniqueFont Font(const Pen& pen, int height, int weight, const wchar_t* face = L"Tahoma") {
  return UniqueFont(::CreateFontW(-pen.S(height), 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                  OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face));
}

int TextWidth(HDC dc, HFONT font, const wchar_t* text, int spacing) {
  const ScopedSelectObject selectFont(dc, font);
  ::SetTextCharacterExtra(dc, spacing);
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &extent);
  ::SetTextCharacterExtra(dc, 0);
  return extent.cx;
}

// The font at `height`, or smaller until the text fits `width` (96-DPI pixels): where Tahoma is
// missing, another face stands in, often a wider one.
UniqueFont FittedFont(HDC dc, const Pen& pen, int height, int weight, const wchar_t* text, int width, int spacing = 0) {
  UniqueFont font = Font(pen, height, weight);
  while (height > 6 && TextWidth(dc, font.Get(), text, pen.S(spacing)) > pen.S(width)) font = Font(pen, --height, weight);
  return font;
}

// Text at (x, y) in 96-DPI pixels, left-aligned, y its baseline; letter spacing in 96-DPI pixels.
void Text(HDC dc, const Pen& pen, int x, int y, const wchar_t* text, HFONT font, COLORREF colour, int spacing = 0) {
  const ScopedSelectObject selectFont(dc, font);
  ::SetTextAlign(dc, TA_LEFT | TA_BASELINE);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, colour);
  ::SetTextCharacterExtra(dc, pen.S(spacing));
  ::TextOutW(dc, pen.S(x), pen.S(y), text, static_cast<int>(wcslen(text)));
  ::SetTextCharacterExtra(dc, 0);
}

// The emblem: a wren folded from one sheet, tail up, facing right. (x, y) is its top-left corner
// in device pixels; the shapes span about 120 x 120 pixels at 96 DPI.
void DrawWren(HDC dc, const Pen& pen, int x, int y) {
  // The sheet it was folded from, as a faint square turned on its corner.
  Polygon(dc, pen, x, y, {{60, 0}, {120, 60}, {60, 120}, {0, 60}}, Mix(kDeepBlue, kMist, 1, 6));
  Polygon(dc, pen, x, y, {{60, 0}, {120, 60}, {60, 60}}, Mix(kDeepBlue, kMist, 1, 4));
  // Tail, raised as wrens hold it.
  Polygon(dc, pen, x, y, {{22, 22}, {36, 16}, {52, 70}, {38, 76}}, kAmberDark);
  Polygon(dc, pen, x, y, {{22, 22}, {30, 19}, {46, 72}, {38, 76}}, kRust);
  // Body: two folds meeting along the back.
  Polygon(dc, pen, x, y, {{38, 76}, {80, 46}, {96, 82}, {62, 96}}, kAmber);
  Polygon(dc, pen, x, y, {{38, 76}, {62, 96}, {96, 82}, {70, 104}}, kAmberLight);
  // Wing folded over the body.
  Polygon(dc, pen, x, y, {{48, 74}, {80, 50}, {84, 74}}, kAmberDark);
  Polygon(dc, pen, x, y, {{48, 74}, {84, 74}, {66, 84}}, kRust);
  // Head and beak.
  Polygon(dc, pen, x, y, {{80, 46}, {94, 36}, {106, 50}, {96, 82}}, kAmber);
  Polygon(dc, pen, x, y, {{94, 36}, {104, 40}, {106, 50}}, kAmberDark);
  Polygon(dc, pen, x, y, {{104, 44}, {118, 50}, {105, 53}}, kPaper);
  Ellipse(dc, pen, x, y, {96, 44, 100, 48}, kInk);
  // Legs.
  Polygon(dc, pen, x, y, {{66, 100}, {69, 100}, {66, 114}, {63, 114}}, kRust);
  Polygon(dc, pen, x, y, {{76, 97}, {79, 97}, {77, 114}, {74, 114}}, kRust);
}

}  // namespace

void DrawProductArtwork(HDC dc, UINT dpi, ArtworkUse use) {
  const Pen pen(dpi);
  const int width = pen.S(kArtworkWidth);
  const int height = pen.S(kArtworkHeight);
  const int saved = ::SaveDC(dc);
  if (use == ArtworkUse::Splash) {
    Fill(dc, {0, 0, width, height}, RGB(0, 0, 0));
    // Anything drawn from here on stays inside the rounded card.
    const HRGN card = ::CreateRoundRectRgn(0, 0, width + 1, height + 1, pen.S(28), pen.S(28));
    ::SelectClipRgn(dc, card);
    ::DeleteObject(card);
  }

  // Night sky down to deep blue, in bands too thin to see.
  const int band = std::max(1, pen.S(2));
  for (int top = 0; top < height; top += band) {
    Fill(dc, {0, top, width, std::min(height, top + band)}, Mix(kDeepBlue, kNight, top, height));
  }
  // A large fold of light across the right half, the way paper catches it.
  Polygon(dc, pen, 0, 0, {{250, 0}, {400, 0}, {400, 250}, {330, 250}}, Mix(kDeepBlue, kMist, 1, 9));
  Polygon(dc, pen, 0, 0, {{250, 0}, {330, 250}, {300, 250}}, Mix(kNight, kDeepBlue, 1, 2));
  // A thin amber horizon under the title.
  Polygon(dc, pen, 0, 0, {{0, 232}, {400, 214}, {400, 216}, {0, 234}}, Mix(kAmberDark, kNight, 1, 3));

  DrawWren(dc, pen, pen.S(26), pen.S(52));

  constexpr const wchar_t* kFamily = L"QUILLMOOR UTILITIES";
  constexpr const wchar_t* kName = L"Wrenfold";
  constexpr const wchar_t* kTagline = L"Every window folds away, and comes back.";
  const UniqueFont family = FittedFont(dc, pen, 11, FW_BOLD, kFamily, 220, 2);
  const UniqueFont title = FittedFont(dc, pen, 46, FW_BOLD, kName, 220);
  const UniqueFont tagline = FittedFont(dc, pen, 13, FW_NORMAL, kTagline, 222);
  Text(dc, pen, 166, 72, kFamily, family.Get(), kMist, 2);
  Text(dc, pen, 162, 122, kName, title.Get(), kPaper);
  // An underline in amber, as long as the name is drawn.
  Fill(dc, {pen.S(166), pen.S(132), pen.S(162) + TextWidth(dc, title.Get(), kName, 0), pen.S(135)}, kAmber);
  Text(dc, pen, 166, 154, kTagline, tagline.Get(), kMist);

  if (use == ArtworkUse::Splash) {
    ::SelectClipRgn(dc, nullptr);
    const HRGN edge = ::CreateRoundRectRgn(0, 0, width + 1, height + 1, pen.S(28), pen.S(28));
    const UniqueBrush border(::CreateSolidBrush(Mix(kDeepBlue, kMist, 1, 3)));
    ::FrameRgn(dc, edge, border.Get(), 1, 1);
    ::DeleteObject(edge);
  }
  ::RestoreDC(dc, saved);
}

void DrawMakerLogo(HDC dc, int x, int y, UINT dpi) {
  const Pen pen(dpi);
  const int saved = ::SaveDC(dc);
  const RECT card{x, y, x + pen.S(kMakerLogoWidth), y + pen.S(kMakerLogoHeight)};
  {
    const UniqueBrush fill(::CreateSolidBrush(kPaper));
    const UniqueBrush edge(::CreateSolidBrush(Mix(kPaper, kInk, 1, 4)));
    const ScopedSelectObject selectBrush(dc, fill.Get());
    const ScopedSelectObject selectPen(dc, ::GetStockObject(NULL_PEN));
    ::RoundRect(dc, card.left, card.top, card.right + 1, card.bottom + 1, pen.S(8), pen.S(8));
    const HRGN outline = ::CreateRoundRectRgn(card.left, card.top, card.right + 1, card.bottom + 1, pen.S(8), pen.S(8));
    ::FrameRgn(dc, outline, edge.Get(), 1, 1);
    ::DeleteObject(outline);
  }
  // The mark: a quill over a brook, in a round seal.
  Ellipse(dc, pen, x, y, {6, 6, 34, 34}, kDeepBlue);
  Polygon(dc, pen, x, y, {{27, 10}, {30, 12}, {17, 28}, {14, 29}, {15, 26}}, kPaper);
  Polygon(dc, pen, x, y, {{27, 10}, {24, 18}, {18, 22}}, kAmberLight);
  Polygon(dc, pen, x, y, {{10, 27}, {20, 25}, {30, 27}, {30, 29}, {20, 27}, {10, 29}}, kAmber);

  const UniqueFont name = FittedFont(dc, pen, 15, FW_BOLD, L"Pellbrook", 70);
  const UniqueFont line = FittedFont(dc, pen, 9, FW_NORMAL, L"SOFTWARE", 68, 2);
  {
    const ScopedSelectObject selectFont(dc, name.Get());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, kDeepBlue);
    ::TextOutW(dc, x + pen.S(40), y + pen.S(5), L"Pellbrook", 9);
  }
  {
    const ScopedSelectObject selectFont(dc, line.Get());
    ::SetTextColor(dc, kRust);
    ::SetTextCharacterExtra(dc, pen.S(2));
    ::TextOutW(dc, x + pen.S(41), y + pen.S(24), L"SOFTWARE", 8);
    ::SetTextCharacterExtra(dc, 0);
  }
  ::RestoreDC(dc, saved);
}

}  // namespace wrenfold::win32
