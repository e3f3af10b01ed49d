#include "trayer/PutAwayRule.h"

#include <optional>
#include <utility>

#include "trayer/Trayer.h"
#include "trayer/WindowHelpers.h"

namespace wrenfold {
namespace {

using V = PutAwayVerdict;

// Each asker's rule: the reasons it refuses a window for, tested in this order; the first that
// holds is the answer. Cheap questions come first, the window's executable and settings as late
// as the rule allows.

// A click picks its window itself. A held window that shows again is hidden again, by the caller.
constexpr V kCaptionClick[] = {V::Held, V::Ours, V::LeftAlone};
// Whatever is in front, which may be the desktop, a task bar, a palette or a window the system
// keeps out of sight; past those, as a click on it.
// A program run as administrator is out of reach: no click of its reaches the hooks, so a click
// never asks about one, and everyone else asks last, past whatever would leave it alone anyway.
constexpr V kShortcut[] = {V::NotAWindow, V::Hidden, V::ChildWindow, V::ToolWindow, V::BlankTitle,
                           V::Ours, V::DesktopOrTaskBar, V::Cloaked, V::Held, V::LeftAlone, V::AboveUs};
// What makes a top-level window a candidate of the bulk commands and the command line. Asked
// again at each window's turn: putting an earlier one away may have hidden it with its owner, and
// an owner whose hide is still on its way is passed over too (one way back per program window).
constexpr V kCandidate[] = {V::Hidden, V::BlankTitle};
constexpr V kBulkCommand[] = {V::Hidden,      V::BlankTitle,  V::LeftAlone, V::Ours,
                              V::OwnerOfHeld, V::ShellWindow, V::Held,      V::AboveUs};
// Windows asked for by name are never tool windows.
constexpr V kCommandLine[] = {V::Hidden,      V::BlankTitle,  V::ToolWindow, V::LeftAlone, V::Ours,
                              V::OwnerOfHeld, V::ShellWindow, V::Held,       V::AboveUs};
// A window as it opens: a top-level window with a title bar, owned by none, no tool window (its
// styles are set as it is made), of an application whose record puts its windows away as they
// open. Hidden and BlankTitle are what a rule waits out: they come after everything that rules
// the window out for good, and before what is told by the title it waits for.
constexpr V kRule[] = {V::NotAWindow, V::Held,    V::BroughtBackByUser, V::ChildWindow, V::NoTitleBar,
                       V::ToolWindow, V::Owned,   V::NoRule,            V::LeftAlone,   V::Ours,
                       V::AboveUs,    V::Hidden,  V::BlankTitle,        V::ShellWindow, V::OtherWindows};

std::span<const V> RuleOf(PutAwayAsker asker) {
  switch (asker) {
    case PutAwayAsker::CaptionClick: return kCaptionClick;
    case PutAwayAsker::Shortcut: return kShortcut;
    case PutAwayAsker::CommandLine: return kCommandLine;
    case PutAwayAsker::BulkCommand: return kBulkCommand;
    case PutAwayAsker::Rule: return kRule;
  }
  return {};
}

}  // namespace

std::string_view VerdictName(PutAwayVerdict verdict) {
  switch (verdict) {
    case V::Allowed: return "allowed";
    case V::NotAWindow: return "not-a-window";
    case V::Held: return "held";
    case V::BroughtBackByUser: return "brought-back-by-user";
    case V::Hidden: return "hidden";
    case V::ChildWindow: return "child-window";
    case V::NoTitleBar: return "no-title-bar";
    case V::Owned: return "owned";
    case V::ToolWindow: return "tool-window";
    case V::BlankTitle: return "blank-title";
    case V::Ours: return "ours";
    case V::DesktopOrTaskBar: return "desktop-or-task-bar";
    case V::ShellWindow: return "shell-window";
    case V::Cloaked: return "cloaked";
    case V::OwnerOfHeld: return "owner-of-held";
    case V::LeftAlone: return "left-alone";
    case V::NoRule: return "no-rule";
    case V::OtherWindows: return "other-windows";
    case V::AboveUs: return "above-us";
  }
  return "?";
}

PutAwayVerdict HeldWindows::MayPutAway(WindowId window, PutAwayAsker asker, PutAwayFacts* facts) const {
  PutAwayFacts learnt;
  const auto verdict = FirstRefusal(RuleOf(asker), window, asker, learnt);
  if (facts) *facts = std::move(learnt);
  return verdict;
}

std::vector<WindowId> HeldWindows::Candidates() const {
  std::vector<WindowId> candidates;
  PutAwayFacts unused;
  for (const WindowId window : desktop_->TopLevelWindows()) {
    if (FirstRefusal(kCandidate, window, PutAwayAsker::BulkCommand, unused) == V::Allowed) candidates.push_back(window);
  }
  return candidates;
}

SettingsLookup::WindowNames HeldWindows::NamesOf(WindowId window) const {
  return {ReadWindowTitle(*desktop_, window), text_->AnsiToWide(desktop_->ClassName(window))};
}

PutAwayVerdict HeldWindows::FirstRefusal(std::span<const PutAwayVerdict> reasons, WindowId window, PutAwayAsker asker,
                                     PutAwayFacts& facts) const {
  // Each question is asked of the window once, when a test first needs it.
  std::optional<std::uint32_t> style;
  const auto styleBits = [&] {
    if (!style) style = desktop_->Style(window);
    return *style;
  };
  bool settingsAsked = false;
  const auto settings = [&] {
    if (!settingsAsked) {
      settingsAsked = true;
      facts.exePath = ExePathOfWindow(*desktop_, window);
      // A rule is its application's record; everyone else goes by the settings that apply to the
      // window (the record where it takes the window, else the defaults). Where the record takes
      // the window the two are one.
      facts.settings = asker == PutAwayAsker::Rule ? FindSettings(facts.exePath)
                                                   : &SettingsOfWindow(window, facts.exePath);
    }
    return facts.settings;
  };
  const auto holds = [&](PutAwayVerdict reason) {
    switch (reason) {
      case V::Allowed: return false;
      case V::NotAWindow: return !window || !desktop_->IsWindow(window);
      case V::Held: return HoldsWindow(window);
      case V::BroughtBackByUser: return BroughtBackByUser(window);
      case V::Hidden: return !(styleBits() & style::Visible);
      case V::ChildWindow: return (styleBits() & style::Child) != 0;
      case V::NoTitleBar: return (styleBits() & style::Caption) != style::Caption;
      case V::Owned: return static_cast<bool>(desktop_->OwnerOf(window));
      case V::ToolWindow: return (desktop_->ExStyle(window) & style::ToolWindow) != 0;
      case V::BlankTitle: return IsBlankTitle(ReadWindowTitle(*desktop_, window));
      case V::Ours: return IsOwnWindow(*desktop_, window);
      case V::DesktopOrTaskBar: return IsDesktopOrTaskBar(*desktop_, window);
      case V::ShellWindow: return IsShellWindow(*desktop_, *text_, window);
      case V::Cloaked: return desktop_->IsCloaked(window);
      case V::OwnerOfHeld: return IsOwnerOfHeld(window);
      case V::LeftAlone: return settings() == nullptr || !settings()->UseWrenfold;
      case V::NoRule: return settings() == nullptr || !settings()->PutAwayOnOpen;
      case V::AboveUs: return desktop_->RunsAboveUs(window);
      case V::OtherWindows: {
        const AppSettings* record = settings();
        return record != nullptr && record->Narrowed() && !settings_.Takes(*record, NamesOf(window));
      }
    }
    return false;
  };
  for (const PutAwayVerdict reason : reasons) {
    if (holds(reason)) return reason;
  }
  return V::Allowed;
}

}  // namespace wrenfold
