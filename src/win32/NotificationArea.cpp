#include "win32/NotificationArea.h"

#include <algorithm>

#include "platform/Text.h"

namespace wrenfold::win32 {
namespace {

// At most `room` units of `from` into `to`, never half a surrogate pair, and its end.
void CopyClipped(std::u16string_view from, wchar_t* to, std::size_t room) {
  const auto clipped = ClipUtf16(from, room);
  std::copy(clipped.begin(), clipped.end(), to);
  to[clipped.size()] = L'\0';
}

}  // namespace

GUID ToWindowsGuid(const Guid& guid) {
  const auto& b = guid.bytes;
  GUID windows{};
  windows.Data1 = (static_cast<DWORD>(b[0]) << 24) | (static_cast<DWORD>(b[1]) << 16) |
                  (static_cast<DWORD>(b[2]) << 8) | b[3];
  windows.Data2 = static_cast<WORD>((b[4] << 8) | b[5]);
  windows.Data3 = static_cast<WORD>((b[6] << 8) | b[7]);
  std::copy(b.begin() + 8, b.end(), windows.Data4);
  return windows;
}

NOTIFYICONDATAW Win32NotificationArea::Data(const IconAddress& icon, UINT flags) const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = owner_;
  data.uID = icon.number;
  data.uFlags = flags;
  if (icon.guid) {
    data.uFlags |= NIF_GUID;
    data.guidItem = ToWindowsGuid(*icon.guid);
  }
  return data;
}

bool Win32NotificationArea::AddOrModify(DWORD request, const IconAddress& icon, const IconLook& look) const {
  auto data = Data(icon, NIF_MESSAGE | NIF_ICON | NIF_TIP);
  data.uCallbackMessage = callbackMessage_;
  data.hIcon = reinterpret_cast<HICON>(look.picture);
  CopyClipped(look.tooltip, data.szTip, kMaxTooltip);
  return notify_(request, &data) != FALSE;
}

bool Win32NotificationArea::Add(const IconAddress& icon, const IconLook& look) {
  return AddOrModify(NIM_ADD, icon, look);
}

bool Win32NotificationArea::Modify(const IconAddress& icon, const IconLook& look) {
  return AddOrModify(NIM_MODIFY, icon, look);
}

bool Win32NotificationArea::Delete(const IconAddress& icon) {
  auto data = Data(icon, 0);
  return notify_(NIM_DELETE, &data) != FALSE;
}

bool Win32NotificationArea::ShowBalloon(const IconAddress& icon, std::u16string_view title, std::u16string_view text) {
  auto data = Data(icon, NIF_INFO);
  CopyClipped(title, data.szInfoTitle, kMaxBalloonTitle);
  CopyClipped(text, data.szInfo, kMaxBalloonText);
  data.dwInfoFlags = NIIF_WARNING;
  return notify_(NIM_MODIFY, &data) != FALSE;
}

}  // namespace wrenfold::win32
