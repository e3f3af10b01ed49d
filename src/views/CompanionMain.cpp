// wrenfoldc.exe: the command line for shells. cmd and PowerShell wait for a console program and
// take its exit code, never a GUI program's (wrenfold.exe): this one hands the same commands over
// the same pipe, prints the same line and ends with the same code. With no command, it starts
// wrenfold.exe from its own folder and ends.
#include <windows.h>

#include <string>

#include "app/CommandLine.h"
#include "win32/CommandClient.h"
#include "win32/ProgramPath.h"
#include "win32/Win32Text.h"

using namespace wrenfold;
using namespace wrenfold::win32;

namespace {

// wrenfold.exe beside this file; started through a link (a package manager's command), beside the
// file the link names.
std::wstring ProgramBesideUs() {
  const std::wstring self = Widen(ProgramFilePath());
  const auto slash = self.find_last_of(L"\\/");
  return (slash == std::wstring::npos ? std::wstring() : self.substr(0, slash + 1)) + L"wrenfold.exe";
}

}  // namespace

int wmain(int, wchar_t**) {
  ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);  // no DLL from beside us or the current folder
  const auto parsed = ParseCommandLine(reinterpret_cast<const char16_t*>(::GetCommandLineW()));
  const std::wstring program = ProgramBesideUs();
  if (!parsed.error.empty() || parsed.command.verb != Verb::None) return RunCommandLine(parsed, program);
  // A plain start: the program on its own, and we are done.
  return StartForShell(program);
}
