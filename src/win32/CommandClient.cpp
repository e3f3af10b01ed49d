#include "win32/CommandClient.h"

#include <windows.h>

#include <string>

#include "platform/Text.h"
#include "platform/Trace.h"
#include "shared/HookEvents.h"
#include "shared/ProgramState.h"
#include "win32/UniqueHandle.h"
#include "win32/Win32Text.h"

namespace wrenfold::win32 {
namespace {

// How long a command waits for the running program's answer, and for a program it started.
constexpr DWORD kAnswerWaitMs = 5000;
constexpr DWORD kStartWaitMs = 15000;
constexpr DWORD kAskAgainMs = 100;

// Where the process's lines go: its standard handles when it has them (redirected to a file or a
// pipe), else the console it was started from, else nowhere.
class Output {
 public:
  Output() {
    out_ = Usable(::GetStdHandle(STD_OUTPUT_HANDLE));
    err_ = Usable(::GetStdHandle(STD_ERROR_HANDLE));
    if (out_ || err_ || !::AttachConsole(ATTACH_PARENT_PROCESS)) return;
    console_.Reset(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
    if (console_.Get() == INVALID_HANDLE_VALUE) console_.Reset();
  }
  [[nodiscard]] bool Any() const { return out_ || err_ || console_; }
  void Line(const std::u16string& text, bool error) {
    HANDLE handle = error ? (err_ ? err_ : out_) : (out_ ? out_ : err_);
    if (handle == nullptr && console_) {
      // A console takes the text as it is, in any code page.
      const std::u16string line = text + u"\r\n";
      DWORD written = 0;
      ::WriteConsoleW(console_.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
      return;
    }
    if (handle == nullptr) return;
    const std::string bytes = Utf16ToUtf8(text) + "\r\n";
    DWORD written = 0;
    ::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }

 private:
  static HANDLE Usable(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
    return ::GetFileType(handle) == FILE_TYPE_UNKNOWN ? nullptr : handle;
  }
  HANDLE out_ = nullptr;
  HANDLE err_ = nullptr;
  UniqueKernelHandle console_;
};

HWND RunningApplication() {
  return ::FindWindowW(Widen(hooks::kApplicationWindowClass).c_str(), Widen(kApplicationTitle).c_str());
}

// A Wrenfold of its own, started as a plain start would be, for the command to go to.
HWND StartProgram() {
  wchar_t path[MAX_PATH + 1] = {};
  if (!::GetModuleFileNameW(nullptr, path, MAX_PATH)) return nullptr;
  std::wstring commandLine = L"\"" + std::wstring(path) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // Nothing inherited: our output, a pipe perhaps, must not stay open with the program.
  if (!::CreateProcessW(path, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    return nullptr;
  }
  const UniqueKernelHandle process(started.hProcess), thread(started.hThread);
  Trace("command line started the program");
  const ULONGLONG deadline = ::GetTickCount64() + kStartWaitMs;
  while (::GetTickCount64() < deadline) {
    if (HWND found = RunningApplication()) return found;
    if (::WaitForSingleObject(process.Get(), 50) == WAIT_OBJECT_0) return nullptr;  // it ended, or found another
  }
  return nullptr;
}

// Hands the command over; the count of windows done, nothing without an answer in time.
std::optional<std::size_t> Send(HWND application, const Command& command) {
  // The window we send from tells the program who asks.
  const UniqueWindow sender(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
  auto data = EncodeCommand(command);
  COPYDATASTRUCT copy{kCommandMark, static_cast<DWORD>(data.size()), data.data()};
  const ULONGLONG deadline = ::GetTickCount64() + kAnswerWaitMs;
  for (;;) {
    const ULONGLONG now = ::GetTickCount64();
    if (now >= deadline) return std::nullopt;
    DWORD_PTR answer = 0;
    if (!::SendMessageTimeoutW(application, WM_COPYDATA, reinterpret_cast<WPARAM>(sender.Get()),
                               reinterpret_cast<LPARAM>(&copy), SMTO_ABORTIFHUNG | SMTO_NORMAL,
                               static_cast<UINT>(deadline - now), &answer)) {
      return std::nullopt;
    }
    const auto value = static_cast<std::intptr_t>(answer);
    if (value != kAnswerAskAgain) return CountOf(value);
    ::Sleep(kAskAgainMs);  // starting, or busy with its held windows: in a moment
  }
}

}  // namespace

int RunCommandLine(const ParsedCommandLine& parsed) {
  Output output;
  if (!parsed.error.empty()) {
    output.Line(parsed.error, true);
    Trace("command line refused");
    return static_cast<int>(ExitCode::UsageError);
  }
  const Command& command = parsed.command;
  if (command.verb == Verb::Help) {
    if (output.Any()) {
      output.Line(UsageText(), false);
    } else {
      ::MessageBoxW(nullptr, AsWide(UsageText()), L"Wrenfold", MB_OK | MB_ICONINFORMATION);
    }
    return static_cast<int>(ExitCode::Done);
  }
  HWND application = RunningApplication();
  if (application == nullptr && (command.verb == Verb::Tray || command.verb == Verb::Hide)) {
    application = StartProgram();
  }
  const auto outcome =
      DescribeOutcome(command, application ? Send(application, command) : std::nullopt, application != nullptr);
  output.Line(outcome.line, outcome.code == ExitCode::NoAnswer);
  return static_cast<int>(outcome.code);
}

}  // namespace wrenfold::win32
