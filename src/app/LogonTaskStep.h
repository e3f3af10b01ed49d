#pragma once
// A step on the user's logon task that needs administrator rights, done by a copy of the program
// that the system starts with them: how the copy is told what to do (verbs of its own, never
// listed by /help), what its exit code says, and how the step went as its starter sees it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/LogonTask.h"

namespace wrenfold {

struct LogonTaskStep {
  enum class Action : std::uint8_t { Register, Remove };
  Action action = Action::Register;
  std::u16string userSid;  // whose task: the user who asked, whoever the consent prompt's administrator is
  std::u16string exePath;  // what the task starts (Register only)
  friend bool operator==(const LogonTaskStep&, const LogonTaskStep&) = default;
};

inline constexpr std::u16string_view kRegisterLogonTaskVerb = u"/register-logon-task";
inline constexpr std::u16string_view kRemoveLogonTaskVerb = u"/remove-logon-task";

// The copy's arguments after its program path, quoted as the C runtime splits them.
[[nodiscard]] std::u16string LogonTaskStepArguments(const LogonTaskStep& step);

// What a whole command line (program path first) asks. `isStep` for either verb: such a process
// does that step and nothing else, and a step it cannot read (`step` empty) ends it as failed.
struct LogonTaskStepRequest {
  bool isStep = false;
  std::optional<LogonTaskStep> step;
};
[[nodiscard]] LogonTaskStepRequest ParseLogonTaskStep(std::u16string_view commandLine);

// The copy's exit codes.
enum class LogonTaskStepExit : int { Done = 0, Failed = 1, Unreadable = 2 };
[[nodiscard]] constexpr LogonTaskStepExit ExitOfStep(ElevatedStep step) {
  return step == ElevatedStep::Done ? LogonTaskStepExit::Done : LogonTaskStepExit::Failed;
}

// The system's error for a consent prompt the user said no to (ERROR_CANCELLED).
inline constexpr std::uint32_t kConsentRefusedError = 1223;

// How the step went, from the start of the copy (`startError`: why it did not start) and its exit
// code (nothing when it could not be read).
[[nodiscard]] ElevatedStep OutcomeOfCopy(bool started, std::uint32_t startError, std::optional<std::uint32_t> exitCode);

}  // namespace wrenfold
