#pragma once

#include <windows.h>

#include <string_view>

#include "win32/UniqueHandle.h"

namespace wrenfold::win32 {

// Drawing shared by the settings window's pages and the per-application dialog: pictures of
// caption buttons in the "(    )" gaps of captions, captions drawn so that they fit their
// controls, and the small pictures of push buttons.

enum class CaptionSign { Minimize, Close };
// A caption button as a title bar draws it, filling `rect`.
void DrawCaptionButton(HDC dc, RECT rect, CaptionSign sign);

enum class ButtonGlyph { Help, Ok, Cancel, New, Modify };
[[nodiscard]] UniqueIcon MakeButtonGlyph(ButtonGlyph glyph, int size);

// Paints a single-line check box's caption over its own, fitted to the box (custom draw's
// post-paint stage).
void PaintCheckBoxCaption(HWND box, HDC dc, const RECT& client);
// An owner-drawn label, its text centred or from the left, fitted to the label.
void PaintLabel(const DRAWITEMSTRUCT& item, bool centred);
// Where the middle of the gap in a check box's caption lies, from the box's left edge.
[[nodiscard]] int GapInCheckBox(HWND box, HDC dc, std::wstring_view caption);
// Where the middle of the gap lies in a caption drawn in `room` pixels, from the text's start.
[[nodiscard]] int GapInCaption(HDC dc, std::wstring_view caption, int room);
[[nodiscard]] int TextWidthIn(HDC dc, std::wstring_view text);

}  // namespace wrenfold::win32
