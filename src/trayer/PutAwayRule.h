#pragma once
// Which windows may be put away: one rule, asked by everything that puts windows away, told who
// asks. The rule itself is HeldWindows::MayPutAway (it needs the held windows and the settings).

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/TraySettings.h"

namespace wrenfold {

// Who asks. Each keeps a rule of its own: a click on a caption button picks its window itself;
// the shortcut takes whatever is in front, which may be the desktop or a window the system keeps
// out of sight; the command line and the bulk commands go through every window with a title; a
// rule looks at windows as they open, before they show or have their title.
enum class PutAwayAsker : std::uint8_t { CaptionClick, Shortcut, CommandLine, BulkCommand, Rule };

// The answer: Allowed, or the first reason the asker's rule refuses the window for.
enum class PutAwayVerdict : std::uint8_t {
  Allowed,
  NotAWindow,         // no handle, or the window is gone
  Held,               // held already: a click or the shortcut only hides it again
  BroughtBackByUser,  // put away by its rule and brought back by the user: left alone while it lives
  Hidden,             // its style has no visible bit (a rule waits for it to show)
  ChildWindow,
  NoTitleBar,
  Owned,              // a rule takes only windows of their own
  ToolWindow,
  BlankTitle,         // nothing but spaces and control characters (a rule waits for its title)
  Ours,               // a window of this very process
  DesktopOrTaskBar,   // told by class and by the shell's process
  ShellWindow,        // the desktop window, explorer's "Program Manager", a window titled "Start"
  Cloaked,            // the system keeps it out of sight (on another virtual desktop, say)
  OwnerOfHeld,        // hidden with a held window, whose way back is its way back too
  LeftAlone,          // the settings that apply to it say Wrenfold leaves it alone
  NoRule,             // its application's record does not put its windows away as they open
  OtherWindows,       // its application's record is narrowed, by title or class, to other windows
  AboveUs,            // its process runs at a higher integrity level (as administrator): out of reach
};

// A short name for the trace ("blank-title").
[[nodiscard]] std::string_view VerdictName(PutAwayVerdict verdict);

// What was learnt of the window on the way to the verdict, for a caller that goes on to put it
// away. Both are set whenever the window is Allowed.
struct PutAwayFacts {
  std::string exePath;
  // The settings that apply to the window; borrowed until the per-application list is replaced.
  const AppSettings* settings = nullptr;
};

}  // namespace wrenfold
