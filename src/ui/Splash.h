#pragma once

#include "ui/Timers.h"

namespace wrenfold {

// The splash window: the product's picture for a second after start-up.
class ISplashView {
 public:
  virtual ~ISplashView() = default;
  virtual void ShowSplash() = 0;
  virtual void DestroySplash() = 0;
};

// Shows the splash at start-up and takes it away at the splash timer's first tick.
class Splash {
 public:
  Splash(ISplashView& view, ITimers& timers) : view_(view), timers_(timers) {}

  void Show();
  void Tick();

 private:
  ISplashView& view_;
  ITimers& timers_;
  bool shown_ = false;
};

}  // namespace wrenfold
