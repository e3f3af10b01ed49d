#include "ui/Splash.h"

namespace wrenfold {

void Splash::Show() {
  view_.ShowSplash();
  shown_ = true;
  timers_.SetTimerEnabled(TimerId::Splash, true);
}

void Splash::Tick() {
  timers_.SetTimerEnabled(TimerId::Splash, false);
  if (shown_) {
    shown_ = false;
    view_.DestroySplash();
  }
}

}  // namespace wrenfold
