#pragma once

#include "platform/Desktop.h"
#include "trayer/OpeningRules.h"
#include "ui/Timers.h"

namespace wrenfold {

// Tells of other programs' top-level windows as they are made or shown.
class IOpeningsSource {
 public:
  virtual ~IOpeningsSource() = default;
  virtual void WatchOpenings(bool on) = 0;
};

// The rules at work: windows open at start-up that rules take are put away, and from then on
// windows are watched for as they open, for as long as any rule may take one.
class RulesWatch {
 public:
  RulesWatch(OpeningRules& rules, IOpeningsSource& openings, ITimers& timers)
      : rules_(rules), openings_(openings), timers_(timers) {}

  // Right after start-up.
  void Start();
  // Whenever the settings may have changed.
  void Follow();
  // The system told of a top-level window made (`made`) or shown.
  void WindowOpened(WindowId window, bool made);
  void Tick();
  void Stop() { openings_.WatchOpenings(false); }

 private:
  OpeningRules& rules_;
  IOpeningsSource& openings_;
  ITimers& timers_;
  bool started_ = false;
};

}  // namespace wrenfold
