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

std::string Win32System::ExecutablePath() const { return ProgramFilePath(); }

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
    const VersionInfo info(Win32VersionResources(), path);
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
