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
  return Ask(NIM_ADD, kAll) || Ask(NIM_MODIFY, kAll);
}

bool TrayIcon::Show(HWND owner, HICON icon, const std::wstring& tooltip) {
  owner_ = owner;
  icon_ = icon;
  tooltip_ = tooltip;
  wanted_ = true;
  // A shown icon is updated; one the shell lost meanwhile (it restarts, and its "TaskbarCreated"
  // is still on its way) is added again.
  if (shown_ && Ask(NIM_MODIFY, NIF_MESSAGE | NIF_ICON | NIF_TIP)) return true;
  shown_ = AddOrFind();
  Trace([&] { return "tray add id=" + std::to_string(id_) + (shown_ ? " ok tip=" : " refused tip=") + Narrow(tooltip); });
  return shown_;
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
  const bool shown = notify_(NIM_MODIFY, &data) != FALSE;
  Trace([&] { return "tray balloon id=" + std::to_string(id_) + (shown ? " ok title=" : " refused title=") + Narrow(title); });
  return shown;
}

void TrayIcon::Remove() {
  wanted_ = false;
  if (!shown_) return;
  shown_ = false;
  (void)Ask(NIM_DELETE, 0);
  Trace([&] { return "tray delete id=" + std::to_string(id_); });
}

void TrayIcon::Restore() {
  if (!wanted_) return;
  shown_ = AddOrFind();
  Trace([&] { return "tray restore id=" + std::to_string(id_) + (shown_ ? " ok" : " refused"); });
}

void TrayIcon::RetryIfRefused() {
  if (!wanted_ || shown_) return;
  shown_ = AddOrFind();
  if (shown_) Trace([&] { return "tray add id=" + std::to_string(id_) + " ok on retry"; });
}

}  // namespace wrenfold::win32
