#include "win32/CommandClient.h"

#include <windows.h>

#include <string>

#include "app/CommandChannel.h"
#include "platform/Text.h"
#include "platform/Trace.h"
#include "shared/ProgramState.h"
#include "win32/CommandPipe.h"
#include "win32/SingleInstance.h"
#include "win32/Win32Text.h"

namespace wrenfold::win32 {
namespace {

// How long a command waits for the program's answer once connected (it asks again meanwhile
// while the program is busy with its held windows).
constexpr DWORD kAnswerWaitMs = 5000;
// How long a command waits for a program that is starting to become ready for commands: a start
// at logon, on a loaded machine, may take this long.
constexpr DWORD kReadyWaitMs = 60000;
constexpr DWORD kPollMs = 50;

// Where the process's lines go: its standard handles when it has them (a console, a file or a
// pipe), else the console it was started from, else nowhere.
class Output {
 public:
  Output() {
    out_ = Usable(::GetStdHandle(STD_OUTPUT_HANDLE));
    err_ = Usable(::GetStdHandle(STD_ERROR_HANDLE));
    if (out_ || err_ || !::AttachConsole(ATTACH_PARENT_PROCESS)) return;
    console_.Reset(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
    if (console_) out_ = console_.Get();
  }
  [[nodiscard]] bool Any() const { return out_ || err_; }
  void Line(const std::u16string& text, bool error) {
    HANDLE handle = error ? (err_ ? err_ : out_) : (out_ ? out_ : err_);
    if (handle == nullptr) return;
    DWORD written = 0;
    if (DWORD mode = 0; ::GetConsoleMode(handle, &mode)) {
      // A console takes the text as it is, in any code page.
      const std::u16string line = text + u"\r\n";
      ::WriteConsoleW(handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
      return;
    }
    const std::string bytes = Utf16ToUtf8(text) + "\r\n";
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

// What a start that failed prints, GetLastError's reason in it.
Outcome UnableToStart(const std::wstring& programPath) {
  const auto error = ::GetLastError();
  return {ExitCode::NothingDone, u"Unable to start " + std::u16string(programPath.begin(), programPath.end()) +
                                     u" (error " + Utf8ToUtf16(std::to_string(error)) + u")."};
}

bool Ended(const UniqueKernelHandle& process) { return ::WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0; }

// Hands the command to the program that is, or becomes, ready for commands.
Outcome Deliver(const Command& command, const std::wstring& programPath) {
  const auto name = OurCommandPipeName();
  const PeerIdentity ours = OurIdentity();
  if (name.empty()) return DescribeOutcome(command, std::nullopt, true);
  const bool mayStart = command.verb == Verb::Tray || command.verb == Verb::Hide;
  UniqueKernelHandle started;
  ULONGLONG readyBy = 0;  // set once we wait for a program to become ready
  for (;;) {
    auto connection = ConnectCommandPipe(name, ours);
    switch (connection.state) {
      case PipeState::Connected: {
        const auto answer =
            AskOverPipe(connection.pipe.Get(), EncodeCommand(command), ::GetTickCount64() + kAnswerWaitMs);
        return DescribeOutcome(command, answer ? CountOf(*answer) : std::nullopt, true);
      }
      case PipeState::Refused:
        Trace("command line refused the pipe's server");
        return RefusedServerOutcome(connection.server);
      case PipeState::Failed:
        return DescribeOutcome(command, std::nullopt, true);
      case PipeState::Busy:
        break;  // another command is being served: ours comes next
      case PipeState::Absent:
        if (!InstanceRunning()) {
          if (!started) {
            if (!mayStart) return DescribeOutcome(command, std::nullopt, false);
            started = StartProgramDetached(programPath);
            if (!started) return UnableToStart(programPath);
            Trace("command line started the program");
            readyBy = ::GetTickCount64() + kReadyWaitMs;
          } else if (Ended(started)) {
            // Ours ended, and no other took its place: it never became ready.
            return DescribeOutcome(command, std::nullopt, true);
          }
          // Else ours has not made its mutex yet. Should it give way to another start, that one's
          // pipe is the one we wait for.
        }
        break;
    }
    // A program starting (or serving another command): wait until it is ready for ours.
    if (readyBy == 0) readyBy = ::GetTickCount64() + kReadyWaitMs;
    if (::GetTickCount64() >= readyBy) return DescribeOutcome(command, std::nullopt, true);
    ::Sleep(kPollMs);
  }
}

}  // namespace

UniqueKernelHandle StartProgramDetached(const std::wstring& programPath) {
  std::wstring commandLine = L"\"" + programPath + L"\"";
  const auto slash = programPath.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : programPath.substr(0, slash == 2 ? 3 : slash);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  constexpr DWORD kFlags = CREATE_NEW_PROCESS_GROUP | CREATE_DEFAULT_ERROR_MODE;
  // Nothing inherited: our output, a pipe perhaps, must not stay open with the program. A job that
  // does not allow breaking away refuses the flag; then it is started inside it.
  bool ran = ::CreateProcessW(programPath.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                              kFlags | CREATE_BREAKAWAY_FROM_JOB, nullptr, folder.empty() ? nullptr : folder.c_str(),
                              &startup, &process);
  if (!ran && ::GetLastError() == ERROR_ACCESS_DENIED) {
    ran = ::CreateProcessW(programPath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, kFlags, nullptr,
                           folder.empty() ? nullptr : folder.c_str(), &startup, &process);
  }
  if (!ran) return {};
  const UniqueKernelHandle thread(process.hThread);
  return UniqueKernelHandle(process.hProcess);
}

int StartForShell(const std::wstring& programPath) {
  if (StartProgramDetached(programPath)) return static_cast<int>(ExitCode::Done);
  const auto outcome = UnableToStart(programPath);
  Output().Line(outcome.line, true);
  return static_cast<int>(outcome.code);
}

int RunCommandLine(const ParsedCommandLine& parsed, const std::wstring& programPath) {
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
  const auto outcome = Deliver(command, programPath);
  output.Line(outcome.line, outcome.code == ExitCode::NoAnswer);
  return static_cast<int>(outcome.code);
}

}  // namespace wrenfold::win32
