#include "trayer/WindowHelpers.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "settings/SettingsIndex.h"

namespace wrenfold {

std::u16string ReadWindowTitle(const IDesktop& desktop, WindowId window) {
  return window ? desktop.Title(window) : std::u16string();
}

std::string ExePathOfWindow(const IDesktop& desktop, WindowId window) {
  return window && desktop.IsWindow(window) ? desktop.ExePathOf(window) : std::string();
}

bool IsTopAppWindow(const IDesktop& desktop, WindowId window) {
  if (!window || !desktop.IsVisible(window)) return false;
  const WindowId owner = desktop.OwnerOf(window);
  const std::uint32_t exStyle = desktop.ExStyle(window);
  const bool unowned = !owner || owner == desktop.DesktopWindow();
  return unowned && (!(exStyle & style::ToolWindow) || (exStyle & style::AppWindow));
}

WindowId TopLevelOwner(const IDesktop& desktop, WindowId window) {
  // A chain of owners is finite on any real desktop; the bound keeps a broken one from spinning.
  for (int steps = 0; window && steps < 10000; ++steps) {
    if (IsTopAppWindow(desktop, window)) return window;
    window = desktop.OwnerOf(window);
  }
  return {};
}

bool IsShellWindow(const IDesktop& desktop, const ITextServices& text, WindowId window) {
  if (window && window == desktop.DesktopWindow()) return true;
  const auto exeName = text.AnsiLowerCase(FileNamePart(ExePathOfWindow(desktop, window)));
  const auto title = ReadWindowTitle(desktop, window);
  if (exeName == "explorer.exe") return title == u"Program Manager" || title == u"Start";
  return title == u"Start";
}

bool IsBlankTitle(std::u16string_view title) {
  for (const char16_t c : title) {
    if (c > u' ') return false;
  }
  return true;
}

bool IsDesktopOrTaskBar(const IDesktop& desktop, WindowId window) {
  if (window && window == desktop.DesktopWindow()) return true;
  const auto className = desktop.ClassName(window);
  static constexpr std::string_view kShellClasses[] = {"Progman", "WorkerW", "Shell_TrayWnd", "Shell_SecondaryTrayWnd"};
  if (std::find(std::begin(kShellClasses), std::end(kShellClasses), className) == std::end(kShellClasses)) return false;
  // Another program may name a window so: only the shell's count. Without a shell to ask, the class
  // decides.
  std::uint32_t shell = 0;
  for (const std::string_view shellWindow : {"Shell_TrayWnd", "Progman"}) {
    if (const WindowId found = desktop.FindTopLevel(shellWindow)) shell = desktop.ProcessIdOf(found);
    if (shell != 0) break;
  }
  return shell == 0 || desktop.ProcessIdOf(window) == shell;
}

bool IsOwnWindow(const IDesktop& desktop, WindowId window) {
  const auto processId = window ? desktop.ProcessIdOf(window) : 0;
  return processId != 0 && processId == desktop.CurrentProcessId();
}

bool HasValidFileChars(std::string_view text) {
  return !text.empty() && text.find_first_of("<>\"[]|") == std::string_view::npos;
}

bool IsBareFileName(const ITextServices& text, std::u16string_view name) {
  const auto ansi = text.WideToAnsi(name);
  if (text.AnsiToWide(FileNamePart(ansi)) != name) return false;
  return HasValidFileChars(ansi);
}

}  // namespace wrenfold
