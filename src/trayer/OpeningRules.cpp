#include "trayer/OpeningRules.h"

#include <algorithm>
#include <utility>

#include "platform/Trace.h"

namespace wrenfold {

namespace {

enum class Step { Take, Wait, Never };

// What the rule's answer means for a window that is being looked at.
Step StepOf(PutAwayVerdict verdict) {
  switch (verdict) {
    case PutAwayVerdict::Allowed: return Step::Take;
    // Made, but not shown yet, or without its title yet.
    case PutAwayVerdict::Hidden:
    case PutAwayVerdict::BlankTitle: return Step::Wait;
    default: return Step::Never;
  }
}

}  // namespace

bool OpeningRules::Take(WindowId window) {
  PutAwayFacts facts;
  if (trayer_.MayPutAway(window, PutAwayAsker::Rule, &facts) != PutAwayVerdict::Allowed) return false;
  Trace([&] { return "rule puts away window=" + std::to_string(window.value); });
  return trayer_.TrayWindow(window, facts.settings->RClickMinDest, std::move(facts.exePath), HeldWindows::Why::Rule) ==
         window;
}

bool OpeningRules::Opened(WindowId window, bool made) {
  if (made) trayer_.WindowMade(window);
  if (!Active()) return false;
  if (StepOf(trayer_.MayPutAway(window, PutAwayAsker::Rule)) == Step::Never) return false;
  const auto known = std::find_if(watched_.begin(), watched_.end(), [&](const Watched& w) { return w.window == window; });
  if (known == watched_.end()) {
    watched_.push_back({window});
  } else {
    known->looksLeft = kLooks;
  }
  return true;
}

bool OpeningRules::Tick() {
  if (trayer_.Busy()) return !watched_.empty();
  // Putting a window away waits on the shell, and the system may tell of new windows meanwhile:
  // they join the list afresh, not the one being worked through.
  auto looking = std::exchange(watched_, {});
  for (auto& watched : looking) {
    PutAwayFacts facts;
    const auto verdict = trayer_.MayPutAway(watched.window, PutAwayAsker::Rule, &facts);
    switch (StepOf(verdict)) {
      case Step::Take:
        Trace([&] { return "rule puts away window=" + std::to_string(watched.window.value); });
        trayer_.TrayWindow(watched.window, facts.settings->RClickMinDest, std::move(facts.exePath),
                           HeldWindows::Why::Rule);
        break;
      case Step::Wait: {
        const bool told = std::any_of(watched_.begin(), watched_.end(),
                                      [&](const Watched& w) { return w.window == watched.window; });
        if (--watched.looksLeft > 0 && !told) watched_.push_back(watched);
        break;
      }
      case Step::Never:
        Trace([&] {
          return "rule leaves window=" + std::to_string(watched.window.value) + " reason=" +
                 std::string(VerdictName(verdict));
        });
        break;
    }
  }
  return !watched_.empty();
}

int OpeningRules::PutAwayOpenWindows() {
  if (!Active()) return 0;
  int taken = 0;
  for (const WindowId window : desktop_.TopLevelWindows()) {
    try {
      if (Take(window)) ++taken;
    } catch (const std::exception&) {
      // This window only.
    }
  }
  return taken;
}

}  // namespace wrenfold
