#pragma once

#include <windows.h>
#include <shellapi.h>

#include "platform/NotificationArea.h"

namespace wrenfold::win32 {

// The Windows structure of a GUID: its first three fields in the machine's order.
[[nodiscard]] GUID ToWindowsGuid(const Guid& guid);

// The shell's notification area for the icons of one window of ours, through Shell_NotifyIcon.
// An icon with a GUID is asked for with NIF_GUID and its number both: Windows goes by the GUID,
// a shell that knows none (Wine's) by the window and the number.
class Win32NotificationArea final : public INotificationArea {
 public:
  // How the shell is asked (tests give a shell of their own).
  using NotifyFunction = BOOL(WINAPI*)(DWORD, PNOTIFYICONDATAW);

  Win32NotificationArea(HWND owner, UINT callbackMessage, NotifyFunction notify = ::Shell_NotifyIconW)
      : owner_(owner), callbackMessage_(callbackMessage), notify_(notify) {}

  [[nodiscard]] bool Add(const IconAddress& icon, const IconLook& look) override;
  [[nodiscard]] bool Modify(const IconAddress& icon, const IconLook& look) override;
  [[nodiscard]] bool Delete(const IconAddress& icon) override;
  [[nodiscard]] bool ShowBalloon(const IconAddress& icon, std::u16string_view title,
                                 std::u16string_view text) override;

  static constexpr std::size_t kMaxTooltip = 127;
  static constexpr std::size_t kMaxBalloonTitle = 63;
  static constexpr std::size_t kMaxBalloonText = 255;

 private:
  [[nodiscard]] NOTIFYICONDATAW Data(const IconAddress& icon, UINT flags) const;
  [[nodiscard]] bool AddOrModify(DWORD request, const IconAddress& icon, const IconLook& look) const;

  HWND owner_;
  UINT callbackMessage_;
  NotifyFunction notify_;
};

}  // namespace wrenfold::win32
