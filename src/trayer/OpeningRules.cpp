#include "trayer/OpeningRules.h"

#include <algorithm>
#include <utility>

#include "platform/Trace.h"
#include "trayer/WindowHelpers.h"

namespace wrenfold {

OpeningRules::Verdict OpeningRules::Judge(WindowId window, const TTraySettings** record, std::string* exePath) const {
  if (!desktop_.IsWindow(window) || trayer_.HoldsWindow(window) || trayer_.BroughtBackByUser(window)) {
    return Verdict::Never;
  }
  // A window of its own: a top-level window with a title bar, owned by none, no tool window. Its
  // styles are set as it is made.
  const auto style = desktop_.Style(window);
  if ((style & style::Child) || (style & style::Caption) != style::Caption) return Verdict::Never;
  if ((desktop_.ExStyle(window) & style::ToolWindow) || desktop_.OwnerOf(window)) return Verdict::Never;
  auto exe = ExePathOfWindow(desktop_, window);
  const auto* own = trayer_.FindSettings(exe);
  if (own == nullptr || !own->PutAwayOnOpen || !own->UseWrenfold || IsOwnWindow(desktop_, window)) {
    return Verdict::Never;
  }
  // Made, but not shown yet, or without its title yet.
  if (!(style & style::Visible)) return Verdict::Wait;
  const auto title = ReadWindowTitle(desktop_, window);
  if (std::all_of(title.begin(), title.end(), [](char16_t c) { return c <= u' '; })) return Verdict::Wait;
  if (IsShellWindow(desktop_, text_, window)) return Verdict::Never;
  // The title and class the record is narrowed to, as the window has them now.
  const auto names = SettingsLookup::WindowNames{title, text_.AnsiToWide(desktop_.ClassName(window))};
  if (own->Narrowed() && !trayer_.Lookup().Takes(*own, names)) return Verdict::Never;
  *record = own;
  *exePath = std::move(exe);
  return Verdict::Take;
}

bool OpeningRules::Take(WindowId window) {
  const TTraySettings* record = nullptr;
  std::string exe;
  if (Judge(window, &record, &exe) != Verdict::Take) return false;
  Trace([&] { return "rule puts away window=" + std::to_string(window.value); });
  return trayer_.TrayWindow(window, record->RClickMinDest, std::move(exe), TTrayer::Why::Rule) == window;
}

bool OpeningRules::Opened(WindowId window, bool made) {
  if (made) trayer_.WindowMade(window);
  if (!Active()) return false;
  const TTraySettings* record = nullptr;
  std::string exe;
  if (Judge(window, &record, &exe) == Verdict::Never) return false;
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
    const TTraySettings* record = nullptr;
    std::string exe;
    switch (Judge(watched.window, &record, &exe)) {
      case Verdict::Take:
        Trace([&] { return "rule puts away window=" + std::to_string(watched.window.value); });
        trayer_.TrayWindow(watched.window, record->RClickMinDest, std::move(exe), TTrayer::Why::Rule);
        break;
      case Verdict::Wait: {
        const bool told = std::any_of(watched_.begin(), watched_.end(),
                                      [&](const Watched& w) { return w.window == watched.window; });
        if (--watched.looksLeft > 0 && !told) watched_.push_back(watched);
        break;
      }
      case Verdict::Never:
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
