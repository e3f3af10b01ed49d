#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wrenfold {

// Command ids of the fixed items of the main tray menu, top to bottom. The entries of hidden
// windows go above them.
enum class MenuItemId : unsigned {
  SeparatorAboveUpdates = 1000,  // N5
  ConfigureUpdates,              // Configureautomaticupdates1
  UpdateFamily,                  // UpdateQuillmoorUtilities1
  SeparatorAboveHelp,            // N4
  Help,                          // Help1
  About,                         // About1
  Settings,                      // Settings1
  SeparatorAboveCloseAll,        // N3
  CloseAll,                      // Closeallwindows1
  SeparatorAboveBulk,            // N6
  RestoreAll,                    // Restoreall1
  HideAll,                       // Hidealltotray1
  MinimizeAll,                   // Minimizealltotray1
  SeparatorAboveExit,            // N1
  Exit,                          // Exit1
};

struct MenuItemDef {
  MenuItemId id;
  std::u16string_view caption;  // empty for a separator
};

[[nodiscard]] std::span<const MenuItemDef> FixedMenuItems();

// Every caption without an access key gets one: its first letter or digit that no item above it
// (or any item with a key of its own) has taken; "&&" is a literal ampersand, not a key.
[[nodiscard]] std::vector<std::u16string> WithAccessKeys(const std::vector<std::u16string>& captions);

// Which items show, given which are separators: a separator shows only between two shown items
// that are not separators, and of several in a row only the last.
[[nodiscard]] std::vector<bool> ShownItems(const std::vector<bool>& separators);

}  // namespace wrenfold
