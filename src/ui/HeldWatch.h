#pragma once

#include "shared/ProgramState.h"
#include "trayer/Trayer.h"
#include "ui/MainTray.h"
#include "ui/Timers.h"

namespace wrenfold {

// The half-second watch: held windows that closed or came back by themselves are let go, icons
// the shell refused are asked for again, and so is the main icon, the way back for hidden windows.
// It ticks only while it has something to do.
class HeldWatch {
 public:
  HeldWatch(ITimers& timers, HeldWindows& trayer, MainTray& tray, const ProgramState& state)
      : timers_(timers), trayer_(trayer), tray_(tray), state_(state) {}

  // From the end of start-up on.
  void Start();
  // Something to watch (a window is held, the main icon is missing): the watch ticks, once it
  // runs at all.
  void Wanted();
  void Tick();

 private:
  ITimers& timers_;
  HeldWindows& trayer_;
  MainTray& tray_;
  const ProgramState& state_;
  bool started_ = false;
};

}  // namespace wrenfold
