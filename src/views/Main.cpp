// wrenfold.exe: single instance, the program's windows, start-up, the message loop, shut-down.
#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>

#include "shared/HookEvents.h"
#include "app/Program.h"
#include "platform/Trace.h"
#include "views/ProgramWindows.h"
#include "win32/CommandClient.h"
#include "win32/CommandPipe.h"
#include "win32/MessageLoop.h"
#include "win32/SingleInstance.h"
#include "win32/ProgramPath.h"
#include "win32/UniqueHandle.h"
#include "win32/Win32Desktop.h"
#include "win32/Win32Shell.h"
#include "win32/Win32FileSystem.h"
#include "win32/Win32HooksLibrary.h"
#include "win32/Win32LogonTask.h"
#include "win32/Win32System.h"
#include "win32/Win32UserInterface.h"
#include "win32/Win32Text.h"
#include "win32/Win32VersionResources.h"

using namespace wrenfold;
using namespace wrenfold::win32;

namespace {

// WRENFOLD_TRACE=path appends a line per notable event, for the end-to-end tests.
void StartTrace() {
  char path[MAX_PATH] = {};
  if (!::GetEnvironmentVariableA("WRENFOLD_TRACE", path, MAX_PATH)) return;
  std::FILE* file = std::fopen(path, "ab");
  if (!file) return;
  const auto pid = ::GetCurrentProcessId();
  char timing[8] = {};
  SetTimingEnabled(::GetEnvironmentVariableA("WRENFOLD_TIMING", timing, sizeof timing) > 0 && timing[0] == '1');
  SetTraceSink([file, pid](std::string_view line) {
    const TraceLineHead head(pid, ::GetTickCount64());
    std::fwrite(head.Text().data(), 1, head.Text().size(), file);
    std::fwrite(line.data(), 1, line.size(), file);
    std::fputc('\n', file);
    std::fflush(file);
  });
  // Start-up phases count from the moment the system made the process (to its clock's precision).
  FILETIME made{}, ended{}, kernel{}, user{}, now{};
  if (::GetProcessTimes(::GetCurrentProcess(), &made, &ended, &kernel, &user)) {
    ::GetSystemTimeAsFileTime(&now);
    const auto units = [](const FILETIME& t) {
      return (static_cast<long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    SetPhaseOrigin(std::chrono::steady_clock::now() - std::chrono::microseconds((units(now) - units(made)) / 10));
  }
}

// WRENFOLD_TEST_READY_DELAY_MS=n holds the command pipe back for n ms after start-up: the tests'
// slow start. Unset, the pipe is made as start-up ends.
DWORD ReadyDelayForTests() {
  wchar_t text[16] = {};
  const DWORD length = ::GetEnvironmentVariableW(L"WRENFOLD_TEST_READY_DELAY_MS", text, 16);
  if (length == 0 || length >= 16) return 0;
  return static_cast<DWORD>(std::wcstoul(text, nullptr, 10));
}

// Whoever can still bring held windows back when the process dies of an error.
Program* lastChance = nullptr;

void ShowHeldWindowsBeforeDying() {
  if (lastChance) lastChance->LastChance();
  Trace("died of an error; held windows asked to show");
}

// What died and where, as module and offset, for the trace.
void TraceException(const EXCEPTION_POINTERS* pointers) {
  if (!pointers || !pointers->ExceptionRecord) return;
  const auto* record = pointers->ExceptionRecord;
  const void* address = record->ExceptionAddress;
  HMODULE module = nullptr;
  char name[MAX_PATH] = "?";
  if (::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCSTR>(address), &module)) {
    ::GetModuleFileNameA(module, name, sizeof name);
  }
  // Made in place, without allocating: the heap may be what broke.
  char line[MAX_PATH + 96];
  char* const end = line + sizeof line - 1;
  char* at = line;
  const auto add = [&](std::string_view text) {
    const auto count = std::min<std::size_t>(text.size(), static_cast<std::size_t>(end - at));
    at = std::copy_n(text.data(), count, at);
  };
  const auto addHex = [&](std::uint64_t value, std::size_t width) {
    char digits[16];
    add({digits, WriteHexDigits(value, width, digits)});
  };
  add("exception code=");
  addHex(record->ExceptionCode, 8);
  add(" thread=");
  char thread[16];
  add({thread, static_cast<std::size_t>(std::to_chars(thread, thread + sizeof thread, ::GetCurrentThreadId()).ptr - thread)});
  add(" at=");
  add(name);
  add("+");
  addHex(reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(module), 1);
  *at = '\0';
  Trace(std::string_view(line, static_cast<std::size_t>(at - line)));
}

LONG WINAPI UnhandledFilter(EXCEPTION_POINTERS* pointers) {
  TraceException(pointers);
  ShowHeldWindowsBeforeDying();
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);  // no DLL from beside us or the current folder
  StartTrace();
  // A copy the system started with administrator rights for one step on the logon task: that step
  // only. No window, no single-instance mutex, no waking of the running program, which asked.
  if (const auto stepExit = RunLogonTaskStep(::GetCommandLineW())) {
    Trace("logon task step process end, exit " + std::to_string(*stepExit));
    return *stepExit;
  }
  Trace("process start");
  const auto entered = std::chrono::steady_clock::now();  // the "winmain" mark, once we are the one instance
  // A command for the running program (or /help): handed over, and the process ends with its outcome.
  if (const auto parsed = ParseCommandLine(reinterpret_cast<const char16_t*>(::GetCommandLineW()));
      !parsed.error.empty() || parsed.command.verb != Verb::None) {
    const int code = RunCommandLine(parsed, StartedProgramPath());
    Trace("command line process end");
    return code;
  }
  SingleInstance instance;
  if (!instance.First()) {
    WakeRunningInstance();
    Trace("another instance runs; process end");
    return 0;
  }
  TracePhase("winmain", entered);
  const ComApartment com;  // the shell link objects need it
  TracePhase("com-ready");

  Win32System system;
  Win32FileSystem files;
  Win32TextServices text;
  Win32HooksLibrary hooks;
  Win32UserInterface ui;
  Win32Desktop desktop;
  Win32Shell shell;
  Win32VersionResources versions;
  Win32LogonTask logonTask;

  auto windows = ProgramWindows::Create({system, files, text, hooks, ui, desktop, shell, &versions, &logonTask});
  if (!windows) {
    // Nothing runs without its windows; say so plainly and leave.
    ui.ShowMessage("Unable to create the program's windows (error " + std::to_string(::GetLastError()) + ").");
    Trace("window creation failed; process end");
    return 1;
  }
  TracePhase("windows-made");
  shell.SetOwner(windows->ApplicationWindow());
  Program& program = windows->Logic();
  SetMessageFilter([&program](const MSG& message) {
    // Outside any window procedure: an error here is shown like any other, and the loop goes on.
    try {
      return program.HandleHookMessage(message.message, message.wParam, message.lParam);
    } catch (const std::exception& error) {
      ShowErrorBox(message.hwnd, error.what());
      return true;
    }
  });
  // Should anything go badly wrong, the windows we hold must not go down with us. The journal
  // covers a hard kill; these cover the deaths we see coming.
  lastChance = &program;
  ::SetUnhandledExceptionFilter(UnhandledFilter);
  std::set_terminate([] {
    ShowHeldWindowsBeforeDying();
    std::abort();
  });

  int exitCode = 0;
  if (program.StartUp()) {
    // Ready for commands only now that start-up is over: a command start waits for the pipe.
    CommandPipeServer commands(windows->ApplicationWindow(), OurCommandPipeName());
    windows->ServeCommands(&commands);
    if (!commands.Start(ReadyDelayForTests())) Trace("command pipe thread not started");
    exitCode = RunMessageLoop();
    commands.Stop();
    windows->ServeCommands(nullptr);
  }

  instance.Release();
  SetMessageFilter(nullptr);
  windows.reset();  // the program's clean-up runs as its windows go
  lastChance = nullptr;
  Trace("process end");
  return exitCode;
}
