#include "ui/HeldWatch.h"

namespace wrenfold {

void HeldWatch::Start() {
  started_ = true;
  timers_.SetTimerEnabled(TimerId::Watch, true);
}

void HeldWatch::Wanted() {
  if (started_) timers_.SetTimerEnabled(TimerId::Watch, true);
}

void HeldWatch::Tick() {
  // Not in the middle of an operation on the held windows (a modal loop of one, say): the icons
  // are that operation's until it is over.
  if (trayer_.TakesSentEvents()) trayer_.RetryRefusedIcons();
  if (!state_.HooksActive) return;
  tray_.AskForIconAgain();
  if (trayer_.Busy()) return;
  timers_.SetTimerEnabled(TimerId::Watch, false);
  trayer_.WatchWindows();
  // With nothing to watch and the main icon in place, nothing ticks: a window put away starts the
  // watch again.
  if (trayer_.NeedsWatching() || !tray_.Host().IconShown()) timers_.SetTimerEnabled(TimerId::Watch, true);
}

}  // namespace wrenfold
