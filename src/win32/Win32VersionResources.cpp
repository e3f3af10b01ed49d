#include "win32/Win32VersionResources.h"

#include <windows.h>

#include "win32/Win32Text.h"

namespace wrenfold::win32 {
namespace {

using SizeFunction = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
using DataFunction = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);

struct VersionLibrary {
  SizeFunction size = nullptr;
  DataFunction data = nullptr;
};

// Loaded once and kept for the life of the process.
const VersionLibrary& Library() {
  static const VersionLibrary library = [] {
    VersionLibrary found;
    HMODULE module = ::LoadLibraryExW(L"version.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) return found;
    found.size = reinterpret_cast<SizeFunction>(reinterpret_cast<void*>(::GetProcAddress(module, "GetFileVersionInfoSizeW")));
    found.data = reinterpret_cast<DataFunction>(reinterpret_cast<void*>(::GetProcAddress(module, "GetFileVersionInfoW")));
    return found;
  }();
  return library;
}

}  // namespace

std::uint32_t Win32VersionResources::VersionBlockSize(const std::string& path) const {
  const auto& library = Library();
  if (library.size == nullptr) return 0;
  DWORD unused = 0;
  return library.size(Widen(path).c_str(), &unused);
}

std::optional<std::vector<std::byte>> Win32VersionResources::LoadVersionBlock(const std::string& path,
                                                                            std::uint32_t size) const {
  const auto& library = Library();
  if (library.data == nullptr || size == 0) return std::nullopt;
  std::vector<std::byte> block(size);
  if (!library.data(Widen(path).c_str(), 0, size, block.data())) return std::nullopt;
  return block;
}

}  // namespace wrenfold::win32
