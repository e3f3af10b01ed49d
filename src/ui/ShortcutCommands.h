#pragma once

#include <vector>

#include "settings/Hotkey.h"
#include "trayer/Trayer.h"
#include "ui/MainTray.h"
#include "ui/Shortcuts.h"

namespace wrenfold {

// What the bring-back and held-list shortcuts do.
class ShortcutCommands {
 public:
  ShortcutCommands(HeldWindows& trayer, IShortcutHost& host, MainTray& tray) : trayer_(trayer), host_(host), tray_(tray) {}

  // The window put away last of those still held comes back.
  void BringBackLast();
  // The held windows' list at the pointer, newest first; the window chosen comes back, or all.
  void ShowHeldList();
  // Tells the user, in a balloon of the main icon, which shortcuts the system refused.
  void TellNotActive(const ShortcutSettings& shortcuts, const std::vector<ShortcutRefusal>& refused);

 private:
  HeldWindows& trayer_;
  IShortcutHost& host_;
  MainTray& tray_;
};

}  // namespace wrenfold
