#pragma once

#include <chrono>
#include <concepts>
#include <functional>
#include <string>
#include <string_view>

namespace wrenfold {

// A diagnostic trace of what the program does, off unless a sink is set (the Windows build sets
// one when WRENFOLD_TRACE names a file). Tests read it to see inside the running program.
void SetTraceSink(std::function<void(std::string_view)> sink);
[[nodiscard]] bool TraceEnabled();
void Trace(std::string_view line);

// The head of a line in the trace file, whoever writes it: "<process id> <tick count ms> ", the line
// and "\n" follow. Made without allocating, as the last lines may come after a crash.
class TraceLineHead {
 public:
  TraceLineHead(unsigned long processId, unsigned long long tickCount);
  [[nodiscard]] std::string_view Text() const { return {text_, size_}; }

 private:
  char text_[48];
  std::size_t size_ = 0;
};

// A line that costs something to make is made only when someone reads the trace.
template <typename MakeLine>
  requires std::invocable<MakeLine>
void Trace(MakeLine&& makeLine) {
  if (TraceEnabled()) Trace(std::string_view(makeLine()));
}

// Timing lines ("timing WHAT us=N ..."), for the performance scenarios: off unless asked for, as
// they come often (every watch pass) and would make the trace itself a cost.
void SetTimingEnabled(bool enabled);
[[nodiscard]] bool TimingEnabled();

// Start-up marks, "phase NAME us=N at=M": N the microseconds since the process was made (from the
// origin set once, as the process learns when it was made), M the steady clock's own microseconds.
// The performance scenarios read them to tell where start-up time goes.
void SetPhaseOrigin(std::chrono::steady_clock::time_point processMade);
void TracePhase(std::string_view name, std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now());

// Times its own life; on its end writes "timing <what> us=<microseconds><details()>".
template <typename Details>
  requires std::invocable<Details>
class TimedScope {
 public:
  TimedScope(std::string_view what, Details details)
      : what_(what), details_(std::move(details)), start_(std::chrono::steady_clock::now()) {}
  ~TimedScope() {
    if (!TimingEnabled() || !TraceEnabled()) return;
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
    try {
      Trace("timing " + std::string(what_) + " us=" + std::to_string(us) + std::string(details_()));
    } catch (...) {
      // A trace line is never worth an error.
    }
  }
  TimedScope(const TimedScope&) = delete;
  TimedScope& operator=(const TimedScope&) = delete;

 private:
  std::string_view what_;
  Details details_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace wrenfold
