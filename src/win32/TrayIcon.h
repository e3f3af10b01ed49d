#pragma once

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>

namespace wrenfold::win32 {

// One notification-area icon. Its id is ours to choose and stays the same for its whole life.
class TrayIcon {
 public:
  // How the shell is asked (tests give a shell of their own).
  using NotifyFunction = BOOL(WINAPI*)(DWORD, PNOTIFYICONDATAW);

  TrayIcon(UINT id, UINT callbackMessage, NotifyFunction notify = ::Shell_NotifyIconW)
      : id_(id), callbackMessage_(callbackMessage), notify_(notify) {}
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;
  ~TrayIcon() {
    *alive_ = false;
    Remove();
  }

  // Adds the icon (or updates it when shown). False when the shell refuses it.
  [[nodiscard]] bool Show(HWND owner, HICON icon, const std::wstring& tooltip);
  void Remove();
  // The shell made a new notification area ("TaskbarCreated"): add the icon again if it is
  // wanted, also when the shell refused it before (a start at logon can come before the tray).
  // Refused again, it counts as not shown, so that RetryIfRefused asks for it.
  void Restore();
  // Asks again for an icon the shell refused.
  void RetryIfRefused();
  // A balloon of the shown icon, with a warning sign; false when the icon is not shown or the shell
  // did not take it. Texts longer than the shell takes are cut.
  bool ShowBalloon(const std::wstring& title, const std::wstring& text);
  [[nodiscard]] bool Shown() const { return shown_; }
  [[nodiscard]] UINT Id() const { return id_; }

  static constexpr std::size_t kMaxTooltip = 127;
  static constexpr std::size_t kMaxBalloonTitle = 63;
  static constexpr std::size_t kMaxBalloonText = 255;

 private:
  [[nodiscard]] NOTIFYICONDATAW Data(UINT flags) const;
  [[nodiscard]] bool Ask(DWORD request, UINT flags) const;
  // Adds the icon; an add is refused also for an icon the shell has already, which a modify tells.
  // Refused both ways, it may have been added all the same (a busy shell stops keeping us waiting
  // and goes on with the add): it is deleted, which finds nothing when it was not.
  [[nodiscard]] bool AddOrFind() const;
  // Every call to the shell waits, and what is sent to us meanwhile is handled: the icon may be
  // gone when the call returns. Its members are touched again only while this holds.
  [[nodiscard]] std::shared_ptr<const bool> Life() const { return alive_; }

  UINT id_;
  UINT callbackMessage_;
  NotifyFunction notify_;
  HWND owner_ = nullptr;
  HICON icon_ = nullptr;
  std::wstring tooltip_;
  bool shown_ = false;
  bool wanted_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace wrenfold::win32
