#pragma once

#include <windows.h>

#include <string>

#include "app/CommandLine.h"
#include "win32/UniqueHandle.h"

namespace wrenfold::win32 {

// A start with a command: handed to the running Wrenfold over its command pipe (the program at
// `programPath` is started first for /tray and /hide, and waited for until it is ready), its
// outcome one line on standard output, or standard error, when the process has them (its output
// redirected, a console it was started from, or its own console); /help in a message box
// otherwise. Gives the process's exit code. Nothing here waits on the user but /help's box.
[[nodiscard]] int RunCommandLine(const ParsedCommandLine& parsed, const std::wstring& programPath);

// A plain start from a shell: the program started as below, and 0; 1 with a line that says why
// when it could not be started.
[[nodiscard]] int StartForShell(const std::wstring& programPath);

// Starts the program as a plain start would: nothing inherited, in its own folder, out of our
// console's process group and, where allowed, out of our job, so that it outlives the shell or the
// script that started us. The process, or an empty handle (GetLastError says why).
[[nodiscard]] UniqueKernelHandle StartProgramDetached(const std::wstring& programPath);

}  // namespace wrenfold::win32
