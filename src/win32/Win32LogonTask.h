#pragma once
// The user's logon task over the task scheduler's COM interface (a task registered from its XML).
// Only an elevated process may register a task that runs with the highest rights: without one,
// the step is done by a copy of the program that the system starts with administrator rights (its
// consent prompt), while the program's thread goes on handling its messages.

#include <windows.h>

#include <optional>
#include <string>

#include "platform/LogonTask.h"

namespace wrenfold::win32 {

// Whether this process runs with its administrator rights in force (its token is elevated).
[[nodiscard]] bool ProcessIsElevated();

// The task of the user `userSid` (a SID as text), asked of the scheduler from this process.
[[nodiscard]] bool LogonTaskExists(const std::wstring& userSid);
// These two need an elevated process to register or remove a task with the highest rights.
[[nodiscard]] ElevatedStep RegisterLogonTaskHere(const std::wstring& userSid, const std::wstring& exePath);
[[nodiscard]] ElevatedStep RemoveLogonTaskHere(const std::wstring& userSid);

// Runs `programPath` with `arguments` and administrator rights (the system's consent prompt comes
// up over our active window), waits for it while this thread's messages go on, and tells how the
// step went by its start and its exit code. The shell is asked on a thread of its own, since its
// call lasts as long as the consent prompt. A copy asked for while one runs (from a message handled
// meanwhile) is not started: Failed.
[[nodiscard]] ElevatedStep RunElevatedCopy(const std::wstring& programPath, const std::wstring& arguments);

// For wWinMain, before anything else: a command line that asks for a logon task step has it done
// in this process (which the system started elevated for it) and gives the exit code; nothing for
// any other command line.
[[nodiscard]] std::optional<int> RunLogonTaskStep(const wchar_t* commandLine);

// The port. The task is this process's user's; a step without our administrator rights runs the
// program file of this process as the elevated copy.
class Win32LogonTask final : public ILogonTask {
 public:
  Win32LogonTask();

  [[nodiscard]] bool Exists() const override;
  [[nodiscard]] ElevatedStep Register(const std::string& exePath) override;
  [[nodiscard]] ElevatedStep Remove() override;

 private:
  std::wstring programPath_;
  std::wstring userSid_;
};

}  // namespace wrenfold::win32
