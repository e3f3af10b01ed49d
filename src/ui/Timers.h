#pragma once

namespace wrenfold {

// The program's timers, each with a job of its own.
enum class TimerId {
  Splash,  // ends the splash window once, a second after start-up
  Watch,   // the half-second watch over held windows
  Rules,   // looks again at windows that opened lately, while there are any
};

// Starts and stops the program's timers; a tick comes back to the program with its id.
class ITimers {
 public:
  virtual ~ITimers() = default;
  virtual void SetTimerEnabled(TimerId timer, bool enabled) = 0;
};

}  // namespace wrenfold
