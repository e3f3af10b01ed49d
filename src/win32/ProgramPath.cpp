#include "win32/ProgramPath.h"

#include <vector>

#include "win32/UniqueHandle.h"
#include "win32/Win32Text.h"

namespace wrenfold::win32 {
namespace {

// The path of a file or folder with every link on the way followed, without the "\\?\" that the
// system puts before it; empty when the system cannot tell.
std::wstring FinalPath(const std::wstring& path) {
  // Backup semantics open folders too; nothing is read or written.
  UniqueKernelHandle opened(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!opened) return {};
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFinalPathNameByHandleW(opened.Get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      break;
    }
    buffer.resize(length);  // too small: length is the size needed, with the terminating null
  }
  if (buffer.rfind(LR"(\\?\UNC\)", 0) == 0) return LR"(\\)" + buffer.substr(8);
  if (buffer.rfind(LR"(\\?\)", 0) == 0) return buffer.substr(4);
  return buffer;
}

}  // namespace

std::string ModuleFileName(HMODULE module) {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetModuleFileNameA(module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length < buffer.size()) return std::string(buffer.data(), length);
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::string ProgramFilePath() {
  // Started through a link to the file itself (a package manager's command, a link in a folder on
  // the PATH), the program is the file the link names: its hooks library and, on a removable drive,
  // its settings sit beside that file. A linked folder on the way (an app folder that leads to the
  // version installed) is kept as started, so that the Startup shortcut outlives an update.
  const auto started = ModuleFileName(nullptr);
  const auto wide = Widen(started);
  const auto slash = wide.find_last_of(L'\\');
  if (slash == std::wstring::npos) return started;
  // "C:" alone would be the drive's current folder: a program at a drive's root asks for "C:\".
  const auto file = FinalPath(wide);
  auto folder = FinalPath(wide.substr(0, slash == 2 ? 3 : slash));
  if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  const auto fileSlash = file.find_last_of(L'\\');
  if (folder.empty() || fileSlash == std::wstring::npos) return started;
  const bool elsewhere = ::CompareStringOrdinal(file.c_str(), static_cast<int>(fileSlash), folder.c_str(),
                                                static_cast<int>(folder.size()), TRUE) != CSTR_EQUAL;
  return elsewhere ? Narrow(file) : started;
}

std::wstring StartedProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) return path.substr(0, length);
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
}

}  // namespace wrenfold::win32
