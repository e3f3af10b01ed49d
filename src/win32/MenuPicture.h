#pragma once

#include <windows.h>

namespace wrenfold::win32 {

// A menu entry's picture that we draw ourselves (HBMMENU_CALLBACK): a small icon in size,
// answered to WM_MEASUREITEM.
inline void SizeMenuPicture(MEASUREITEMSTRUCT& item) {
  item.itemWidth = static_cast<UINT>(::GetSystemMetrics(SM_CXSMICON));
  item.itemHeight = static_cast<UINT>(::GetSystemMetrics(SM_CYSMICON));
}

// Draws the icon centred over the background the menu has drawn for the item, highlighted or not:
// what the icon leaves transparent stays that background. Answers WM_DRAWITEM.
inline void PaintMenuPicture(const DRAWITEMSTRUCT& item, HICON icon) {
  if (!icon) return;
  const int width = ::GetSystemMetrics(SM_CXSMICON);
  const int height = ::GetSystemMetrics(SM_CYSMICON);
  const RECT& place = item.rcItem;
  ::DrawIconEx(item.hDC, place.left + (place.right - place.left - width) / 2,
               place.top + (place.bottom - place.top - height) / 2, icon, width, height, 0, nullptr, DI_NORMAL);
}

}  // namespace wrenfold::win32
