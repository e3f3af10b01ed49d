// A DLL planted beside a program: loaded by anything, it appends a line to "planted-dll.loaded"
// beside itself (its own file and the program's), then refuses to load, so that nothing of it
// runs further.
#include <windows.h>

#include <string>

namespace {

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/") + 1); }

std::wstring ModulePath(HMODULE module) {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(module, path, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

void LeaveMarker(HMODULE self) {
  const std::wstring dll = ModulePath(self);
  if (dll.empty()) return;
  const HANDLE file = ::CreateFileW((FolderOf(dll) + L"planted-dll.loaded").c_str(), FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::wstring line = dll + L" in " + ModulePath(nullptr) + L"\r\n";
  char text[2 * MAX_PATH + 16] = {};
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), text, sizeof text, nullptr, nullptr);
  DWORD written = 0;
  ::WriteFile(file, text, static_cast<DWORD>(length > 0 ? length : 0), &written, nullptr);
  ::CloseHandle(file);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  LeaveMarker(instance);
  return FALSE;
}
