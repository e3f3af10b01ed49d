#include "win32/ProcessQueries.h"

#include <vector>

#include "win32/UniqueHandle.h"

namespace wrenfold::win32 {

std::string ProcessImagePath(HWND window) {
  DWORD processId = 0;
  if (window == nullptr || ::GetWindowThreadProcessId(window, &processId) == 0 || processId == 0) return {};
  // The limited right is granted for most processes, elevated ones included.
  UniqueKernelHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) return {};
  std::string path(MAX_PATH, '\0');
  for (;;) {
    auto length = static_cast<DWORD>(path.size());
    if (::QueryFullProcessImageNameA(process.Get(), 0, path.data(), &length)) {
      path.resize(length);
      return path;
    }
    // Long paths go up to 32767 characters.
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
}

std::uint64_t ProcessCreationTime(DWORD processId) {
  UniqueKernelHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) return 0;
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!::GetProcessTimes(process.Get(), &created, &exited, &kernel, &user)) return 0;
  return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

std::optional<DWORD> IntegrityLevelOf(HANDLE token) {
  DWORD size = 0;
  ::GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &size);
  if (size == 0) return std::nullopt;
  // Aligned for the SID pointer at its start.
  std::vector<std::uint64_t> buffer((size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
  if (!::GetTokenInformation(token, TokenIntegrityLevel, buffer.data(), size, &size)) return std::nullopt;
  const PSID label = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(buffer.data())->Label.Sid;
  if (label == nullptr || !::IsValidSid(label)) return std::nullopt;
  const UCHAR count = *::GetSidSubAuthorityCount(label);
  if (count == 0) return std::nullopt;
  return *::GetSidSubAuthority(label, count - 1u);
}

namespace {

// Ours does not change while we run.
std::optional<DWORD> OwnIntegrityLevel() {
  static const std::optional<DWORD> level = [] {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return std::optional<DWORD>();
    UniqueKernelHandle owned(token);
    return IntegrityLevelOf(owned.Get());
  }();
  return level;
}

}  // namespace

bool RunsAboveUs(DWORD processId) {
  if (processId == 0 || processId == ::GetCurrentProcessId()) return false;
  const auto own = OwnIntegrityLevel();
  if (!own) return false;
  UniqueKernelHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) return false;
  HANDLE token = nullptr;
  if (!::OpenProcessToken(process.Get(), TOKEN_QUERY, &token)) {
    return ::GetLastError() == ERROR_ACCESS_DENIED && *own < SECURITY_MANDATORY_HIGH_RID;
  }
  UniqueKernelHandle owned(token);
  const auto level = IntegrityLevelOf(owned.Get());
  return level && *level > *own;
}

}  // namespace wrenfold::win32
