#pragma once

#include <windows.h>

#include "settings/Hotkey.h"

namespace wrenfold::win32 {

// The program's key combinations as the system's calls take them.

// RegisterHotKey's modifiers; a key held down does not repeat the shortcut.
[[nodiscard]] UINT RegisterModifiers(Hotkey hotkey);
// Takes the combination for the whole desktop, its WM_HOTKEY to `window` with `id`; false when
// the system refuses it (another program holds it).
[[nodiscard]] bool RegisterHotkey(HWND window, int id, Hotkey hotkey);

// The value of a hotkey control (HKM_SETHOTKEY, HKM_GETHOTKEY: the key in the low byte, HOTKEYF_*
// in the high one), which has no Win key: that is a box of its own. Keys of the keyboard's
// extended part (arrows, Home, PgDn, Num /, ...) carry HOTKEYF_EXT, or the control would name
// them after the number pad.
[[nodiscard]] WORD ToHotkeyControl(Hotkey hotkey);
[[nodiscard]] Hotkey FromHotkeyControl(WORD value, bool win);

}  // namespace wrenfold::win32
