#pragma once

#include <string>
#include <string_view>

#include "platform/Desktop.h"
#include "platform/Text.h"

namespace wrenfold {

// Small questions about a window, asked of the desktop. None of them fails: a handle that no
// longer names a window gives an empty title and path, and false.

[[nodiscard]] std::u16string ReadWindowTitle(const IDesktop& desktop, WindowId window);
[[nodiscard]] std::string ExePathOfWindow(const IDesktop& desktop, WindowId window);

// A visible window without owner (or owned by the desktop) that is no tool window, unless it
// also asks for a task-bar button.
[[nodiscard]] bool IsTopAppWindow(const IDesktop& desktop, WindowId window);

// The window that stands for the given window's application: the first main application window on
// its owner chain, starting with the window itself; null when the chain ends first.
[[nodiscard]] WindowId TopLevelOwner(const IDesktop& desktop, WindowId window);

// The desktop window, explorer's "Program Manager", and any window titled "Start".
[[nodiscard]] bool IsShellWindow(const IDesktop& desktop, const ITextServices& text, WindowId window);

// Spaces and control characters do not make a title.
[[nodiscard]] bool IsBlankTitle(std::u16string_view title);

// The desktop (its own window, and the shell's "Progman" and "WorkerW" that show the wallpaper and
// the icons) or a task bar ("Shell_TrayWnd", and "Shell_SecondaryTrayWnd" on other monitors): told
// by class and by the shell's process, never by title, which is in the user's language.
[[nodiscard]] bool IsDesktopOrTaskBar(const IDesktop& desktop, WindowId window);

// A window of this very process. Told by process id: paths from two different questions need
// not be spelled alike, and another copy of the program is not us.
[[nodiscard]] bool IsOwnWindow(const IDesktop& desktop, WindowId window);

// Not empty and none of < > " [ ] |.
[[nodiscard]] bool HasValidFileChars(std::string_view text);

// A plain file name: no folder, no drive, nothing lost in the ANSI code page, valid characters.
[[nodiscard]] bool IsBareFileName(const ITextServices& text, std::u16string_view name);

}  // namespace wrenfold
