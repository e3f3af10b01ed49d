#include "win32/Win32System.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <vector>

#include "platform/Error.h"
#include "verinfo/VerInfo.h"
#include "win32/UniqueHandle.h"
#include "win32/Win32Text.h"
#include "win32/Win32VersionResources.h"

namespace wrenfold::win32 {
namespace {

template <typename T>
struct ComPtr {
  T* p = nullptr;
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (p) p->Release();
  }
  T* operator->() const { return p; }
};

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

std::string Win32System::ExecutablePath() const {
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

DriveKind Win32System::DriveKindOf(const std::string& folder) const {
  // The drive type belongs to the volume: ask for the volume's root, which also answers for a
  // program that does not sit at the root of its drive.
  char root[MAX_PATH + 1] = {};
  const std::string query = ::GetVolumePathNameA(folder.c_str(), root, MAX_PATH) ? std::string(root) : folder;
  switch (::GetDriveTypeA(query.c_str())) {
    case DRIVE_NO_ROOT_DIR: return DriveKind::NoRootFolder;
    case DRIVE_REMOVABLE: return DriveKind::Removable;
    case DRIVE_FIXED: return DriveKind::Fixed;
    case DRIVE_REMOTE: return DriveKind::Remote;
    case DRIVE_CDROM: return DriveKind::CdRom;
    case DRIVE_RAMDISK: return DriveKind::RamDisk;
    default: return DriveKind::Unknown;
  }
}

std::string Win32System::EnvironmentVariable(const std::string& name) const {
  const DWORD size = ::GetEnvironmentVariableA(name.c_str(), nullptr, 0);
  if (size == 0) return {};
  std::string value(size, '\0');
  const DWORD length = ::GetEnvironmentVariableA(name.c_str(), value.data(), size);
  value.resize(length < size ? length : 0);
  return value;
}

bool Win32System::ForceDirectories(const std::string& folder) {
  const auto isFolder = [](const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  };
  // Each prefix that ends before a backslash, from the top down.
  for (std::size_t at = folder.find('\\'); at != std::string::npos; at = folder.find('\\', at + 1)) {
    const auto prefix = folder.substr(0, at);
    if (prefix.empty() || prefix.back() == ':' || isFolder(prefix)) continue;
    ::CreateDirectoryA(prefix.c_str(), nullptr);
  }
  if (!folder.empty() && folder.back() != '\\' && !isFolder(folder)) ::CreateDirectoryA(folder.c_str(), nullptr);
  return isFolder(folder);
}

std::optional<std::string> Win32System::ReadMachineText(const std::string& key, const std::string& name) const {
  // Read-only access: asking for more fails for a standard user. The family's installers may be
  // 32-bit programs, which register under the 32-bit view.
  for (const REGSAM view : {REGSAM{0}, REGSAM{KEY_WOW64_32KEY}}) {
    HKEY raw = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE | view, &raw) != ERROR_SUCCESS) continue;
    UniqueKey opened(raw);
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExA(raw, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) continue;
    if (type != REG_SZ && type != REG_EXPAND_SZ) continue;
    std::string value(size, '\0');
    if (::RegQueryValueExA(raw, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
        ERROR_SUCCESS) {
      continue;
    }
    value.resize(std::min<std::size_t>(size, value.size()));
    while (!value.empty() && value.back() == '\0') value.pop_back();
    return value;
  }
  return std::nullopt;
}

bool Win32System::FileExists(const std::string& path) const {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32System::RemoveFile(const std::string& path) { return ::DeleteFileA(path.c_str()) != 0; }

std::optional<std::string> Win32System::SpecialFolder(int csidl) const {
  char path[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)) || !path[0]) return std::nullopt;
  std::string folder(path);
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder;
}

bool Win32System::SaveShellLink(const std::string& linkPath, const std::string& target,
                                const std::string& workingFolder, const std::string& iconPath, int iconIndex) {
  ComPtr<IShellLinkA> link;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link.p)))) {
    return false;
  }
  link->SetIconLocation(iconPath.c_str(), iconIndex);
  link->SetPath(target.c_str());
  link->SetWorkingDirectory(workingFolder.c_str());
  ComPtr<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p)))) return false;
  return SUCCEEDED(file->Save(Widen(linkPath).c_str(), FALSE));
}

std::optional<std::array<std::uint16_t, 4>> Win32System::FileVersion(const std::string& path) const {
  // Through the same reader as the descriptions of applications: version.dll from the system
  // folder only, and the block read by our own bounded query.
  try {
    const TVerInfo info(Win32VersionResources(), path);
    if (!info.HasVersionInfo) return std::nullopt;
    const auto& fixed = info.FixedInfo;
    return std::array<std::uint16_t, 4>{
        static_cast<std::uint16_t>(fixed.dwFileVersionMS >> 16), static_cast<std::uint16_t>(fixed.dwFileVersionMS),
        static_cast<std::uint16_t>(fixed.dwFileVersionLS >> 16), static_cast<std::uint16_t>(fixed.dwFileVersionLS)};
  } catch (const Error&) {
    return std::nullopt;
  }
}

}  // namespace wrenfold::win32
