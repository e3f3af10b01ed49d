#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "platform/Desktop.h"
#include "trayer/NotificationIcon.h"
#include "win32/NotificationArea.h"
#include "win32/UniqueHandle.h"

namespace wrenfold::win32 {

// Tray icons and menu entries for the windows put away, the icons known to the shell by the
// identities the trayer gives them. The owner window, its tray callback message and the main tray
// menu are borrowed; the owner window hands their events back through the Handle... functions.
class Win32WaysBack final : public IWaysBack {
 public:
  Win32WaysBack(HWND owner, UINT callbackMessage, HMENU menu,
                Win32NotificationArea::NotifyFunction notify = ::Shell_NotifyIconW);
  Win32WaysBack(const Win32WaysBack&) = delete;
  Win32WaysBack& operator=(const Win32WaysBack&) = delete;
  ~Win32WaysBack() override;

  // Null also for an identity whose number another live icon has: its mouse messages would be
  // that icon's.
  [[nodiscard]] std::unique_ptr<ITrayIconPort> AddTrayIcon(const IconAddress& identity, const std::string& exePath,
                                                           const std::u16string& tooltip, TrayIconEvents events) override;
  [[nodiscard]] std::unique_ptr<IMenuEntryPort> AddMenuEntry(const std::string& exePath,
                                                             const std::u16string& caption,
                                                             std::function<void()> click) override;

  // The tray callback message: true when `iconId` is one of our icons.
  bool HandleTrayCallback(WPARAM iconId, LPARAM mouseMessage);
  // WM_COMMAND from the main tray menu: true when `id` is one of our entries.
  bool HandleMenuCommand(UINT id);
  // WM_MEASUREITEM and WM_DRAWITEM, sent to the window the menu is shown with for an entry's
  // picture: the executable's icon at small-icon size, drawn over the background the menu gave the
  // item. False when the message is not about one of our entries.
  bool HandleMenuPictureMessage(UINT message, LPARAM lParam) const;
  // The executable's icon, for its tray icons and menu entries (and the held windows' list): made
  // once, shared by the windows of that executable, and gone with the last of them.
  [[nodiscard]] std::shared_ptr<const UniqueIcon> IconOf(const std::string& exePath);

  // Far from the menu's own command ids.
  static constexpr UINT kFirstCommandId = 20000;
  // Menu command ids are 16 bits: freed ids are taken again, so a long session never runs out.
  static constexpr UINT kLastCommandId = 0xFFFF;

 private:
  class Icon;
  class Entry;
  // What the icons and entries are found by; each leaves it when destroyed.
  struct Registry {
    std::map<UINT, Icon*> icons;
    std::map<UINT, Entry*> entries;
  };

  bool MeasureMenuPicture(MEASUREITEMSTRUCT& item) const;
  bool DrawMenuPicture(const DRAWITEMSTRUCT& item) const;

  HMENU menu_;
  // Shared with the icons and entries, which may outlive us.
  std::shared_ptr<SharedNotificationArea> area_;
  std::shared_ptr<Registry> registry_;
  std::map<std::string, std::weak_ptr<const UniqueIcon>> icons_;
};

}  // namespace wrenfold::win32
