#include "app/Program.h"

#include "shared/Folders.h"
#include "shared/HookEvents.h"
#include "app/Version.h"
#include "settings/Wildcard.h"
#include "platform/Error.h"
#include "platform/Trace.h"
#include "storage/SettingsFile.h"
#include "storage/StartAtLogon.h"
#include "trayer/WindowHelpers.h"

namespace wrenfold {

Program::Program(ProgramServices services, ProgramViews views)
    : services_(services),
      hooks_(services.system, services.hooks, services.ui),
      trayer_(services.text, services.desktop, views.tray.WaysBack(),
              {.watchWanted = [this] { watch_.Wanted(); },
               // Entries in the main tray menu are a way back only while its icon is there to open it.
               .menuReachable = [this] { return tray_.Host().IconShown(); },
               .outOfReach = [this](WindowId window) { outOfReach_.Met(window); }}),
      shortcuts_(views.tray.Shortcuts()),
      options_({services.system, services.files, services.text, services.shell, services.versions, services.logonTask,
                &services.ui},
               views.options,
               {views.dialog, views.largeDialog, [this] {
                 tray_.SettingsClosed();
                 rulesWatch_.Follow();
               }, [this] { tray_.Exit(); },
                &shortcuts_},
               state_, trayer_),
      about_(services.text, services.shell, views.about),
      rules_(trayer_, services.desktop),
      tray_(views.tray, trayer_, services.files, services.shell, state_, views.dialog, options_, about_),
      splash_(views.splash, views.timers),
      watch_(views.timers, trayer_, tray_, state_),
      rulesWatch_(rules_, views.openings, views.timers),
      shortcutCommands_(trayer_, views.tray.Shortcuts(), tray_),
      outOfReach_(tray_, services.desktop, services.text, services.versions) {
  outOfService_.emplace(trayer_);
}

Program::~Program() = default;

bool Program::StartUp() {
  state_.SessionEnding = false;
  options_.Reset();

  state_.HooksMessage = services_.ui.RegisterMessage(hooks::kMessageName);
  state_.ClearWindowMenuMessage = services_.ui.RegisterMessage(hooks::kClearWindowMenuMessageName);

  state_.ExePath = services_.system.ExecutablePath();
  state_.VersionString = GetFileVersionString(services_.system, state_.ExePath);
  options_.ShowVersion();

  state_.ProgramFolder = FolderOf(state_.ExePath);
  state_.HelpFile = services_.system.EnvironmentVariable("ALLUSERSPROFILE") + std::string(kHelpSubfolder) +
                    std::string(kHelpFileName);
  hookFilterInstalled_ = true;

  if (!FindDataFolderAndUpdater()) return false;
  // Windows that an earlier run left hidden (it was killed, or it crashed) come back first.
  journal_ = std::make_unique<HoldJournal>(services_.files, services_.desktop,
                                           state_.DataFolder + std::string(kJournalFileName));
  const int shown = journal_->Replay();
  if (shown > 0) Trace([&] { return "journal showed " + std::to_string(shown) + " windows"; });
  trayer_.SetJournal(journal_.get());

  about_.SetVersionString(state_.VersionString);
  state_.StartupFolder = GetSpecialFolderPath(services_.system, kCsidlStartup);

  // Only a file that is not there, or empty, is written afresh: one we cannot even ask about may
  // hold the user's settings.
  const auto path = state_.SettingsFilePath();
  const auto size = services_.files.FileSize(path);
  if (!size && services_.system.FileExists(path)) {
    services_.ui.ShowMessage(Substitute(kCannotReadSettings, path));
  } else if (!size || *size == 0) {
    // A new user: the program starts at logon, and the file holds the settings a fresh program has.
    ApplyStartAtLogon(services_.system, state_.StartupFolder, state_.ExePath, kNewUserStartsAtLogon);
    try {
      StoreSettingsFile(services_.files, path, Settings{}, WithShortcuts::No);
    } catch (const Error& error) {
      // Without a settings file the program still works, on its defaults; say so once.
      services_.ui.ShowMessage(error.what());
    }
  }
  auto settings = ReadSettingsFile(services_.files, path, services_.text);
  const ShortcutSettings shortcuts = settings.Shortcuts;
  options_.TakeDontShow(settings.DontShow);
  trayer_.TakeSettings(std::move(settings));
  TracePhase("settings-read");

  tray_.ShowIcon(options_.VersionCaption());
  TracePhase("main-icon");

  if (const auto failure = hooks_.Bind(state_.ProgramFolder); !failure.empty()) {
    services_.ui.ShowMessage(failure);
    return false;
  }
  state_.HooksActive = true;
  TracePhase("hooks-bound");
  outOfService_.reset();
  // Once the hooks are bound: a start that fails there leaves no shortcut taken. A refused one
  // does not stop the program; the user is told once.
  shortcutCommands_.TellNotActive(shortcuts, shortcuts_.Apply(shortcuts));

  splash_.Show();
  watch_.Start();
  Trace("started");
  TracePhase("started");
  rulesWatch_.Start();
  return true;
}

bool Program::FindDataFolderAndUpdater() {
  auto& system = services_.system;
  state_.DataFolder = DataFolderOf(system, state_.ProgramFolder);
  if (system.DriveKindOf(state_.ProgramFolder) == DriveKind::Removable) {
    state_.UpdaterPath.clear();
    return true;
  }
  if (!system.ForceDirectories(state_.DataFolder)) {
    services_.ui.ShowMessage(Substitute(kCannotCreateDataFolder, state_.DataFolder));
    return false;
  }
  state_.UpdaterPath = system.ReadMachineText(std::string(kUninstallKey), "ModifyPath").value_or("");
  return true;
}

bool Program::HandleHookMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (!hookFilterInstalled_ || message != state_.HooksMessage) return false;
  Trace([&] {
    return "hooks message window=" + HexText(wParam) + " code=" + HexText(static_cast<std::uint64_t>(lParam));
  });
  if (tornDown_) return true;
  using hooks::HookEvent;
  const WindowId window{wParam};
  const auto code = static_cast<HookEvent>(static_cast<std::uint32_t>(lParam));
  const bool known = code == HookEvent::Hide || code == HookEvent::Tray || code == HookEvent::CloseRightClick ||
                     code == HookEvent::MinimizeLeftClick || code == HookEvent::CloseLeftClick ||
                     code == HookEvent::TrayAlt;
  if (!known || static_cast<std::uintptr_t>(lParam) > 0xFFFFFFFFu) return true;
  HandleHookEvent(window, code);
  return true;
}

void Program::HandleHookEvent(WindowId window, hooks::HookEvent code) {
  using hooks::HookEvent;
  const TimedScope timed("hook", [this] { return " held=" + std::to_string(trayer_.ContainerCount()); });
  const HeldWindows::TimedRequest request(trayer_, std::chrono::steady_clock::now());
  PutAwayFacts facts;
  const auto verdict = trayer_.MayPutAway(window, PutAwayAsker::CaptionClick, &facts);
  if (verdict == PutAwayVerdict::Held) {
    HideHeldAgain(window);
    return;
  }
  const bool use = verdict == PutAwayVerdict::Allowed;
  if (!use) {
    Trace([&] {
      return "click leaves window=" + std::to_string(window.value) + " reason=" + std::string(VerdictName(verdict));
    });
  }
  const auto& exe = facts.exePath;
  switch (code) {
    case HookEvent::Hide:
      if (use) trayer_.TrayWindow(window, TrayingDestination::Hide, exe);
      break;
    case HookEvent::Tray:
    case HookEvent::TrayAlt:
      if (use) trayer_.TrayWindow(window, TrayingDestination::Tray, exe);
      break;
    case HookEvent::CloseRightClick:
      if (use && facts.settings->HideByRC) trayer_.TrayWindow(window, TrayingDestination::Hide, exe);
      break;
    case HookEvent::MinimizeLeftClick:
      if (use && facts.settings->ReplMinWithTray) {
        trayer_.TrayWindow(window, TrayingDestination::Tray, exe);
      } else {
        // The hooks library kept the click from the window; the usual minimize comes from here.
        services_.desktop.PostSysCommand(window, syscommand::Minimize);
      }
      break;
    case HookEvent::CloseLeftClick:
      // Where a right click on Minimize would send it; the library reports the click only where the
      // settings it read send Close to the tray, and it kept the click from the window: should ours
      // say otherwise now (changed since), the window gets the close the click would have made.
      if (use && facts.settings->CloseToTray) {
        trayer_.TrayWindow(window, facts.settings->RClickMinDest, exe);
      } else {
        services_.desktop.PostSysCommand(window, syscommand::Close);
      }
      break;
  }
}

void Program::ShortcutPressed(ShortcutId id) {
  Trace([&] { return "shortcut pressed " + std::string(ShortcutTraceName(id)); });
  if (tornDown_ || !state_.HooksActive) return;
  switch (id) {
    case ShortcutId::PutAway: PutAwayWindowInFront(); break;
    case ShortcutId::BringBack: shortcutCommands_.BringBackLast(); break;
    case ShortcutId::HeldList: shortcutCommands_.ShowHeldList(); break;
  }
}

void Program::TimerTicked(TimerId timer) {
  switch (timer) {
    case TimerId::Splash: splash_.Tick(); break;
    case TimerId::Watch: watch_.Tick(); break;
    case TimerId::Rules: rulesWatch_.Tick(); break;
  }
}

void Program::NotificationAreaMade() {
  tray_.IconsRestored();
  // Refused by the new notification area: asked for again on the watch's ticks.
  if (!tray_.Host().IconShown()) watch_.Wanted();
}

void Program::HideHeldAgain(WindowId window) {
  // A window already held that shows up again is simply hidden again: no second way back.
  if (const int index = trayer_.IndexOfWindow(window); index >= 0) {
    trayer_.HideAgain(*trayer_.ContainerAt(index), HeldPart::Window);
  }
}

void Program::PutAwayWindowInFront() {
  const WindowId window = services_.desktop.Foreground();
  const HeldWindows::TimedRequest request(trayer_, std::chrono::steady_clock::now());
  PutAwayFacts facts;
  const auto verdict = trayer_.MayPutAway(window, PutAwayAsker::Shortcut, &facts);
  switch (verdict) {
    case PutAwayVerdict::Allowed:
      // Where a right click on its Minimize button sends it: its settings' right-click destination.
      trayer_.TrayWindow(window, facts.settings->RClickMinDest, std::move(facts.exePath));
      break;
    case PutAwayVerdict::Held:
      HideHeldAgain(window);
      break;
    default:
      Trace([&] {
        return "nothing in front to put away window=" + std::to_string(window.value) + " reason=" +
               std::string(VerdictName(verdict));
      });
      if (verdict == PutAwayVerdict::AboveUs) outOfReach_.Met(window);
      break;
  }
}

std::intptr_t Program::HandleCommand(const void* data, std::size_t size) {
  const auto command = DecodeCommand(data, size);
  if (!command) return 0;
  if (!state_.HooksActive || tornDown_ || !trayer_.TakesSentEvents()) return kAnswerAskAgain;
  const std::size_t done = RunCommand(*command);
  Trace([&] { return "command line verb=" + std::to_string(static_cast<int>(command->verb)) + " done=" + std::to_string(done); });
  return AnswerOf(done);
}

std::size_t Program::RunCommand(const Command& command) {
  auto& desktop = services_.desktop;
  auto& text = services_.text;
  const auto& pattern = command.pattern;
  // Which windows the command means; which of those may be put away is the trayer's rule.
  const auto matches = [&](WindowId window) {
    switch (pattern.kind) {
      case PatternKind::Handle: return window.value == pattern.handle;
      case PatternKind::Title: return NameMatches(text, pattern.text, ReadWindowTitle(desktop, window));
      case PatternKind::Exe:
        return NameMatches(text, pattern.text, text.AnsiToWide(FileNamePart(ExePathOfWindow(desktop, window))));
      case PatternKind::Class: return NameMatches(text, pattern.text, text.AnsiToWide(desktop.ClassName(window)));
    }
    return false;
  };
  switch (command.verb) {
    case Verb::Tray: return trayer_.TrayMatching(TrayingDestination::Tray, matches);
    case Verb::Hide: return trayer_.TrayMatching(TrayingDestination::Hide, matches);
    case Verb::Restore: return trayer_.RestoreMatching(matches);
    case Verb::RestoreAll:
      // Only the windows sent their show count: not those that had closed or come back by themselves.
      return trayer_.ContainerCount() > 0 ? tray_.RestoreAll() : 0;
    case Verb::Exit:
      tray_.Exit();
      return 1;
    case Verb::None:
    case Verb::Help:
      break;
  }
  return 0;
}

bool Program::QueryEndSession() {
  state_.SessionEnding = true;
  hooks_.Release(state_.ClearWindowMenuMessage, false);
  shortcuts_.Release();
  tray_.Host().EndMessageLoop();
  return true;
}

void Program::EndSession(bool ending) {
  if (!ending) return;
  tray_.Host().RemoveIcon();
  // From our answer on, the process may be ended at any moment, before the loop gets to the
  // clean-up: every window comes back now.
  if (!trayer_.TakesSentEvents()) {
    // Told while an operation of the trayer (the clean-up's among them) waited on the shell: the
    // list is that operation's to change. Every held window is asked to show; the operation
    // finishes its own work if we live on, and the journal covers the rest if we do not.
    trayer_.ShowAllNow();
    Trace("session end during a trayer operation; held windows asked to show");
    return;
  }
  trayer_.Dispose();
}

void Program::TearDown() {
  if (!outOfService_) outOfService_.emplace(trayer_);
  rulesWatch_.Stop();
  if (!state_.SessionEnding) ReleaseHooks();
  shortcuts_.Release();
  hooks_.Unload();
  if (tornDown_) return;
  tornDown_ = true;
  options_.Reset();
  trayer_.Dispose();
  trayer_.SetJournal(nullptr);
  journal_.reset();
}

void Program::LastChance() noexcept {
  if (!tornDown_) trayer_.ShowAllNow();
}

void Program::ReleaseHooks() { hooks_.Release(state_.ClearWindowMenuMessage); }

}  // namespace wrenfold
