#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Desktop.h"
#include "platform/Shell.h"
#include "shared/ProgramState.h"
#include "storage/SettingsFile.h"
#include "trayer/OpeningRules.h"
#include "trayer/Trayer.h"
#include "ui/About.h"
#include "ui/Confirm.h"
#include "ui/Help.h"
#include "ui/MainMenu.h"
#include "ui/Options.h"
#include "ui/Shortcuts.h"

namespace wrenfold {

enum class TimerId {
  SplashTimer,  // Timer1: ends the splash window once, a second after start-up
  WatchTimer,   // Timer2: the half-second watch over held windows
  RulesTimer,   // looks again at windows that opened lately, while there are any
};

// What the program's presence in the notification area asks of the system: the main icon and its
// menu, the icons and entries of held windows, the keyboard shortcuts, its timers and the splash
// window, and the news of windows opening.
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

  // The main tray menu (PopupMenu1), with the held windows' entries above its fixed items.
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

  virtual void SetTimerEnabled(TimerId timer, bool enabled) = 0;
  // Whether the system tells us of other programs' top-level windows as they are made or shown
  // (WindowOpened).
  virtual void WatchOpenings(bool on) = 0;
  virtual void ShowSplash() = 0;
  virtual void DestroySplash() = 0;
  // Ends the message loop.
  virtual void EndMessageLoop() = 0;
};

// The program's presence in the notification area: the main icon, its menu and the menu's
// commands, the keyboard shortcuts, the splash and the timers.
class MainTray {
 public:
  MainTray(ITrayHost& host, TTrayer& trayer, OpeningRules& rules, IFileSystem& files, IShell& shell,
           const ProgramState& state, IConfirmDialog& dialog, TfrmOptions& options, TfAbout& about);

  [[nodiscard]] ITrayHost& Host() { return host_; }

  // Start-up: the update items go when there is no updater; the icon with the version as tip.
  void ShowIcon(const std::u16string& tooltip);
  // The splash, ended by the splash timer's first tick, and the watch from then on, for as long as
  // it has something to do: held windows, or a main icon the shell refused.
  void StartTimers();
  // The shell made a new notification area and was asked for the main icon again: the held
  // windows' icons are asked for too.
  void IconsRestored();
  // Right after start-up, and whenever the settings may have changed: the windows that rules take
  // are watched for as they open, and those open at start are put away.
  void StartRules();
  void FollowRules();
  // The system told of a top-level window made (`made`) or shown.
  void WindowOpened(WindowId window, bool made);
  void RulesTimerTimer();

  // The main icon's events.
  void IconRightClick();      // the menu at the pointer
  void IconDoubleClick() { SettingsClick(); }
  // Whether an event sent to us from outside (an icon's click, a new notification area) may be
  // handled now; the host hands it in again later when not.
  [[nodiscard]] bool TakesSentEvents() const { return trayer_.TakesSentEvents(); }

  // Runs just before the main tray menu opens.
  void MenuPopup();  // PopupMenu1Popup
  // A command chosen in the menu: a fixed item's, or a held window's entry.
  void RunCommand(unsigned command);
  void MinimizeAllClick();  // Minimizealltotray1Click
  void HideAllClick();      // Hidealltotray1Click
  // Gives how many windows were sent their show.
  std::size_t RestoreAllClick();  // Restoreall1Click
  void CloseAllClick();     // Closeallwindows1Click
  // Opens the settings window; an open one is only brought forward. The item stays disabled until
  // the window goes (SettingsClosed).
  void SettingsClick();  // Settings1Click
  void SettingsClosed() {
    host_.EnableMenuItem(MenuItemId::Settings, true);
    FollowRules();
  }
  void HelpClick();  // Help1Click
  // The item stays disabled while the about window is open.
  void AboutClick();  // About1Click
  // The family's updater, exactly as registered; it runs on its own.
  void ConfigureUpdatesClick();  // Configureautomaticupdates1Click
  void UpdateFamilyClick();      // UpdateQuillmoorUtilities1Click
  void ExitClick();  // Exit1Click

  void SplashTimerTimer();  // Timer1Timer
  void WatchTimerTimer();   // Timer2Timer
  // A window is held: the watch runs from now on, once the timers run at all.
  void WatchWanted();

  // The shortcuts' commands. Bring back: the window put away last of those still held comes back.
  void BringBackLast();
  // The held windows' list at the pointer, newest first; the window chosen comes back, or all.
  void HeldListShortcut();
  // Tells the user, in a balloon of the main icon, which shortcuts the system refused; when the
  // icon is not there yet, as soon as it is.
  void TellShortcutsNotActive(const ShortcutSettings& shortcuts, const std::vector<ShortcutRefusal>& refused);

 private:
  ITrayHost& host_;
  TTrayer& trayer_;
  OpeningRules& rules_;
  IFileSystem& files_;
  IShell& shell_;
  const ProgramState& state_;
  IConfirmDialog& dialog_;
  TfrmOptions& options_;
  TfAbout& about_;
  std::u16string tooltip_;
  struct Balloon {
    std::u16string title, text;
  };
  std::optional<Balloon> pendingBalloon_;  // waits for the main icon
  void ShowPendingBalloon();
  bool splashAlive_ = false;
  bool timersStarted_ = false;
};

}  // namespace wrenfold
