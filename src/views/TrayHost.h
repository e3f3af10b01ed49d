#pragma once

#include <windows.h>

#include <memory>
#include <utility>

#include "ui/MainTray.h"
#include "ui/RulesWatch.h"
#include "ui/Splash.h"
#include "ui/Timers.h"
#include "views/HeldListMenu.h"
#include "trayer/NotificationIcon.h"
#include "win32/UniqueHandle.h"
#include "win32/WaysBack.h"
#include "views/Window.h"

namespace wrenfold {
class Program;
}

namespace wrenfold::win32 {

// The splash window: borderless, on top, black shows through.
class SplashWindow final : public Window {
 public:
  [[nodiscard]] bool Create(HWND owner);

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The program's presence in the notification area: the main icon and its menu, the held windows'
// icons and entries, the timers and the splash. It lives on the program's hidden top-level window:
// one that hears the shell's "TaskbarCreated" and the session's end, which a message-only window
// would not. Everything it hears goes to the program.
class TrayHost final : public ITrayHost,
                       public ITimers,
                       public ISplashView,
                       public IOpeningsSource,
                       private IWaysBack,
                       private IShortcutHost {
 public:
  TrayHost() = default;
  TrayHost(const TrayHost&) = delete;
  TrayHost& operator=(const TrayHost&) = delete;
  ~TrayHost() override { WatchOpenings(false); }

  // Makes the menu and the ways back on the program's `window`, whose messages come through
  // HandleMessage and go to `program`.
  [[nodiscard]] bool Create(HWND window, Program& program);
  // The window's messages that are the tray's or the program's; true when handled.
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // The window is going: the program cleans up, and the icons go.
  void WindowDestroyed();
  // The pictures of the held windows' entries, in the tray menu and in the held windows' list,
  // asked of the window the menu is shown with.
  bool HandleMenuPictureMessage(UINT message, LPARAM lParam) const {
    return (waysBack_ && waysBack_->HandleMenuPictureMessage(message, lParam)) ||
           (heldList_ && heldList_->HandleMenuPictureMessage(message, lParam));
  }

  // ITrayHost
  void ShowIcon(const std::u16string& tooltip) override;
  [[nodiscard]] bool IconShown() const override { return mainIcon_ && mainIcon_->Shown(); }
  void RemoveIcon() override {
    if (mainIcon_) mainIcon_->Remove();
  }
  [[nodiscard]] IWaysBack& WaysBack() override { return *this; }
  [[nodiscard]] IShortcutHost& Shortcuts() override { return *this; }
  void RemoveMenuItem(MenuItemId id) override;
  void EnableMenuItem(MenuItemId id, bool enabled) override;
  [[nodiscard]] bool MenuItemEnabled(MenuItemId id) const override;
  void PrepareMenu() override;
  [[nodiscard]] unsigned TrackMenu() override;
  bool ChooseEntry(unsigned command) override { return waysBack_->HandleMenuCommand(command); }
  void BringLastActivePopupForward() override;
  void EndMessageLoop() override { ::PostQuitMessage(0); }
  // ITimers
  void SetTimerEnabled(TimerId timer, bool enabled) override;
  // ISplashView
  void ShowSplash() override;
  void DestroySplash() override;
  // IOpeningsSource
  void WatchOpenings(bool on) override;

  static constexpr UINT kTrayCallback = WM_APP + 1;
  // Posted to ourselves for "TaskbarCreated": the icons go back into the new notification area
  // from our own queue.
  static constexpr UINT kNotificationAreaMade = WM_APP + 2;

 private:
  // IWaysBack, for the trayer from its start: the ways back are made with the window.
  [[nodiscard]] std::unique_ptr<ITrayIconPort> AddTrayIcon(const IconAddress& identity, const std::string& exePath,
                                                           const std::u16string& tooltip,
                                                           TrayIconEvents events) override;
  [[nodiscard]] std::unique_ptr<IMenuEntryPort> AddMenuEntry(const std::string& exePath,
                                                             const std::u16string& caption,
                                                             std::function<void()> click) override;
  // IShortcutHost: the shortcuts are registered on the window, which hears their WM_HOTKEY.
  [[nodiscard]] bool Register(ShortcutId id, Hotkey hotkey) override;
  void Unregister(ShortcutId id) override;
  [[nodiscard]] HeldListChoice TrackHeldList(const std::vector<HeldListEntry>& entries) override;
  bool ShowBalloon(const std::u16string& title, const std::u16string& text) override;
  // The menu as it is shown: separators reduced, access keys given. The caller destroys it.
  [[nodiscard]] HMENU PresentedMenu() const;
  static void CALLBACK WindowEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child, DWORD thread,
                                   DWORD time);

  Program* program_ = nullptr;
  HWND window_ = nullptr;
  UniqueMenu menu_;
  std::unique_ptr<Win32WaysBack> waysBack_;
  std::unique_ptr<HeldListMenu> heldList_;
  UniqueIcon smallIcon_;
  // Known to the shell by the same GUID in every run, so that it keeps the user's wish to see it.
  std::unique_ptr<NotificationIcon> mainIcon_;
  std::unique_ptr<SplashWindow> splash_;
  UINT taskbarCreated_ = 0;
  // kNotificationAreaMade is on its way: one is enough however often the shell says so.
  bool notificationAreaMadePosted_ = false;
  // The pop-up last active as the tray menu was asked for, before the menu's opening puts the
  // program's window in front.
  HWND popupBeforeMenu_ = nullptr;
  // Told of other programs' windows as they are made and shown, out of their processes. The
  // system's callback carries no context: it finds us by the hook's handle.
  UniqueWinEventHook openings_;
  static std::pair<HWINEVENTHOOK, TrayHost*> openingsReceiver_;
};

}  // namespace wrenfold::win32
