#include "win32/TrayIcon.h"

#include "platform/Text.h"
#include "platform/Trace.h"
#include "win32/Win32Text.h"

namespace wrenfold::win32 {

NOTIFYICONDATAW TrayIcon::Data(UINT flags) const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = owner_;
  data.uID = id_;
  data.uFlags = flags;
  data.uCallbackMessage = callbackMessage_;
  data.hIcon = icon_;
  const auto clipped =
      ClipUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(tooltip_.data()), tooltip_.size()), kMaxTooltip);
  std::copy(clipped.begin(), clipped.end(), data.szTip);
  data.szTip[clipped.size()] = L'\0';
  return data;
}

bool TrayIcon::Ask(DWORD request, UINT flags) const {
  auto data = Data(flags);
  return notify_(request, &data) != FALSE;
}

bool TrayIcon::AddOrFind() const {
  constexpr UINT kAll = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  // Copies: the icon may go during any of these calls.
  const auto alive = Life();
  const NotifyFunction notify = notify_;
  auto data = Data(kAll);
  bool taken = notify(NIM_ADD, &data) != FALSE;
  if (!taken && *alive) taken = notify(NIM_MODIFY, &data) != FALSE;
  if (taken && *alive) return true;
  // Refused, or gone meanwhile: whatever the shell may have added goes. The number is never given
  // to another icon of ours, so this can only be this icon's.
  NOTIFYICONDATAW gone{};
  gone.cbSize = sizeof gone;
  gone.hWnd = data.hWnd;
  gone.uID = data.uID;
  (void)notify(NIM_DELETE, &gone);
  return false;
}

bool TrayIcon::Show(HWND owner, HICON icon, const std::wstring& tooltip) {
  owner_ = owner;
  icon_ = icon;
  tooltip_ = tooltip;
  wanted_ = true;
  const auto alive = Life();
  const UINT id = id_;
  // A shown icon is updated; one the shell lost meanwhile (it restarts, and its "TaskbarCreated"
  // is still on its way) is added again.
  if (shown_ && Ask(NIM_MODIFY, NIF_MESSAGE | NIF_ICON | NIF_TIP)) return true;
  if (!*alive) return false;
  const bool added = AddOrFind();
  Trace([&] { return "tray add id=" + std::to_string(id) + (added ? " ok tip=" : " refused tip=") + Narrow(tooltip); });
  if (!*alive) return false;
  shown_ = added;
  return added;
}

bool TrayIcon::ShowBalloon(const std::wstring& title, const std::wstring& text) {
  if (!shown_) return false;
  auto data = Data(NIF_INFO);
  const auto copy = [](const std::wstring& from, wchar_t* to, std::size_t room) {
    const auto clipped = ClipUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(from.data()), from.size()), room);
    std::copy(clipped.begin(), clipped.end(), to);
    to[clipped.size()] = L'\0';
  };
  copy(title, data.szInfoTitle, kMaxBalloonTitle);
  copy(text, data.szInfo, kMaxBalloonText);
  data.dwInfoFlags = NIIF_WARNING;
  const UINT id = id_;
  const bool shown = notify_(NIM_MODIFY, &data) != FALSE;
  Trace([&] { return "tray balloon id=" + std::to_string(id) + (shown ? " ok title=" : " refused title=") + Narrow(title); });
  return shown;
}

void TrayIcon::Remove() {
  wanted_ = false;
  if (!shown_) return;
  shown_ = false;
  const UINT id = id_;
  (void)Ask(NIM_DELETE, 0);
  Trace([&] { return "tray delete id=" + std::to_string(id); });
}

void TrayIcon::Restore() {
  if (!wanted_) return;
  const auto alive = Life();
  const UINT id = id_;
  const bool added = AddOrFind();
  Trace([&] { return "tray restore id=" + std::to_string(id) + (added ? " ok" : " refused"); });
  if (*alive) shown_ = added;
}

void TrayIcon::RetryIfRefused() {
  if (!wanted_ || shown_) return;
  const auto alive = Life();
  const UINT id = id_;
  const bool added = AddOrFind();
  if (added) Trace([&] { return "tray add id=" + std::to_string(id) + " ok on retry"; });
  if (*alive) shown_ = added;
}

}  // namespace wrenfold::win32
