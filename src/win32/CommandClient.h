#pragma once

#include "app/CommandLine.h"

namespace wrenfold::win32 {

// A start with a command: handed to the running Wrenfold (one is started first for /tray and
// /hide), its outcome one line on standard output, or standard error, when the process has them
// (its output redirected, or a console it was started from); /help in a message box otherwise.
// Gives the process's exit code. Nothing here waits on the user but /help's box.
[[nodiscard]] int RunCommandLine(const ParsedCommandLine& parsed);

}  // namespace wrenfold::win32
