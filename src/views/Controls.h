#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "views/CaptionDrawing.h"
#include "win32/UniqueHandle.h"

namespace wrenfold::win32 {

// Small helpers for the standard controls of our windows and dialogs.

// The common controls (comctl32.dll), loaded from the system folder and their classes registered on
// first use: a window that has none of them costs nothing of it. False when they cannot be.
[[nodiscard]] bool LoadCommonControls();
BOOL Subclass(HWND window, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data);
BOOL Unsubclass(HWND window, SUBCLASSPROC proc, UINT_PTR id);
LRESULT DefaultSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A control's place and size in pixels at 96 DPI, in its parent's client area.
struct Place {
  int x, y, width, height;
};

// A place given from a group box's corner, as a place in the box's parent.
constexpr Place Within(POINT box, Place place) { return {box.x + place.x, box.y + place.y, place.width, place.height}; }

// Gives a control its font and its place, scaled to `dpi`.
void PlaceControl(HWND control, const Place& at, HFONT font, UINT dpi);

// A visible child control; laid out later, when the window knows its DPI.
inline HWND CreateControl(HWND parent, const wchar_t* cls, std::wstring_view text, DWORD style, int id) {
  return ::CreateWindowExW(0, cls, std::wstring(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
}

inline void SetButtonChecked(HWND button, bool checked) {
  ::SendMessageW(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

[[nodiscard]] inline bool ButtonChecked(HWND button) {
  return ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// A radio group's items: checks the one at `itemIndex` (none for an index out of range).
inline void SetRadioIndex(std::span<const HWND> items, int itemIndex) {
  for (std::size_t i = 0; i < items.size(); ++i) SetButtonChecked(items[i], static_cast<int>(i) == itemIndex);
}

// The checked item's index, or `none`.
[[nodiscard]] inline int RadioIndex(std::span<const HWND> items, int none) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (ButtonChecked(items[i])) return static_cast<int>(i);
  }
  return none;
}

// A radio group drawn as a frame with its caption on the top line and its items in columns
// below; `frame` is the group's place in pixels of the window's DPI, `dc` holds the font.
void LayoutRadioGroup(HDC dc, HFONT font, RECT frame, HWND caption, std::wstring_view captionText,
                      std::span<const HWND> items, UINT dpi);

// Gives a push button its small picture, made for the DPI into `glyph`, which keeps it alive.
void SetButtonGlyph(HWND button, ButtonGlyph which, UniqueIcon& glyph, UINT dpi);

// Shows `dialog` modally through our own loop, until done(): the thread's other windows disabled,
// the dialog in front with the keyboard in `focus` (where the system puts it for null), `shown`
// run once it is. Then hidden, and the front goes to the window frontAfter() names, or else to the
// one that was active before.
void ShowModally(HWND dialog, HWND focus, const std::function<bool()>& done,
                 const std::function<void()>& shown = nullptr, const std::function<HWND()>& frontAfter = nullptr);

}  // namespace wrenfold::win32
