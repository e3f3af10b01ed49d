#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/CommandLine.h"
#include "app/HooksBinding.h"
#include "platform/Desktop.h"
#include "platform/FileSystem.h"
#include "platform/HooksLibrary.h"
#include "platform/Shell.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "platform/UserInterface.h"
#include "shared/HookEvents.h"
#include "storage/HoldJournal.h"
#include "trayer/Trayer.h"
#include "ui/About.h"
#include "ui/HeldWatch.h"
#include "ui/MainTray.h"
#include "ui/Options.h"
#include "ui/OutOfReach.h"
#include "ui/RulesWatch.h"
#include "ui/ShortcutCommands.h"
#include "ui/Shortcuts.h"
#include "ui/Splash.h"
#include "ui/Timers.h"

namespace wrenfold {

struct ProgramServices {
  ISystem& system;
  IFileSystem& files;
  ITextServices& text;
  IHooksLibrary& hooks;
  IUserInterface& ui;
  IDesktop& desktop;
  IShell& shell;
  const IVersionResources* versions = nullptr;
  // The logon task with administrator rights; none where the system has no task scheduler.
  ILogonTask* logonTask = nullptr;
};

// The program's windows, as its logic sees them.
struct ProgramViews {
  ITrayHost& tray;
  ITimers& timers;
  ISplashView& splash;
  IOpeningsSource& openings;
  IOptionsView& options;
  IConfirmDialog& dialog;       // the confirmation of short questions
  IConfirmDialog& largeDialog;  // the confirmation of long ones
  IAboutView& about;
};

inline constexpr std::string_view kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillmoor Utilities";
inline constexpr std::string_view kHelpSubfolder = "\\Application Data\\Pellbrook\\Quillmoor\\";
inline constexpr std::string_view kHelpFileName = "QuillmoorUtilities.chm";
inline constexpr std::string_view kCannotCreateDataFolder = "Failed to create directory %s. Program exit.";
inline constexpr std::string_view kCannotReadSettings = "Unable to read %s";

// The program as a whole: start-up, the program-wide state, the trayer, the hooks library and its
// messages, its presence in the notification area, its windows' logic, and the way out.
class Program {
 public:
  Program(ProgramServices services, ProgramViews views);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Start-up, once per process. False when it failed (the user was told) and the program ends.
  [[nodiscard]] bool StartUp();

  // Filter of every message the program's message loops retrieve. True when the message was
  // the hooks message, which then goes no further: the reported window is put away, hidden
  // again, minimized as usual, or left alone, by its application's settings.
  [[nodiscard]] bool HandleHookMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

  // A command handed over on the command pipe (the request's bytes): the answer to send back, or
  // 0 for data that is no command. While the program starts, or works on its held windows, it
  // answers that the sender asks again in a moment.
  [[nodiscard]] std::intptr_t HandleCommand(const void* data, std::size_t size);
  // Carries a command out; gives how many windows it did.
  std::size_t RunCommand(const Command& command);
  // A keyboard shortcut was pressed. Put away sends the window in front where a right click on its
  // Minimize button would.
  void ShortcutPressed(ShortcutId id);
  // One of the program's timers ticked.
  void TimerTicked(TimerId timer);
  // The system told of another program's top-level window made (`made`) or shown.
  void WindowOpened(WindowId window, bool made) { rulesWatch_.WindowOpened(window, made); }
  // The shell made a new notification area, and the main icon was asked for again.
  void NotificationAreaMade();

  // WM_QUERYENDSESSION: releases the hooks, ends the program, and never objects.
  [[nodiscard]] bool QueryEndSession();
  // WM_ENDSESSION
  void EndSession(bool ending);
  // The main window is going: hooks released once, every held window back.
  void TearDown();
  // The process is about to die of an error: every held window is asked to show, at once.
  void LastChance() noexcept;

  [[nodiscard]] SettingsEditor& Options() { return options_; }
  [[nodiscard]] MainTray& Tray() { return tray_; }
  [[nodiscard]] const ProgramState& State() const { return state_; }
  [[nodiscard]] HeldWindows& Trayer() { return trayer_; }
  [[nodiscard]] AboutBox& About() { return about_; }
  [[nodiscard]] ShortcutKeys& Shortcuts() { return shortcuts_; }
  [[nodiscard]] HeldWatch& Watch() { return watch_; }

 private:
  void ReleaseHooks();
  [[nodiscard]] bool FindDataFolderAndUpdater();
  // What a report of the hooks library does with its window, whoever reports.
  void HandleHookEvent(WindowId window, hooks::HookEvent code);
  void PutAwayWindowInFront();
  void HideHeldAgain(WindowId window);

  ProgramServices services_;
  HooksBinding hooks_;
  ProgramState state_;
  HeldWindows trayer_;
  ShortcutKeys shortcuts_;
  SettingsEditor options_;
  AboutBox about_;
  OpeningRules rules_;
  MainTray tray_;
  Splash splash_;
  HeldWatch watch_;
  RulesWatch rulesWatch_;
  ShortcutCommands shortcutCommands_;
  OutOfReachNotice outOfReach_;
  std::unique_ptr<HoldJournal> journal_;
  // Keeps the held windows' list busy until start-up has finished, and from the tear-down on.
  std::optional<BusyScope> outOfService_;
  bool hookFilterInstalled_ = false;
  bool tornDown_ = false;
};

}  // namespace wrenfold
