#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Shortcuts.h"
#include "win32/UniqueHandle.h"

namespace wrenfold::win32 {

// The held windows' list: a popup menu at the pointer, tracked as the tray menu is, each entry
// with its program's icon (drawn on request, as the tray menu's entries are) and its title.
class HeldListMenu {
 public:
  using IconSource = std::function<std::shared_ptr<const UniqueIcon>(const std::string& exePath)>;
  explicit HeldListMenu(IconSource icons) : icons_(std::move(icons)) {}

  // Shows the list with `owner` (put in front first, as a menu needs) until it closes, its first
  // entry selected. When nothing is chosen, the window that was in front gets the front back.
  [[nodiscard]] HeldListChoice Track(HWND owner, const std::vector<HeldListEntry>& entries);
  // WM_MEASUREITEM and WM_DRAWITEM for an entry's picture, sent to the owner while the list is
  // open; false for anything else.
  bool HandleMenuPictureMessage(UINT message, LPARAM lParam) const;

  // Command ids: "Restore all windows", then the entries in their order.
  static constexpr UINT kRestoreAllId = 1;
  static constexpr UINT kFirstEntryId = 2;

 private:
  IconSource icons_;
  // The entries' pictures while the list is open, by entry.
  std::vector<std::shared_ptr<const UniqueIcon>> pictures_;
};

}  // namespace wrenfold::win32
