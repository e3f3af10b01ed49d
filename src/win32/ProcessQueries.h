#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace wrenfold::win32 {

// Full path (ANSI) of the executable of the process that created `window`; empty when `window`
// is not a window or its process cannot be queried. Asks that one process only.
[[nodiscard]] std::string ProcessImagePath(HWND window);

// When the process started (FILETIME ticks); 0 when it cannot be asked.
[[nodiscard]] std::uint64_t ProcessCreationTime(DWORD processId);

}  // namespace wrenfold::win32
