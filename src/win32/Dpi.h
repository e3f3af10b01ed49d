#pragma once

#include <windows.h>

namespace wrenfold::win32 {

// The DPI a window is drawn at: its monitor's where the system can tell (Windows 10 and later),
// else the screen's.
[[nodiscard]] UINT DpiOf(HWND window);

// Pixels at 96 DPI to pixels at `dpi`.
[[nodiscard]] inline int ScaleToDpi(int pixels, UINT dpi) { return ::MulDiv(pixels, static_cast<int>(dpi), 96); }

// The window rectangle around a client area of this size, at `dpi` where the system can tell.
[[nodiscard]] SIZE FrameSizeForClient(SIZE client, DWORD style, DWORD exStyle, UINT dpi);

}  // namespace wrenfold::win32
