#pragma once

#include <windows.h>

namespace wrenfold::win32 {

// The product's artwork, drawn by us at any DPI: no picture files to ship or load. The shapes are
// laid out for 400 x 250 pixels at 96 DPI and scaled.
enum class ArtworkUse {
  About,   // square corners, fills its rectangle
  Splash,  // rounded corners of pure black, which the splash window shows through
};

// The product picture: emblem, product name, family name and tag line, at (0, 0).
void DrawProductArtwork(HDC dc, UINT dpi, ArtworkUse use);
// The maker's logo, 115 x 41 at 96 DPI, with its top-left corner at (x, y) in device pixels.
void DrawMakerLogo(HDC dc, int x, int y, UINT dpi);

}  // namespace wrenfold::win32
