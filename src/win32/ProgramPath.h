#pragma once

#include <windows.h>

#include <string>

namespace wrenfold::win32 {

// Full path of a loaded module's file; the program's own for null.
[[nodiscard]] std::string ModuleFileName(HMODULE module);

// The file this process runs as: the one a link to it names, or the path it was started by when
// only a linked folder lies on the way (see ISystem::ExecutablePath).
[[nodiscard]] std::string ProgramFilePath();

// The path this process was started by, as the system gives it (wide, any length it allows); empty
// when it cannot be had.
[[nodiscard]] std::wstring StartedProgramPath();

}  // namespace wrenfold::win32
