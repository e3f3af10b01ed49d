#pragma once

#include <windows.h>

#include "win32/UniqueHandle.h"

namespace wrenfold::win32 {

// The DPI a window is drawn at: its monitor's where the system can tell (Windows 10 and later),
// else the screen's.
[[nodiscard]] UINT DpiOf(HWND window);

// Pixels at 96 DPI to pixels at `dpi`.
[[nodiscard]] inline int ScaleToDpi(int pixels, UINT dpi) { return ::MulDiv(pixels, static_cast<int>(dpi), 96); }

// The window rectangle around a client area of this size, at `dpi` where the system can tell.
[[nodiscard]] SIZE FrameSizeForClient(SIZE client, DWORD style, DWORD exStyle, UINT dpi);

// Gives `window` this size and puts it in the middle of its monitor's work area (the primary
// monitor's when it is on none).
void CentreInWorkArea(HWND window, SIZE size);

// The font of our windows' controls: Tahoma, `height` pixels high at 96 DPI, scaled to `dpi`.
[[nodiscard]] UniqueFont CreateDialogFont(int height, UINT dpi);

}  // namespace wrenfold::win32
