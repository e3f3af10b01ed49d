#pragma once

#include <string>

namespace wrenfold {

// How a step that needs administrator rights went.
enum class ElevatedStep {
  Done,     // made: the task is there (or gone) now
  Refused,  // the user said no to the system's consent prompt; nothing changed
  Failed,   // the system would not do it; nothing changed that we know of
};

// The user's scheduled task that starts the program at logon with the highest rights the user has,
// without a consent prompt at each logon. Only a process with administrator rights may register a
// task with the highest rights: an adapter without them does the step in a copy of the program
// started with them (the system's consent prompt), and waits for it.
class ILogonTask {
 public:
  virtual ~ILogonTask() = default;

  // Whether the task exists for this user, whatever program it starts.
  [[nodiscard]] virtual bool Exists() const = 0;
  // Registers the task (replacing one of the same name) to start `exePath` at this user's logon.
  [[nodiscard]] virtual ElevatedStep Register(const std::string& exePath) = 0;
  // Removes the task; Done when there was none.
  [[nodiscard]] virtual ElevatedStep Remove() = 0;
};

}  // namespace wrenfold
