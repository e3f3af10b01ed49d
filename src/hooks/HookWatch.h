#pragma once
// Noticing that the system dropped our low-level mouse hook. Windows removes a hook that keeps
// the input waiting too long, and says nothing; the hook just stops being called. What shows it
// is input the hook never saw. No <windows.h> here: the hooks library feeds it ticks and points.

#include <cstdint>

namespace wrenfold::hooks {

struct ScreenPoint {
  long x = 0;
  long y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

// Checked from a timer of the hook's own thread. Input counts as unseen when the session had input
// since the last check, the hook was not called since then, and the pointer is not where the hook
// last saw it: keys alone move no pointer, and the last event the hook saw leaves the pointer at
// its point, however late the system stamps that input.
class HookWatch {
 public:
  // The hook is (again) in place, with the pointer here.
  void Registered(ScreenPoint cursor) {
    lastSeen_ = cursor;
    calls_ = 0;
  }

  // From the hook procedure: an event at `point`.
  void Saw(ScreenPoint point) {
    lastSeen_ = point;
    ++calls_;
  }

  // The check: `lastInputTick` as GetLastInputInfo answers, `cursor` where the pointer is now.
  // True when the hook looks dropped; the caller registers it again and calls Registered.
  [[nodiscard]] bool Dropped(std::uint32_t lastInputTick, ScreenPoint cursor) {
    const bool hadInput = checked_ && lastInputTick != lastInput_;
    const bool unseen = hadInput && calls_ == 0 && cursor != lastSeen_;
    lastInput_ = lastInputTick;
    checked_ = true;
    calls_ = 0;
    return unseen;
  }

 private:
  ScreenPoint lastSeen_;
  std::uint32_t calls_ = 0;       // hook calls since the last check
  std::uint32_t lastInput_ = 0;   // the session's last input at the last check
  bool checked_ = false;          // the first check only learns the last input
};

}  // namespace wrenfold::hooks
