#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Desktop.h"
#include "platform/Shell.h"
#include "shared/ProgramState.h"
#include "storage/SettingsFile.h"
#include "trayer/Trayer.h"
#include "ui/About.h"
#include "ui/Confirm.h"
#include "ui/Help.h"
#include "ui/MainMenu.h"
#include "ui/Options.h"
#include "ui/Shortcuts.h"

namespace wrenfold {

// What the program's presence in the notification area asks of the system: the main icon and its
// menu, the icons and entries of held windows, and the keyboard shortcuts.
class ITrayHost {
 public:
  virtual ~ITrayHost() = default;

  // The main icon; it comes back by itself when the shell makes a new notification area. A
  // refusal shows in IconShown().
  virtual void ShowIcon(const std::u16string& tooltip) = 0;
  [[nodiscard]] virtual bool IconShown() const = 0;
  virtual void RemoveIcon() = 0;
  // The icons and entries of held windows.
  [[nodiscard]] virtual IWaysBack& WaysBack() = 0;
  // The keyboard shortcuts, the held windows' list and the main icon's balloon.
  [[nodiscard]] virtual IShortcutHost& Shortcuts() = 0;

  // The main tray menu, with the held windows' entries above its fixed items.
  virtual void RemoveMenuItem(MenuItemId id) = 0;
  virtual void EnableMenuItem(MenuItemId id, bool enabled) = 0;
  [[nodiscard]] virtual bool MenuItemEnabled(MenuItemId id) const = 0;
  // Before the menu is filled: the application in front, the messages already waiting handled,
  // the pop-up that was active remembered.
  virtual void PrepareMenu() = 0;
  // Shows the menu at the pointer until it closes; the command chosen, or 0.
  [[nodiscard]] virtual unsigned TrackMenu() = 0;
  // Runs the click of the held window's entry with this command; false when it is none.
  virtual bool ChooseEntry(unsigned command) = 0;
  // Brings the program's last active pop-up window (an open settings window or dialog) forward.
  virtual void BringLastActivePopupForward() = 0;
  // Ends the message loop.
  virtual void EndMessageLoop() = 0;
};

// The program's presence in the notification area: the main icon, its balloon, its menu and the
// menu's commands.
class MainTray {
 public:
  MainTray(ITrayHost& host, HeldWindows& trayer, IFileSystem& files, IShell& shell, const ProgramState& state,
           IConfirmDialog& dialog, SettingsEditor& options, AboutBox& about);

  [[nodiscard]] ITrayHost& Host() { return host_; }

  // Start-up: the update items go when there is no updater; the icon with the version as tip.
  void ShowIcon(const std::u16string& tooltip);
  // The main icon again where the shell refused it (it was busy starting, say): it is the way back
  // for hidden windows. A balloon waiting for the icon is shown once it is there.
  void AskForIconAgain();
  // The shell made a new notification area and was asked for the main icon again: the held
  // windows' icons are asked for too.
  void IconsRestored();
  // Says something once, in a balloon of the main icon; when the icon is not there yet, as soon as
  // it is. A balloon the shell does not take is not asked again.
  void TellOnce(std::u16string title, std::u16string text);

  // The main icon's events.
  void IconRightClick();  // the menu at the pointer
  void IconDoubleClick() { OpenSettings(); }
  // Whether an event sent to us from outside (an icon's click, a new notification area) may be
  // handled now; the host hands it in again later when not.
  [[nodiscard]] bool TakesSentEvents() const { return trayer_.TakesSentEvents(); }

  // Just before the menu opens: held windows brought up to date, items enabled as they apply.
  void PrepareMenuItems();
  // A command chosen in the menu: a fixed item's, or a held window's entry.
  void RunCommand(unsigned command);
  void MinimizeAll();
  void HideAll();
  // Gives how many windows were sent their show.
  std::size_t RestoreAll();
  void CloseAll();
  // Opens the settings window; an open one is only brought forward. The item stays disabled until
  // the window goes (SettingsClosed).
  void OpenSettings();
  void SettingsClosed() { host_.EnableMenuItem(MenuItemId::Settings, true); }
  void OpenHelp();
  // The item stays disabled while the about window is open.
  void ShowAbout();
  // The family's updater, exactly as registered; it runs on its own.
  void ConfigureUpdates();
  void UpdateFamily();
  void Exit();

 private:
  ITrayHost& host_;
  HeldWindows& trayer_;
  IFileSystem& files_;
  IShell& shell_;
  const ProgramState& state_;
  IConfirmDialog& dialog_;
  SettingsEditor& options_;
  AboutBox& about_;
  std::u16string tooltip_;
  struct Balloon {
    std::u16string title, text;
  };
  std::optional<Balloon> pendingBalloon_;  // waits for the main icon
  void ShowPendingBalloon();
};

}  // namespace wrenfold
