// wfmemmap.exe PID: what lies where in another process's address space, as Windows names it, for the
// performance report's breakdown of the program's memory. The report reads the sizes from Linux
// (/proc/PID/smaps); under Wine a Windows address is the same address there, so these ranges tell
// which of those mappings are which module, which thread's stack and which heap.
//
// Prints one JSON object per line:
//   {"module": "C:\\...\\x.dll", "base": N, "size": N}        every module, its whole image
//   {"thread": TID, "teb": N, "stack_low": N, "stack_high": N} every thread: its stack, reserved
//                                                                 part included (low to high)
//   {"heap": N}                                                   the process heap, and every other
//                                                                 heap the process lists, its base
// Exit status: 0 done, 1 the process could not be read, 2 bad command line.
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Offsets in the 64-bit TEB and PEB (stable since Windows XP x64, and Wine's too).
constexpr std::size_t kTebStackBase = 0x08;
constexpr std::size_t kTebStackLimit = 0x10;
constexpr std::size_t kTebDeallocationStack = 0x1478;
constexpr std::size_t kPebProcessHeap = 0x30;
constexpr std::size_t kPebNumberOfHeaps = 0xE8;
constexpr std::size_t kPebProcessHeaps = 0xF0;

struct ThreadBasics {
  LONG exitStatus;
  PVOID tebBaseAddress;
  CLIENT_ID clientId;
  ULONG_PTR affinityMask;
  LONG priority;
  LONG basePriority;
};

using QueryThread = LONG(NTAPI*)(HANDLE, int, PVOID, ULONG, PULONG);
using QueryProcess = LONG(NTAPI*)(HANDLE, int, PVOID, ULONG, PULONG);

template <typename T>
bool Read(HANDLE process, std::uintptr_t address, T& value) {
  SIZE_T read = 0;
  return ::ReadProcessMemory(process, reinterpret_cast<LPCVOID>(address), &value, sizeof value, &read) &&
         read == sizeof value;
}

std::string JsonText(const std::wstring& text) {
  std::string out = "\"";
  for (const wchar_t c : text) {
    if (c == L'\\' || c == L'"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c) & 0xFFFF);
      out += escaped;
    }
  }
  return out + "\"";
}

void Modules(HANDLE process) {
  std::vector<HMODULE> modules(1024);
  DWORD needed = 0;
  if (!::EnumProcessModulesEx(process, modules.data(), static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &needed,
                              LIST_MODULES_ALL)) {
    return;
  }
  modules.resize(std::min<std::size_t>(modules.size(), needed / sizeof(HMODULE)));
  for (const HMODULE module : modules) {
    wchar_t name[MAX_PATH] = {};
    MODULEINFO info{};
    if (!::GetModuleFileNameExW(process, module, name, MAX_PATH) ||
        !::GetModuleInformation(process, module, &info, sizeof info)) {
      continue;
    }
    std::printf("{\"module\": %s, \"base\": %llu, \"size\": %lu}\n", JsonText(name).c_str(),
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(info.lpBaseOfDll)), info.SizeOfImage);
  }
}

void Threads(HANDLE process, DWORD processId) {
  const auto query = reinterpret_cast<QueryThread>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread")));
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (!query || snapshot == INVALID_HANDLE_VALUE) return;
  THREADENTRY32 entry{sizeof entry};
  for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != processId) continue;
    const HANDLE thread = ::OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
    if (!thread) continue;
    ThreadBasics basics{};
    if (query(thread, 0 /* ThreadBasicInformation */, &basics, sizeof basics, nullptr) >= 0) {
      const auto teb = reinterpret_cast<std::uintptr_t>(basics.tebBaseAddress);
      std::uintptr_t high = 0, limit = 0, low = 0;
      if (Read(process, teb + kTebStackBase, high) && Read(process, teb + kTebStackLimit, limit)) {
        if (!Read(process, teb + kTebDeallocationStack, low) || low == 0 || low > limit) low = limit;
        std::printf("{\"thread\": %lu, \"teb\": %llu, \"stack_low\": %llu, \"stack_high\": %llu}\n",
                    entry.th32ThreadID, static_cast<unsigned long long>(teb), static_cast<unsigned long long>(low),
                    static_cast<unsigned long long>(high));
      }
    }
    ::CloseHandle(thread);
  }
  ::CloseHandle(snapshot);
}

void Heaps(HANDLE process) {
  const auto query = reinterpret_cast<QueryProcess>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  PROCESS_BASIC_INFORMATION basics{};
  if (!query || query(process, 0 /* ProcessBasicInformation */, &basics, sizeof basics, nullptr) < 0) return;
  const auto peb = reinterpret_cast<std::uintptr_t>(basics.PebBaseAddress);
  std::uintptr_t processHeap = 0;
  if (Read(process, peb + kPebProcessHeap, processHeap) && processHeap != 0) {
    std::printf("{\"heap\": %llu}\n", static_cast<unsigned long long>(processHeap));
  }
  // The list of all heaps, where the system keeps it (Wine may not).
  ULONG count = 0;
  std::uintptr_t list = 0;
  if (!Read(process, peb + kPebNumberOfHeaps, count) || !Read(process, peb + kPebProcessHeaps, list)) return;
  for (ULONG i = 0; i < count && i < 256; ++i) {
    std::uintptr_t heap = 0;
    if (Read(process, list + i * sizeof(std::uintptr_t), heap) && heap != 0 && heap != processHeap) {
      std::printf("{\"heap\": %llu}\n", static_cast<unsigned long long>(heap));
    }
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: wfmemmap PID\n");
    return 2;
  }
  const auto processId = static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10));
  const HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  if (!process) {
    std::fprintf(stderr, "cannot open process %lu: error %lu\n", processId, ::GetLastError());
    return 1;
  }
  Modules(process);
  Threads(process, processId);
  Heaps(process);
  ::CloseHandle(process);
  return 0;
}
