#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace wrenfold::win32 {

// Full path (ANSI) of the executable of the process that created `window`; empty when `window`
// is not a window or its process cannot be queried. Asks that one process only.
[[nodiscard]] std::string ProcessImagePath(HWND window);

// When the process started (FILETIME ticks); 0 when it cannot be asked.
[[nodiscard]] std::uint64_t ProcessCreationTime(DWORD processId);

// The integrity level of the token, as the last sub-authority of its label (SECURITY_MANDATORY_..._RID).
[[nodiscard]] std::optional<DWORD> IntegrityLevelOf(HANDLE token);

// Whether the process runs at a higher integrity level than this one, as a program run as
// administrator does beside an unelevated one: out of our reach (UIPI).
//
// Its level is read from its token. From below high integrity, the token of an elevated process
// cannot be opened (access denied), while the process still admits the limited query that reads
// its path. So a process we may query but whose token is denied to us is taken as above us while
// we run below high integrity: on our desktop that is an elevated program of our own logon, or the
// system's, above us too. At high integrity a denial tells nothing. Whatever else fails is not
// above us: we try as usual, and a refused request changes nothing.
[[nodiscard]] bool RunsAboveUs(DWORD processId);

}  // namespace wrenfold::win32
