#include "win32/Win32HooksLibrary.h"

#include "win32/Win32Text.h"

namespace wrenfold::win32 {

bool Win32HooksLibrary::Load(const std::string& path) {
  // By its full path; whatever it imports comes from the system folder only, never from beside it.
  module_.Reset(::LoadLibraryExW(Widen(path).c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
  if (!module_) return false;
  register_ = reinterpret_cast<RegisterFn>(reinterpret_cast<void*>(::GetProcAddress(module_.Get(), "RegisterHooks")));
  unregister_ =
      reinterpret_cast<UnregisterFn>(reinterpret_cast<void*>(::GetProcAddress(module_.Get(), "UnregisterHooks")));
  return true;
}

bool Win32HooksLibrary::RegisterHooks() { return register_ && register_(module_.Get()) != 0; }

void Win32HooksLibrary::UnregisterHooks() {
  if (unregister_) unregister_();
}

void Win32HooksLibrary::Unload() {
  register_ = nullptr;
  unregister_ = nullptr;
  module_.Reset();
}

}  // namespace wrenfold::win32
