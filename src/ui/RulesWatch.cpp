#include "ui/RulesWatch.h"

#include <string>

#include "platform/Trace.h"

namespace wrenfold {

void RulesWatch::Start() {
  started_ = true;
  const int taken = rules_.PutAwayOpenWindows();
  if (taken > 0) Trace([&] { return "rules put away " + std::to_string(taken) + " windows open at start"; });
  Follow();
}

void RulesWatch::Follow() {
  if (started_) openings_.WatchOpenings(rules_.Active());
}

void RulesWatch::WindowOpened(WindowId window, bool made) {
  if (!rules_.Opened(window, made)) return;
  Trace([&] { return std::string("rule looks at window=") + std::to_string(window.value) + (made ? " made" : " shown"); });
  timers_.SetTimerEnabled(TimerId::Rules, true);
}

void RulesWatch::Tick() {
  if (!rules_.Tick()) timers_.SetTimerEnabled(TimerId::Rules, false);
}

}  // namespace wrenfold
