#pragma once

#include <vector>

#include "platform/Desktop.h"
#include "trayer/Trayer.h"

namespace wrenfold {

// Puts windows away as they open, where their application's record says so (PutAwayOnOpen). The
// system tells of a window as it is made, often before it shows and before it has its title: such
// a window is looked at again on the next ticks, until it shows with a title or its looks run out.
// A window the user brought back is left alone while it lives; a new one of that program is not.
// Which windows it takes, and which it waits for, is the trayer's MayPutAway, asked as a rule.
class OpeningRules {
 public:
  // How many ticks a new window is looked at before it is let be.
  static constexpr int kLooks = 40;

  OpeningRules(HeldWindows& trayer, const IDesktop& desktop) : trayer_(trayer), desktop_(desktop) {}

  // Whether any application has a rule: only then are windows watched as they open at all.
  [[nodiscard]] bool Active() const { return trayer_.Lookup().AnyPutAwayOnOpen(); }

  // The system tells of a top-level window that was made (`made`) or shown. Only asks about it;
  // the put-away waits for the next tick. True when it is to be looked at on the ticks.
  bool Opened(WindowId window, bool made);
  // One look at the windows that opened lately; true while some are left to look at. Nothing is
  // put away while an operation on the held windows is under way: their look waits.
  [[nodiscard]] bool Tick();
  // Right after start-up: every window open now that its application's rule takes is put away.
  // Gives how many were.
  int PutAwayOpenWindows();

 private:
  [[nodiscard]] bool Take(WindowId window);

  struct Watched {
    WindowId window;
    int looksLeft = kLooks;
  };
  HeldWindows& trayer_;
  const IDesktop& desktop_;
  std::vector<Watched> watched_;
};

}  // namespace wrenfold
