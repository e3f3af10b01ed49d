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

// The system only drops a hook whose call took too long: the hook itself sees that moment, as a
// call that came late. Only then does the watch start; checked from a timer of the hook's own
// thread, it ends as soon as the hook is seen called again (alive) or input shows that it is not
// (dropped). While no call comes late, nothing is checked, and nothing wakes while nothing happens.
//
// Input counts as unseen when the session had input since the last check, the hook was not called
// since then, and the pointer is not where the hook last saw it: keys alone move no pointer, and
// the last event the hook saw leaves the pointer at its point, however late the system stamps that
// input.
class HookWatch {
 public:
  // A call that waited longer than this, from the event's stamp to the hook's return, may have
  // been given up by the system (which allows a few hundred milliseconds).
  static constexpr std::uint32_t kLateMs = 200;

  // The hook is (again) in place, with the pointer here.
  void Registered(ScreenPoint cursor) {
    lastSeen_ = cursor;
    calls_ = 0;
    watching_ = false;
  }

  // From the hook procedure: an event at `point`.
  void Saw(ScreenPoint point) {
    lastSeen_ = point;
    ++calls_;
  }

  // Whether a call whose event waited `waitedMs` from its stamp to the hook's return came late. A
  // wait of more than a minute is no wait but a stamp from another clock.
  [[nodiscard]] static constexpr bool Late(std::uint32_t waitedMs) { return waitedMs > kLateMs && waitedMs < 60000; }
  // The hook may be gone (a call came late): the watch starts, with `lastInputTick` as
  // GetLastInputInfo answers now.
  void Suspect(std::uint32_t lastInputTick) {
    watching_ = true;
    lastInput_ = lastInputTick;
    calls_ = 0;
  }
  [[nodiscard]] bool Watching() const { return watching_; }

  // The check: `lastInputTick` as GetLastInputInfo answers, `cursor` where the pointer is now.
  // True when the hook looks dropped; the caller registers it again and calls Registered. A hook
  // called since the last check is alive, and the watch ends.
  [[nodiscard]] bool Dropped(std::uint32_t lastInputTick, ScreenPoint cursor) {
    const bool hadInput = lastInputTick != lastInput_;
    const bool unseen = hadInput && calls_ == 0 && cursor != lastSeen_;
    if (calls_ > 0) watching_ = false;
    lastInput_ = lastInputTick;
    calls_ = 0;
    return unseen;
  }

 private:
  ScreenPoint lastSeen_;
  std::uint32_t calls_ = 0;      // hook calls since the last check
  std::uint32_t lastInput_ = 0;  // the session's last input at the last check
  bool watching_ = false;
};

}  // namespace wrenfold::hooks
