#include "win32/Hotkeys.h"

#include <commctrl.h>

namespace wrenfold::win32 {
namespace {

struct Bits {
  std::uint8_t ours;
  UINT registered;
  BYTE control;  // 0: the control has none
};

constexpr Bits kModifiers[] = {
    {modifier::Ctrl, MOD_CONTROL, HOTKEYF_CONTROL},
    {modifier::Shift, MOD_SHIFT, HOTKEYF_SHIFT},
    {modifier::Alt, MOD_ALT, HOTKEYF_ALT},
    {modifier::Win, MOD_WIN, 0},
};

bool IsExtendedKey(std::uint8_t key) {
  switch (key) {
    case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME: case VK_LEFT: case VK_UP: case VK_RIGHT:
    case VK_DOWN: case VK_INSERT: case VK_DELETE: case VK_DIVIDE: case VK_NUMLOCK:
      return true;
    default:
      return false;
  }
}

}  // namespace

UINT RegisterModifiers(Hotkey hotkey) {
  UINT modifiers = MOD_NOREPEAT;
  for (const auto& bits : kModifiers) {
    if (hotkey.modifiers & bits.ours) modifiers |= bits.registered;
  }
  return modifiers;
}

bool RegisterHotkey(HWND window, int id, Hotkey hotkey) {
  return !hotkey.Off() && ::RegisterHotKey(window, id, RegisterModifiers(hotkey), hotkey.key) != FALSE;
}

WORD ToHotkeyControl(Hotkey hotkey) {
  if (hotkey.Off()) return 0;
  BYTE modifiers = IsExtendedKey(hotkey.key) ? HOTKEYF_EXT : 0;
  for (const auto& bits : kModifiers) {
    if (hotkey.modifiers & bits.ours) modifiers |= bits.control;
  }
  return MAKEWORD(hotkey.key, modifiers);
}

Hotkey FromHotkeyControl(WORD value, bool win) {
  const BYTE key = LOBYTE(value);
  if (key == 0) return {};
  Hotkey hotkey{win ? modifier::Win : std::uint8_t{0}, key};
  for (const auto& bits : kModifiers) {
    if (bits.control && (HIBYTE(value) & bits.control)) hotkey.modifiers |= bits.ours;
  }
  return hotkey;
}

}  // namespace wrenfold::win32
