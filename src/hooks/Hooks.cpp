// wfnhooks.dll: a low-level mouse hook that reports clicks on the caption buttons of other
// programs' top-level windows to the program's application window. No code goes into other
// processes: the hook runs in ours, so it cannot crash them and serves 32- and 64-bit programs
// alike.
//
// The hook lives on a thread of its own, started by RegisterHooks and ended by UnregisterHooks.
// Every mouse event on the desktop waits for the hook, so it must never wait for anything slow: not
// for the program's thread, which may be busy for seconds with a command over many windows, and not
// for the settings file, which may sit on a slow or unreachable network folder. A hook that keeps
// the input waiting is dropped by the system without a word. The hook thread only classifies
// presses, asks the window under the point for its hit-test code and posts; all the file work is
// done on a second thread of ours, the settings thread, started and ended with the hook thread.
//
// On a button press: the top-level window under the point is asked for its hit-test code, with a
// short time limit (a hung or slow window's click passes through unreported). A press that means
// something to the program (see ClassifyPress) is swallowed, and so is the release of the same
// button that follows it; the event is posted on that release. Posting on the release makes the
// report follow a whole click, press and release, as a caption button acts on its release; by then
// nothing of the gesture is still on its way to the window, so the program can move, hide or tray
// it at once. Everything else goes on to the next hook untouched.
//
// A right click on Minimize reports the application's destination from the settings file. The
// hook thread asks the settings thread for it with a thread message, and the report waits until
// both the release and the answer are there. A question the settings thread cannot take gets the
// default destination, as with no settings file: the click is ours all the same, and is reported.

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "shared/Folders.h"
#include "shared/HookEvents.h"
#include "hooks/HookWatch.h"
#include "platform/Trace.h"
#include "storage/SettingsFile.h"
#include "win32/ProcessQueries.h"
#include "win32/UniqueHandle.h"
#include "win32/Win32Desktop.h"
#include "win32/Win32FileSystem.h"
#include "win32/Win32System.h"
#include "win32/Win32Text.h"

namespace {

using namespace wrenfold;
using hooks::Gesture;
using hooks::HookEvent;
using win32::UniqueHook;
using win32::UniqueKernelHandle;

// How long a window may take to answer WM_NCHITTEST. The system gives a low-level hook about
// 300 ms to 1 s before it passes the input on and, after repeated time-outs, drops the hook.
constexpr UINT kHitTestTimeoutMs = 100;
// How often the hook thread looks whether the system dropped the hook, while it may have (after a
// call that came late, until the hook is seen called again).
constexpr UINT kWatchPeriodMs = 1000;
// How long RegisterHooks waits for each thread to get going, and UnregisterHooks for both to end.
// Both take milliseconds; the limits only keep a stuck system from stopping us.
constexpr DWORD kStartWaitMs = 10000;
constexpr SIZE_T kThreadStackBytes = 256 * 1024;
constexpr DWORD kStopWaitMs = 5000;

// Thread messages.
constexpr UINT kResolveRequest = WM_APP + 1;  // to the settings thread; wParam: the window, lParam: Ticket
constexpr UINT kResolveAnswer = WM_APP + 2;   // to the hook thread; wParam: Ticket, lParam: Resolved
#if defined(WF_HOOKS_TEST_SEAM)
constexpr UINT kDropMessage = WM_APP + 3;     // the tests' stand-in for the system dropping the hook
constexpr UINT kRefreshMessage = WM_APP + 4;  // the tests' stand-in for a change of the settings file
#endif

// A right click on Minimize waiting for its destination, as both threads name it: its button and
// serial in one message parameter (32 bits at least).
struct Ticket {
  static constexpr unsigned kSerialMask = 0x3FFFFFFF;

  MouseButton button = MouseButton::Left;
  unsigned serial = 0;  // within kSerialMask

  [[nodiscard]] UINT_PTR Pack() const { return (UINT_PTR{serial} << 2) | static_cast<UINT_PTR>(button); }
  [[nodiscard]] static Ticket Unpack(UINT_PTR packed) {
    return {static_cast<MouseButton>(packed & 3), static_cast<unsigned>(packed >> 2) & kSerialMask};
  }
};

// What the settings say of a click, as the settings thread tells it in one message parameter: the
// right-click destination in the low byte, and whether a left click on Close is ours.
struct Resolved {
  static constexpr LPARAM kCloseIsOurs = 0x100;

  TrayingDestination destination = TrayingDestination::Tray;
  bool closeIsOurs = false;

  [[nodiscard]] LPARAM Pack() const { return static_cast<LPARAM>(destination) | (closeIsOurs ? kCloseIsOurs : 0); }
  [[nodiscard]] static Resolved Unpack(LPARAM packed) {
    return {static_cast<TrayingDestination>(packed & 0xFF), (packed & kCloseIsOurs) != 0};
  }
};

// ---- Trace: the program's trace file (WRENFOLD_TRACE), in the program's line format.

void StartTrace() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetEnvironmentVariableW(L"WRENFOLD_TRACE", path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  SetTraceSink([file = std::wstring(path)](std::string_view line) {
    // Opened per line, appending: the program writes to the same file, and the lines are few.
    UniqueKernelHandle handle(::CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) return;
    std::string text(TraceLineHead(::GetCurrentProcessId(), ::GetTickCount64()).Text());
    text.append(line).push_back('\n');
    DWORD written = 0;
    ::WriteFile(handle.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  });
}

// ---- The user's settings file, read again only when its size or last-write time changed.

// The file system, telling how its last read went: the settings reader gives defaults for a file
// it could not read, which must not stand in for the user's settings.
class ReadTellingFiles final : public IFileSystem {
 public:
  [[nodiscard]] ReadResult ReadFile(const std::string& path, std::size_t limit) override {
    auto read = files_.ReadFile(path, limit);
    lastRead = read.status;
    return read;
  }
  [[nodiscard]] bool ReplaceContents(const std::string& path, std::string_view contents,
                                     Durability durability) override {
    return files_.ReplaceContents(path, contents, durability);
  }
  [[nodiscard]] bool AppendContents(const std::string& path, std::string_view text) override {
    return files_.AppendContents(path, text);
  }
  [[nodiscard]] std::optional<std::int64_t> FileSize(const std::string& path) override { return files_.FileSize(path); }

  ReadStatus lastRead = ReadStatus::Ok;

 private:
  win32::Win32FileSystem files_;
};

class SettingsCache {
 public:
  explicit SettingsCache(std::string path) : path_(std::move(path)) {}

  // Reads the file when it changed since the last read. A file that cannot be read leaves what we
  // had: a click still gets a destination.
  void Refresh() {
    const Stamp now = Current();
    if (read_ && now == stamp_) return;
    // Taken before the read: a change during the read shows as a new stamp next time.
    try {
      auto settings = ReadSettingsFile(files_, path_, text_);
      // Unreadable for now (being replaced, say): kept as we had it, and asked again next time.
      if (files_.lastRead == IFileSystem::ReadStatus::Failed) return;
      // The hook thread may go on reading it after this thread and this cache are gone.
      settings_ = MakeSelfContainedLookup<win32::Win32TextServices>(std::move(settings.Defaults),
                                                                    std::move(settings.Special));
    } catch (...) {
      return;
    }
    stamp_ = now;
    read_ = true;
  }

  // The settings as last read; each read makes a new value, so one handed out never changes.
  [[nodiscard]] const std::shared_ptr<const SettingsLookup>& Settings() const { return settings_; }

 private:
  struct Stamp {
    bool exists = false;
    ULONGLONG written = 0;
    ULONGLONG size = 0;
    bool operator==(const Stamp&) const = default;
  };

  [[nodiscard]] Stamp Current() const {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExA(path_.c_str(), GetFileExInfoStandard, &data)) return {};
    return {true, (ULONGLONG{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime,
            (ULONGLONG{data.nFileSizeHigh} << 32) | data.nFileSizeLow};
  }

  std::string path_;
  ReadTellingFiles files_;
  win32::Win32TextServices text_;
  std::shared_ptr<const SettingsLookup> settings_ = MakeSelfContainedLookup<win32::Win32TextServices>({}, {});
  bool read_ = false;
  Stamp stamp_;
};

// The settings of `window`: its application's record, unless that is narrowed to other windows by
// title or class; else the default. Borrowed from `settings`.
const AppSettings& SettingsOf(const SettingsLookup& settings, HWND window) {
  const auto names = [&] {
    const win32::Win32Desktop desktop;
    const win32::Win32TextServices text;
    const WindowId id = win32::ToWindowId(window);
    return SettingsLookup::WindowNames{desktop.Title(id), text.AnsiToWide(desktop.ClassName(id))};
  };
  return settings.EffectiveFor(win32::ProcessImagePath(window), names);
}

bool AnyCloseToTray(const SettingsLookup& settings) {
  if (settings.Defaults().CloseToTray) return true;
  const auto& special = settings.Special();
  for (std::size_t i = 0; i < special.Count(); ++i) {
    if (special[i].CloseToTray) return true;
  }
  return false;
}

Resolved Resolve(const SettingsLookup& settings, HWND window) {
  const auto& effective = SettingsOf(settings, window);
  return {effective.RClickMinDest, hooks::ClickOnCloseIsOurs(effective)};
}

// ---- What the two threads share while they run.

// What RegisterHooks and the threads share; each holds a reference, so RegisterHooks may give up
// waiting without pulling anything from under a thread.
struct Launch {
  HWND appWindow = nullptr;
  UINT message = 0;
  HMODULE library = nullptr;
  std::string settingsPath;
  UniqueKernelHandle stop;           // set by UnregisterHooks; both threads end on it
  UniqueKernelHandle ready;          // set by the hook thread once `registered` is known
  UniqueKernelHandle settingsReady;  // set by the settings thread once it takes questions
  DWORD settingsThread = 0;          // its id, known before the hook thread starts; 0 without one
  std::atomic<DWORD> hookThread{0};  // its id, where the answers go
  bool registered = false;
  // The settings as the settings thread last read them, for the hook thread to answer a click
  // itself while the folder's change notice is not set (nothing changed since); null while the
  // folder cannot be watched, where only a question to the settings thread finds the file as it is.
  std::mutex settingsLock;
  std::shared_ptr<const SettingsLookup> settings;
  HANDLE settingsChanges = nullptr;
  // Whether the settings last read send any Close to the tray. While it is clear, a left click on
  // Close is never taken, not even while the file is being read again: a user without the setting
  // keeps every Close button as it always was.
  std::atomic<bool> anyCloseToTray{false};
  [[nodiscard]] std::shared_ptr<const SettingsLookup> CurrentSettings() {
    const std::lock_guard lock(settingsLock);
    if (!settings || settingsChanges == nullptr || ::WaitForSingleObject(settingsChanges, 0) != WAIT_TIMEOUT) return {};
    return settings;
  }
};

HMODULE ThisModule();

#if defined(WF_HOOKS_TEST_SEAM)
// The tests' stand-in for a settings file on a slow network folder: the settings thread's next
// refresh first waits this long (or until stopped), and says when it started waiting.
std::atomic<DWORD> g_stallMs{0};
HANDLE StallStarted() {
  static const UniqueKernelHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  return event.Get();
}
// Set as each refresh ends, so that a test knows the file as it stands has been read.
HANDLE Refreshed() {
  static const UniqueKernelHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  return event.Get();
}
#endif

// ---- The settings thread: every read of the settings file, and the lookup of a window's
// executable, away from the hook.

// A library thread's loop until `stop` is set: window messages dispatched, thread messages (its
// timers' among them) handed on, and `onSignal` whenever `signal` (when there is one) is set.
// Sent messages, a hook's calls among them, are handled inside PeekMessage. Nothing here wakes the
// thread by itself.
template <typename OnThreadMessage, typename OnSignal>
void RunUntilStopped(HANDLE stop, HANDLE signal, OnThreadMessage onThreadMessage, OnSignal onSignal) {
  const HANDLE handles[] = {stop, signal};
  const DWORD count = signal != nullptr ? 2 : 1;
  for (;;) {
    const DWORD woke = ::MsgWaitForMultipleObjectsEx(count, handles, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED) return;
    if (count == 2 && woke == WAIT_OBJECT_0 + 1) {
      onSignal();
      continue;
    }
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.hwnd != nullptr) {
        ::DispatchMessageW(&message);
      } else {
        onThreadMessage(message);
      }
    }
  }
}

// Tells when something in a folder is written, created, renamed or deleted; one notice may stand
// for many changes. Without a folder to watch (a network path that refuses it, say), it never tells.
class FolderChanges {
 public:
  explicit FolderChanges(const std::string& folder)
      : handle_(::FindFirstChangeNotificationA(folder.c_str(), FALSE,
                                               FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE |
                                                   FILE_NOTIFY_CHANGE_LAST_WRITE)) {}
  FolderChanges(const FolderChanges&) = delete;
  FolderChanges& operator=(const FolderChanges&) = delete;
  ~FolderChanges() {
    if (Handle() != nullptr) ::FindCloseChangeNotification(handle_);
  }
  // Null when nothing can be told.
  [[nodiscard]] HANDLE Handle() const { return handle_ == INVALID_HANDLE_VALUE ? nullptr : handle_; }
  // After a notice, for the next one.
  void Rearm() const {
    if (Handle() != nullptr) ::FindNextChangeNotification(handle_);
  }

 private:
  HANDLE handle_;
};

class SettingsThread {
 public:
  explicit SettingsThread(Launch& launch)
      : launch_(launch),
        hookThread_(launch.hookThread),
        stop_(launch.stop.Get()),
        settings_(launch.settingsPath),
        changes_(FolderOf(launch.settingsPath)) {}
  ~SettingsThread() {
    const std::lock_guard lock(launch_.settingsLock);
    launch_.settings.reset();
    launch_.settingsChanges = nullptr;
  }

  // The thread's loop, until UnregisterHooks sets the stop event. The settings are read at once,
  // so that the first question finds them, and again whenever their folder changes: nothing is
  // asked of the file while nothing happens. A question looks at the file first anyway.
  void Run() {
    Refresh();
    RunUntilStopped(
        stop_, changes_.Handle(),
        [this](const MSG& message) {
          if (message.message == kResolveRequest) {
            Answer(reinterpret_cast<HWND>(message.wParam), static_cast<UINT_PTR>(message.lParam));
#if defined(WF_HOOKS_TEST_SEAM)
          } else if (message.message == kRefreshMessage) {
            Refresh();
#endif
          }
        },
        [this] {
          {
            // Until read again, the hook thread asks rather than answering from what may be old.
            const std::lock_guard lock(launch_.settingsLock);
            launch_.settings.reset();
          }
          changes_.Rearm();
          Refresh();
        });
  }

 private:
  void Refresh() {
#if defined(WF_HOOKS_TEST_SEAM)
    if (const DWORD stallMs = g_stallMs.exchange(0); stallMs != 0) {
      {
        // As a change of the folder does: while the file is being read, the hook thread asks.
        const std::lock_guard lock(launch_.settingsLock);
        launch_.settings.reset();
      }
      ::SetEvent(StallStarted());
      ::WaitForSingleObject(stop_, stallMs);
    }
#endif
    try {
      settings_.Refresh();
    } catch (...) {
      // kept as we had it; asked again next time
    }
    const std::lock_guard lock(launch_.settingsLock);
    launch_.settings = settings_.Settings();
    launch_.settingsChanges = changes_.Handle();
    launch_.anyCloseToTray = AnyCloseToTray(*launch_.settings);
#if defined(WF_HOOKS_TEST_SEAM)
    ::SetEvent(Refreshed());
#endif
  }

  // What the settings say of a click on `window`, told to the hook thread.
  void Answer(HWND window, UINT_PTR ticket) {
    Resolved resolved;
    try {
      Refresh();
      resolved = Resolve(*settings_.Settings(), window);
    } catch (...) {
      // the defaults, as with no settings file
    }
    // Fails only once the hook thread has ended, and we end with it.
    ::PostThreadMessageW(hookThread_.load(), kResolveAnswer, ticket, resolved.Pack());
  }

  Launch& launch_;
  const std::atomic<DWORD>& hookThread_;
  HANDLE stop_;
  SettingsCache settings_;
  FolderChanges changes_;
};

DWORD WINAPI SettingsThreadMain(void* parameter) {
  // The reference StartThread took for us, given back as the thread ends (see HookThreadMain).
  const HMODULE self = ThisModule();
  {
    const std::unique_ptr<std::shared_ptr<Launch>> held(static_cast<std::shared_ptr<Launch>*>(parameter));
    Launch& launch = **held;
    MSG message;
    ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, before anyone posts
    try {
      SettingsThread thread(launch);
      ::SetEvent(launch.settingsReady.Get());
      thread.Run();
    } catch (...) {
      // RegisterHooks sees the thread end without `settingsReady` and goes on without it
    }
  }
  ::FreeLibraryAndExitThread(self, 0);
}

// ---- The hook thread.

// A press that was swallowed: its report goes out once its release came and its event is known.
struct PendingClick {
  bool active = false;
  bool released = false;  // the release came (swallowed, or gone on while we asked the window)
  bool resolved = false;  // `event` is known
  bool windowsOwn = false;  // a left click on Close that proved not ours: the window gets its close
  unsigned serial = 0;
  HWND window = nullptr;
  Gesture gesture = Gesture::None;
  HookEvent event = HookEvent::Tray;
};

class HookThread {
 public:
  explicit HookThread(Launch& launch)
      : launch_(launch),
        appWindow_(launch.appWindow),
        message_(launch.message),
        library_(launch.library),
        stop_(launch.stop.Get()),
        settingsThread_(launch.settingsThread) {}

  [[nodiscard]] bool Register() {
    hook_.Reset();  // a stale handle after a drop; unhooking it again does no harm
    hook_.Reset(::SetWindowsHookExW(WH_MOUSE_LL, MouseHookProc, library_, 0));
    if (hook_) watch_.Registered(Cursor());
    return static_cast<bool>(hook_);
  }

  // The thread's loop, until UnregisterHooks sets the stop event.
  void Run() {
    RunUntilStopped(
        stop_, nullptr,
        [this](const MSG& message) {
          if (message.message == WM_TIMER && message.wParam == checks_) {
            OnCheck();
          } else if (message.message == kResolveAnswer) {
            OnAnswer(Ticket::Unpack(message.wParam), Resolved::Unpack(message.lParam));
#if defined(WF_HOOKS_TEST_SEAM)
          } else if (message.message == kDropMessage) {
            ::UnhookWindowsHookEx(hook_.Get());  // the handle stays, stale, as after the system's drop
            Suspect();                           // the call that timed out, as the system saw it
#endif
          }
        },
        [] {});
    StopChecks();
    hook_.Reset();
    Trace("hook unregistered");
  }

  // The hook procedure's part, as it returns: how long the event waited from its stamp.
  void Returned(const MSLLHOOKSTRUCT& info) {
    if (hooks::HookWatch::Late(::GetTickCount() - info.time) && !watch_.Watching()) Suspect();
  }

  // The hook procedure's part. Returns true to swallow the event.
  bool OnMouse(WPARAM message, const MSLLHOOKSTRUCT& info) {
    watch_.Saw({info.pt.x, info.pt.y});
    switch (message) {
      case WM_LBUTTONDOWN:
        return OnPress(MouseButton::Left, info.pt);
      case WM_RBUTTONDOWN:
        return OnPress(MouseButton::Right, info.pt);
      case WM_LBUTTONUP:
        return OnRelease(MouseButton::Left);
      case WM_RBUTTONUP:
        return OnRelease(MouseButton::Right);
      default:
        return false;
    }
  }

  static LRESULT CALLBACK MouseHookProc(int code, WPARAM wParam, LPARAM lParam);

 private:
  static hooks::Modifiers HeldModifiers() {
    const auto down = [](int key) { return (::GetAsyncKeyState(key) & 0x8000) != 0; };
    return {down(VK_SHIFT), down(VK_CONTROL), down(VK_MENU)};
  }

  static hooks::ScreenPoint Cursor() {
    POINT point{};
    ::GetCursorPos(&point);
    return {point.x, point.y};
  }

  // A whole click: its report to the program, or, for a left click on Close that proved not ours
  // after we took it, the close the click would have made (the Close button sends just this).
  void Deliver(const PendingClick& click) const {
    if (click.windowsOwn) {
      ::PostMessageW(click.window, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else {
      ::PostMessageW(appWindow_, message_, reinterpret_cast<WPARAM>(click.window), static_cast<LPARAM>(click.event));
    }
  }

  // A window whose class or style offers no Close: its button does nothing, and so do we. (A Close
  // its program greys in the window menu at run time is not seen here.)
  static bool CloseButtonOffered(HWND window) {
    return (::GetWindowLongPtrW(window, GWL_STYLE) & WS_SYSMENU) != 0 &&
           (::GetClassLongPtrW(window, GCL_STYLE) & CS_NOCLOSE) == 0;
  }

  bool OnPress(MouseButton button, POINT point) {
    auto& pending = pending_[static_cast<int>(button)];
    pending = {};  // a press whose release we never saw starts afresh
    if (deciding_) return false;

    const hooks::Modifiers held = HeldModifiers();
    // Cheap way out before asking any window: a left press with a modifier is never ours.
    if (button == MouseButton::Left && (held.shift || held.control || held.alt)) return false;

    const HWND window = ::GetAncestor(::WindowFromPoint(point), GA_ROOT);
    if (window == nullptr) return false;
    DWORD process = 0;
    if (::GetWindowThreadProcessId(window, &process) == 0 || process == ownProcess_) return false;

    // While we wait for the answer this thread handles sent messages, so the hook can be entered
    // again; such inner events pass untouched.
    DWORD_PTR answer = HTNOWHERE;
    deciding_ = true;
    decidingButton_ = button;
    releasedWhileDeciding_ = false;
    const LRESULT answered = ::SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y),
                                                   SMTO_ABORTIFHUNG | SMTO_NORMAL, kHitTestTimeoutMs, &answer);
    deciding_ = false;
    if (answered == 0) return false;

    const Gesture gesture = hooks::ClassifyPress(button, held, static_cast<int>(static_cast<LRESULT>(answer)));
    if (gesture == Gesture::None) return false;
    // The destination of a right click on Minimize, and whether a left click on Close is ours, need
    // the settings file: as the settings thread last read it, while nothing changed in its folder
    // since; else the settings thread works it out. When it cannot be asked: the defaults, as with
    // no settings file.
    if (gesture == Gesture::CloseLeftClick && !CloseButtonOffered(window)) return false;
    const bool needsSettings = gesture == Gesture::MinimizeRightClick || gesture == Gesture::CloseLeftClick;
    std::shared_ptr<const SettingsLookup> known;
    if (needsSettings) known = launch_.CurrentSettings();
    if (gesture == Gesture::CloseLeftClick) {
      // Closes as usual where the settings say so, and, while they are being read again, where
      // those read last sent no Close anywhere to the tray.
      if (known ? !hooks::ClickOnCloseIsOurs(SettingsOf(*known, window)) : !launch_.anyCloseToTray.load()) {
        return false;
      }
    }
    const unsigned serial = (serials_ + 1) & Ticket::kSerialMask;
    const bool asked = needsSettings && !known &&
                       ::PostThreadMessageW(settingsThread_, kResolveRequest, reinterpret_cast<WPARAM>(window),
                                            static_cast<LPARAM>(Ticket{button, serial}.Pack()));
    // Without the settings the defaults hold, and by default Close closes.
    if (gesture == Gesture::CloseLeftClick && !known && !asked) return false;
    serials_ = serial;
    PendingClick click{true, releasedWhileDeciding_, false, false, serial, window, gesture};
    if (!asked) {
      click.resolved = true;
      const bool destinationWanted = gesture == Gesture::MinimizeRightClick && known;
      click.event = hooks::EventFor(gesture, destinationWanted ? SettingsOf(*known, window).RClickMinDest
                                                               : TrayingDestination::Tray);
    }
    if (click.released && click.resolved) {
      Deliver(click);  // the release has already gone on to the window
    } else {
      pending = click;
    }
    return true;
  }

  bool OnRelease(MouseButton button) {
    if (deciding_) {
      if (button == decidingButton_) releasedWhileDeciding_ = true;
      return false;
    }
    auto& pending = pending_[static_cast<int>(button)];
    if (!pending.active || pending.released) return false;
    if (pending.resolved) {
      Deliver(pending);
      pending = {};
    } else {
      pending.released = true;  // OnAnswer reports it
    }
    return true;
  }

  // From the loop: the settings thread's answer for a right click on Minimize or a left click on Close.
  void OnAnswer(Ticket ticket, Resolved resolved) {
    const auto button = static_cast<std::size_t>(ticket.button);
    if (button >= std::size(pending_)) return;
    auto& pending = pending_[button];
    // Not for a click since: its press started afresh.
    if (!pending.active || pending.resolved || pending.serial != ticket.serial) return;
    pending.event = hooks::EventFor(pending.gesture, resolved.destination);
    pending.windowsOwn = pending.gesture == Gesture::CloseLeftClick && !resolved.closeIsOurs;
    pending.resolved = true;
    if (pending.released) {
      Deliver(pending);
      pending = {};
    }
  }

  static DWORD LastInput() {
    LASTINPUTINFO input{sizeof input, 0};
    return ::GetLastInputInfo(&input) ? input.dwTime : 0;
  }

  // A call came late: the system may have dropped the hook. Checks run until it is clear.
  void Suspect() {
    watch_.Suspect(LastInput());
    if (checks_ == 0) checks_ = ::SetTimer(nullptr, 0, kWatchPeriodMs, nullptr);
  }

  void StopChecks() {
    if (checks_ != 0) ::KillTimer(nullptr, checks_);
    checks_ = 0;
  }

  void OnCheck() {
    if (!hook_) {
      if (Register()) Trace("hook registered again");
    } else if (watch_.Dropped(LastInput(), Cursor())) {
      const bool again = Register();
      Trace(again ? "hook dropped; registered again" : "hook dropped; could not register again");
    }
    if (hook_ && !watch_.Watching()) StopChecks();
  }

  Launch& launch_;
  HWND appWindow_;
  UINT message_;
  HMODULE library_;
  HANDLE stop_;
  DWORD settingsThread_;
  DWORD ownProcess_ = ::GetCurrentProcessId();
  UniqueHook hook_;
  hooks::HookWatch watch_;
  UINT_PTR checks_ = 0;  // the checks' timer, while the hook may have been dropped
  PendingClick pending_[2];  // by MouseButton
  unsigned serials_ = 0;
  bool deciding_ = false;
  MouseButton decidingButton_ = MouseButton::Left;
  bool releasedWhileDeciding_ = false;
};

// The hook is called on the thread that set it, so each hook thread finds its own state here.
thread_local HookThread* t_hookThread = nullptr;

LRESULT CALLBACK HookThread::MouseHookProc(int code, WPARAM wParam, LPARAM lParam) {
  HookThread* thread = t_hookThread;
  if (code == HC_ACTION && thread != nullptr) {
    bool swallow = false;
    const auto& info = *reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
    try {
      swallow = thread->OnMouse(wParam, info);
      thread->Returned(info);
    } catch (...) {
      swallow = false;  // nothing may leave a hook procedure; the click goes on
    }
    if (swallow) return 1;
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

DWORD WINAPI HookThreadMain(void* parameter) {
  // The reference StartThread took for us, given back as the thread ends: the library's code
  // stays mapped while it runs, even if the program frees the library without UnregisterHooks.
  const HMODULE self = ThisModule();
  {
    const std::unique_ptr<std::shared_ptr<Launch>> held(static_cast<std::shared_ptr<Launch>*>(parameter));
    Launch& launch = **held;
    launch.hookThread = ::GetCurrentThreadId();
    MSG message;
    ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, before anyone posts
    try {
      HookThread thread(launch);
      t_hookThread = &thread;
      launch.registered = thread.Register();
      Trace(launch.registered ? "hook registered" : "hook not registered");
      ::SetEvent(launch.ready.Get());
      if (launch.registered) thread.Run();
    } catch (...) {
      ::SetEvent(launch.ready.Get());  // `registered` stays false
    }
    t_hookThread = nullptr;
  }
  ::FreeLibraryAndExitThread(self, 0);
}

// ---- The program's side: the one pair of threads, started and stopped from the program's thread.

struct Running {
  UniqueKernelHandle hook;
  UniqueKernelHandle settings;
  UniqueKernelHandle stop;
};
Running g_running;

HMODULE ThisModule() {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&HookThreadMain), &module);
  return module;
}

// Waits until `deadline` (GetTickCount64) for a thread to end. Sent messages are handled meanwhile:
// a hook of this thread further down the chain may be what the hook thread is waiting for.
bool WaitForThread(HANDLE thread, ULONGLONG deadline) {
  if (thread == nullptr) return true;
  for (;;) {
    const ULONGLONG now = ::GetTickCount64();
    const DWORD left = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
    const DWORD woke = ::MsgWaitForMultipleObjectsEx(1, &thread, left, QS_SENDMESSAGE, 0);
    if (woke == WAIT_OBJECT_0) return true;
    if (woke != WAIT_OBJECT_0 + 1) return false;
    MSG message;
    ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

// Ends both threads, the hook thread first: its hook is what the desktop waits for. A thread that
// does not end in time (the settings thread in a read from a dead network folder, say) ends on its
// own later: it owns all it uses, the library's code included.
void StopThreads(const Running& running) {
  if (running.stop) ::SetEvent(running.stop.Get());
  const ULONGLONG deadline = ::GetTickCount64() + kStopWaitMs;
  WaitForThread(running.hook.Get(), deadline);
  WaitForThread(running.settings.Get(), deadline);
}

// Starts `main` with a hold on `launch` and a reference to the library of its own, which it gives
// back with FreeLibraryAndExitThread.
UniqueKernelHandle StartThread(LPTHREAD_START_ROUTINE main, const std::shared_ptr<Launch>& launch, DWORD* id) {
  auto forThread = std::make_unique<std::shared_ptr<Launch>>(launch);
  HMODULE reference = nullptr;
  if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&HookThreadMain),
                            &reference)) {
    return {};
  }
  // Both threads only classify, ask and read one small file: a small stack is all they touch, and
  // all that stays in memory (some systems keep a whole default stack of a megabyte there).
  UniqueKernelHandle thread(
      ::CreateThread(nullptr, kThreadStackBytes, main, forThread.get(), STACK_SIZE_PARAM_IS_A_RESERVATION, id));
  if (thread) {
    (void)forThread.release();  // the thread's now
  } else {
    ::FreeLibrary(reference);
  }
  return thread;
}

BOOL CALLBACK FindApplicationWindow(HWND window, LPARAM found) {
  wchar_t name[64] = {};
  const int length = ::GetClassNameW(window, name, static_cast<int>(std::size(name)));
  const std::wstring wanted = win32::Widen(hooks::kApplicationWindowClass);
  if (length > 0 && ::CompareStringOrdinal(name, length, wanted.c_str(), -1, TRUE) == CSTR_EQUAL) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// Where the program keeps wrenfold.ini, by the core's rule.
std::string SettingsFilePath(HMODULE library) {
  const std::string programFolder = FolderOf(win32::ModuleFileName(library));
  return SettingsFileIn(DataFolderOf(win32::Win32System(), programFolder));
}

// Starts the settings thread, then the hook thread; true once the hook is in place.
bool StartThreads(const std::shared_ptr<Launch>& launch) {
  launch->stop.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  launch->ready.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  launch->settingsReady.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  Running running;
  HANDLE duplicate = nullptr;
  if (!launch->stop || !launch->ready || !launch->settingsReady ||
      !::DuplicateHandle(::GetCurrentProcess(), launch->stop.Get(), ::GetCurrentProcess(), &duplicate, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
    return false;
  }
  running.stop.Reset(duplicate);

  // First, so that the hook thread's questions find its queue. Without it the hook still works:
  // every right click on Minimize gets the default destination.
  DWORD settingsThread = 0;
  running.settings = StartThread(SettingsThreadMain, launch, &settingsThread);
  if (running.settings) {
    const HANDLE waits[] = {launch->settingsReady.Get(), running.settings.Get()};
    if (::WaitForMultipleObjects(2, waits, FALSE, kStartWaitMs) == WAIT_OBJECT_0) {
      launch->settingsThread = settingsThread;
    }
  }
  if (launch->settingsThread == 0) Trace("settings thread not started");

  running.hook = StartThread(HookThreadMain, launch, nullptr);
  if (!running.hook) {
    StopThreads(running);
    return false;
  }
  const HANDLE waits[] = {launch->ready.Get(), running.hook.Get()};
  if (::WaitForMultipleObjects(2, waits, FALSE, kStartWaitMs) != WAIT_OBJECT_0) {
    ::SetEvent(running.stop.Get());  // stuck: should it still get going, it ends at once
    return false;
  }
  if (!launch->registered) {
    StopThreads(running);
    return false;
  }
  g_running = std::move(running);
  return true;
}

}  // namespace

extern "C" void __stdcall UnregisterHooks() {
  const Running running = std::exchange(g_running, {});
  if (!running.hook) return;
  StopThreads(running);
}

extern "C" unsigned char __stdcall RegisterHooks(HMODULE library) {
  try {
    UnregisterHooks();
    if (library == nullptr) library = ThisModule();
    HWND appWindow = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindApplicationWindow, reinterpret_cast<LPARAM>(&appWindow));
    if (appWindow == nullptr) return 0;
    const UINT message = ::RegisterWindowMessageW(win32::Widen(hooks::kMessageName).c_str());
    if (message == 0) return 0;
    // Once: threads that did not end in time may still trace.
    if (!TraceEnabled()) StartTrace();

    auto launch = std::make_shared<Launch>();
    launch->appWindow = appWindow;
    launch->message = message;
    launch->library = library;
    launch->settingsPath = SettingsFilePath(library);
    return StartThreads(launch) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

#if defined(WF_HOOKS_TEST_SEAM)
// For the tests only (never in the shipped library): unhooks behind the thread's back, as the
// system does with a hook that took too long.
extern "C" __declspec(dllexport) void __stdcall SimulateHookDrop() {
  if (g_running.hook) ::PostThreadMessageW(::GetThreadId(g_running.hook.Get()), kDropMessage, 0, 0);
}

// For the tests only: holds the settings thread in a refresh for `ms`, as a slow network folder
// would. True once it is held.
extern "C" __declspec(dllexport) BOOL __stdcall StallSettingsRefresh(DWORD ms) {
  ::ResetEvent(StallStarted());
  g_stallMs = ms;
  if (g_running.settings) ::PostThreadMessageW(::GetThreadId(g_running.settings.Get()), kRefreshMessage, 0, 0);
  if (::WaitForSingleObject(StallStarted(), kStopWaitMs) == WAIT_OBJECT_0) return TRUE;
  g_stallMs = 0;
  return FALSE;
}

// For the tests only: has the settings thread read the file as it stands now. True once it has.
extern "C" __declspec(dllexport) BOOL __stdcall ReadSettingsNow() {
  ::ResetEvent(Refreshed());
  if (!g_running.settings ||
      !::PostThreadMessageW(::GetThreadId(g_running.settings.Get()), kRefreshMessage, 0, 0)) {
    return FALSE;
  }
  return ::WaitForSingleObject(Refreshed(), kStopWaitMs) == WAIT_OBJECT_0;
}
#endif
