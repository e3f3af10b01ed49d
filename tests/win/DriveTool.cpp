// wfdrive: acts on a Wine virtual desktop for the end-to-end tests, as the system or the user
// would, where the probe only looks. Runs its actions in order, in one process, so that they
// follow each other within milliseconds (every Wine process start costs a second or more).
//
//   wfdrive [--desktop NAME] ACTION...
//     post HWND MSG WPARAM LPARAM   posts a message
//     click X Y BUTTON              moves the pointer to a desktop point and clicks there through
//                                   SendInput (BUTTON 1 left, 3 right): the low-level hooks see
//                                   the click whatever the window under it does, as on Windows;
//                                   under Wine, xdotool's clicks are read by the thread of the
//                                   window under the pointer, and a hung window's never are
//     keys K,K,...                  presses and releases keys through SendInput, one after
//                                   another: a letter or digit, or Up Down Left Right Home End
//                                   Return Escape (keys from xdotool do not reach Wine's menus)
//     tray-delete HWND ID           takes another program's icon out of the notification area,
//                                   as a restarting shell loses every icon
//     tray-add-cost N               what the shell's NIM_ADD costs: adds N icons of a hidden window
//                                   of its own one by one, timing each call, and deletes them;
//                                   prints the median and the total in microseconds
//     broadcast NAME                sends the registered message NAME to every top-level window,
//                                   as the shell announces "TaskbarCreated"
//     end-session PID               the end of the logon session as the system plays it to a
//                                   process: WM_QUERYENDSESSION to each of its top-level windows,
//                                   then WM_ENDSESSION (TRUE) to each
//     terminate PID                 ends a process at once (TerminateProcess)
//     sleep MS                      waits
//     wait-shown CLASS MS           waits up to MS milliseconds for a visible top-level window of
//                                   the class; prints a line as it starts waiting, and then the
//                                   tick count (GetTickCount64) at which it saw the window
//     wait-hidden CLASS MS          the same, until no top-level window of the class is visible
//     run COMMANDLINE               runs a program in the desktop with its output to pipes, waits
//                                   up to a minute for its end; prints its exit code and output
//     run-together CMD1 CMD2        starts both at once, then waits up to 90 s for both; prints
//                                   each one's exit code and output, in that order
//
// Prints one JSON object per action on stdout. Exit status: 0 done, 1 an action failed,
// 2 bad command line, 3 no such desktop.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNoDesktop = 3;
constexpr UINT kSessionTimeoutMs = 5000;  // what the system waits for a window's answer
constexpr DWORD kInputPauseMs = 30;  // between two inputs, so that each is handled before the next

std::optional<long long> Number(const wchar_t* text) {
  if (!text || !*text) return std::nullopt;
  wchar_t* end = nullptr;
  const long long value = std::wcstoll(text, &end, 0);  // decimal, or hexadecimal after 0x
  if (*end) return std::nullopt;
  return value;
}

HWND WindowArg(const wchar_t* text) {
  const auto value = Number(text);
  return value ? reinterpret_cast<HWND>(static_cast<std::uintptr_t>(*value)) : nullptr;
}

std::string Utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr, nullptr);
  return out;
}

std::string ClassOf(HWND window) {
  wchar_t name[257] = {};
  const int length = ::GetClassNameW(window, name, 257);
  std::string text = Utf8(std::wstring_view(name, length > 0 ? static_cast<std::size_t>(length) : 0));
  // Class names here are plain; quotes and backslashes would only break the JSON.
  for (char& c : text)
    if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '?';
  return text;
}

void PrintLine(const std::string& json) {
  std::fputs((json + "\n").c_str(), stdout);
  std::fflush(stdout);
}

long long HandleNumber(HWND window) { return static_cast<long long>(reinterpret_cast<std::uintptr_t>(window)); }

// --- actions ----------------------------------------------------------------------------------

bool Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const BOOL posted = ::PostMessageW(window, message, wParam, lParam);
  PrintLine("{\"action\":\"post\",\"ok\":" + std::string(posted ? "true" : "false") + "}");
  return posted != FALSE;
}

std::optional<WORD> VirtualKey(std::wstring_view name) {
  static constexpr std::pair<std::wstring_view, WORD> kNames[] = {
      {L"Up", VK_UP},     {L"Down", VK_DOWN},     {L"Left", VK_LEFT},     {L"Right", VK_RIGHT},
      {L"Home", VK_HOME}, {L"End", VK_END},       {L"Return", VK_RETURN}, {L"Escape", VK_ESCAPE},
  };
  for (const auto& [known, key] : kNames)
    if (known == name) return key;
  if (name.size() == 1) {
    const wchar_t c = name[0];
    if ((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z')) return static_cast<WORD>(c);
    if (c >= L'a' && c <= L'z') return static_cast<WORD>(c - L'a' + L'A');
  }
  return std::nullopt;
}

bool Click(int x, int y, int button) {
  const bool moved = ::SetCursorPos(x, y) != FALSE;
  ::Sleep(kInputPauseMs);
  INPUT input[2]{};
  input[0].type = input[1].type = INPUT_MOUSE;
  input[0].mi.dwFlags = button == 3 ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
  input[1].mi.dwFlags = button == 3 ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
  const UINT sent = ::SendInput(2, input, sizeof(INPUT));
  const bool ok = moved && sent == 2;
  PrintLine("{\"action\":\"click\",\"ok\":" + std::string(ok ? "true" : "false") + "}");
  return ok;
}

bool ArrowLike(WORD key) { return key >= VK_PRIOR && key <= VK_DOWN; }

bool Keys(std::wstring_view list) {
  std::vector<WORD> keys;
  for (std::size_t start = 0; start <= list.size();) {
    const std::size_t comma = std::min(list.find(L',', start), list.size());
    const auto key = VirtualKey(list.substr(start, comma - start));
    if (!key) return false;
    keys.push_back(*key);
    start = comma + 1;
  }
  UINT sent = 0;
  for (const WORD key : keys) {
    INPUT input[2]{};
    for (auto& one : input) {
      one.type = INPUT_KEYBOARD;
      one.ki.wVk = key;
      one.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
      if (ArrowLike(key)) one.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    }
    input[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    sent += ::SendInput(2, input, sizeof(INPUT));
    ::Sleep(kInputPauseMs);
  }
  const bool ok = sent == 2 * keys.size();
  PrintLine("{\"action\":\"keys\",\"count\":" + std::to_string(keys.size()) + ",\"ok\":" + (ok ? "true" : "false") +
            "}");
  return ok;
}

bool TrayDelete(HWND owner, UINT id) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = owner;
  data.uID = id;
  const BOOL deleted = ::Shell_NotifyIconW(NIM_DELETE, &data);
  PrintLine("{\"action\":\"tray-delete\",\"id\":" + std::to_string(id) + ",\"ok\":" + (deleted ? "true" : "false") +
            "}");
  return deleted != FALSE;
}

bool TrayAddCost(int count) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ::DefWindowProcW;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"WfDriveTrayOwner";
  ::RegisterClassW(&windowClass);
  const HWND owner = ::CreateWindowExW(0, windowClass.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                       nullptr, windowClass.hInstance, nullptr);
  LARGE_INTEGER frequency{};
  ::QueryPerformanceFrequency(&frequency);
  std::vector<double> costs;
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = owner;
  data.uFlags = NIF_ICON | NIF_TIP;
  data.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
  for (int i = 0; i < count && owner != nullptr; ++i) {
    data.uID = 1000 + static_cast<UINT>(i);
    std::swprintf(data.szTip, std::size(data.szTip), L"cost %d", i);
    LARGE_INTEGER before{}, after{};
    ::QueryPerformanceCounter(&before);
    const BOOL added = ::Shell_NotifyIconW(NIM_ADD, &data);
    ::QueryPerformanceCounter(&after);
    if (!added) break;
    costs.push_back(static_cast<double>(after.QuadPart - before.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart));
  }
  for (std::size_t i = 0; i < costs.size(); ++i) {
    data.uID = 1000 + static_cast<UINT>(i);
    ::Shell_NotifyIconW(NIM_DELETE, &data);
  }
  if (owner != nullptr) ::DestroyWindow(owner);
  const bool ok = static_cast<int>(costs.size()) == count && count > 0;
  double total = 0;
  for (const double cost : costs) total += cost;
  std::vector<double> sorted = costs;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
  PrintLine("{\"action\":\"tray-add-cost\",\"added\":" + std::to_string(costs.size()) +
            ",\"median_us\":" + std::to_string(static_cast<long long>(median)) +
            ",\"total_us\":" + std::to_string(static_cast<long long>(total)) + ",\"ok\":" + (ok ? "true" : "false") +
            "}");
  return ok;
}

bool Broadcast(const wchar_t* name) {
  const UINT message = ::RegisterWindowMessageW(name);
  const BOOL sent = message != 0 && ::SendNotifyMessageW(HWND_BROADCAST, message, 0, 0);
  PrintLine("{\"action\":\"broadcast\",\"message\":" + std::to_string(message) + ",\"ok\":" +
            (sent ? "true" : "false") + "}");
  return sent != FALSE;
}

std::vector<HWND> TopLevelWindowsOf(DWORD pid) {
  struct Search {
    DWORD pid;
    std::vector<HWND> found;
  } search{pid, {}};
  ::EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* search = reinterpret_cast<Search*>(param);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner == search->pid) search->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// One line per window and message: its class, and the answer, or null when the window was gone or
// did not answer in time.
bool EndSession(DWORD pid) {
  const std::vector<HWND> windows = TopLevelWindowsOf(pid);
  const auto sendAll = [&](UINT message, WPARAM wParam) {
    for (HWND window : windows) {
      const std::string name = ClassOf(window);  // before the window may go
      DWORD_PTR answer = 0;
      const bool answered = ::SendMessageTimeoutW(window, message, wParam, ENDSESSION_LOGOFF, SMTO_NORMAL,
                                                  kSessionTimeoutMs, &answer) != 0;
      PrintLine("{\"action\":\"end-session\",\"message\":" + std::to_string(message) + ",\"hwnd\":" +
                std::to_string(HandleNumber(window)) + ",\"class\":\"" + name + "\",\"answer\":" +
                (answered ? std::to_string(static_cast<long long>(answer)) : std::string("null")) + "}");
    }
  };
  sendAll(WM_QUERYENDSESSION, 0);
  sendAll(WM_ENDSESSION, TRUE);
  return !windows.empty();
}

bool Terminate(DWORD pid) {
  const HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
  bool ok = false;
  if (process) {
    ok = ::TerminateProcess(process, 1) != FALSE && ::WaitForSingleObject(process, 5000) == WAIT_OBJECT_0;
    ::CloseHandle(process);
  }
  PrintLine("{\"action\":\"terminate\",\"pid\":" + std::to_string(pid) + ",\"ok\":" + (ok ? "true" : "false") + "}");
  return ok;
}

bool WaitShown(const wchar_t* className, bool shown, DWORD timeoutMs) {
  const std::string action = shown ? "wait-shown" : "wait-hidden";
  PrintLine("{\"action\":\"" + action + "\",\"waiting\":true}");
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  for (;;) {
    const HWND window = ::FindWindowW(className, nullptr);
    const ULONGLONG now = ::GetTickCount64();
    if ((window != nullptr && ::IsWindowVisible(window)) == shown) {
      PrintLine("{\"action\":\"" + action + "\",\"tick\":" + std::to_string(now) + ",\"ok\":true}");
      return true;
    }
    if (now >= deadline) break;
    ::Sleep(2);
  }
  PrintLine("{\"action\":\"" + action + "\",\"tick\":null,\"ok\":false}");
  return false;
}

// The desktop joined, where the programs it runs go too.
std::wstring g_desktop;

std::string JsonText(const std::string& bytes) {
  std::string text = "\"";
  for (const unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      text += '\\';
      text += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      text += escaped;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text + "\"";
}

// What the pipe holds now. Not read to its end: under Wine, a program the run one started may hold
// its write end as long as it lives.
std::string ReadWaiting(HANDLE pipe) {
  std::string bytes;
  char buffer[4096];
  DWORD waiting = 0;
  while (::PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
    DWORD read = 0;
    if (!::ReadFile(pipe, buffer, std::min<DWORD>(waiting, sizeof buffer), &read, nullptr) || read == 0) break;
    bytes.append(buffer, read);
  }
  return bytes;
}

// A program run with its output to pipes of ours.
struct Running {
  bool ran = false;
  PROCESS_INFORMATION process{};
  HANDLE outRead = nullptr;
  HANDLE errRead = nullptr;
};

Running StartRun(const wchar_t* commandLine) {
  Running running;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE outWrite = nullptr, errWrite = nullptr;
  // Big enough for anything the program prints, so that it never waits for us to read.
  if (!::CreatePipe(&running.outRead, &outWrite, &inherit, 1 << 16) ||
      !::CreatePipe(&running.errRead, &errWrite, &inherit, 1 << 16)) {
    return running;
  }
  ::SetHandleInformation(running.outRead, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(running.errRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.lpDesktop = g_desktop.empty() ? nullptr : g_desktop.data();
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  std::wstring line = commandLine;
  running.ran = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                 &running.process);
  ::CloseHandle(outWrite);
  ::CloseHandle(errWrite);
  return running;
}

// Waits for its end (a minute at most from `deadline`'s start) and prints its exit code and output.
bool FinishRun(Running& running, ULONGLONG deadline) {
  DWORD code = 0;
  bool ended = false;
  if (running.ran) {
    const ULONGLONG now = ::GetTickCount64();
    ended = ::WaitForSingleObject(running.process.hProcess, now < deadline ? static_cast<DWORD>(deadline - now) : 0) ==
            WAIT_OBJECT_0;
    ::GetExitCodeProcess(running.process.hProcess, &code);
    ::CloseHandle(running.process.hThread);
    ::CloseHandle(running.process.hProcess);
  }
  const std::string out = ended ? ReadWaiting(running.outRead) : "";
  const std::string err = ended ? ReadWaiting(running.errRead) : "";
  if (running.outRead) ::CloseHandle(running.outRead);
  if (running.errRead) ::CloseHandle(running.errRead);
  PrintLine("{\"action\":\"run\",\"exit\":" + std::to_string(code) + ",\"out\":" + JsonText(out) +
            ",\"err\":" + JsonText(err) + ",\"ok\":" + (running.ran && ended ? "true" : "false") + "}");
  return running.ran && ended;
}

bool RunProgram(const wchar_t* commandLine) {
  auto running = StartRun(commandLine);
  return FinishRun(running, ::GetTickCount64() + 60000);
}

// Both started one right after the other, then both waited for: two commands at the same moment.
bool RunTogether(const wchar_t* first, const wchar_t* second) {
  auto one = StartRun(first);
  auto two = StartRun(second);
  const ULONGLONG deadline = ::GetTickCount64() + 90000;
  const bool oneOk = FinishRun(one, deadline);
  const bool twoOk = FinishRun(two, deadline);
  return oneOk && twoOk;
}

int Usage() {
  std::fputs(
      "usage: wfdrive [--desktop NAME] ACTION...\n"
      "  post HWND MSG WPARAM LPARAM | click X Y BUTTON | keys K,K,... | tray-delete HWND ID | broadcast NAME\n"
      "  | tray-add-cost N\n"
      "  | end-session PID | terminate PID | sleep MS\n"
      "  | wait-shown CLASS MS | wait-hidden CLASS MS | run COMMANDLINE | run-together COMMANDLINE COMMANDLINE\n",
      stderr);
  return kExitUsage;
}

// Checks the whole command line before anything runs: half a sequence is worse than none.
int Run(int argc, wchar_t** argv, bool act) {
  bool allOk = true;
  for (int i = 1; i < argc;) {
    const std::wstring_view action = argv[i];
    const auto have = [&](int count) { return i + count < argc; };
    if (action == L"post" && have(4)) {
      HWND window = WindowArg(argv[i + 1]);
      const auto message = Number(argv[i + 2]);
      const auto wParam = Number(argv[i + 3]);
      const auto lParam = Number(argv[i + 4]);
      if (!window || !message || !wParam || !lParam) return Usage();
      if (act)
        allOk &= Post(window, static_cast<UINT>(*message), static_cast<WPARAM>(*wParam), static_cast<LPARAM>(*lParam));
      i += 5;
    } else if (action == L"click" && have(3)) {
      const auto x = Number(argv[i + 1]);
      const auto y = Number(argv[i + 2]);
      const auto button = Number(argv[i + 3]);
      if (!x || !y || !button || (*button != 1 && *button != 3)) return Usage();
      if (act) allOk &= Click(static_cast<int>(*x), static_cast<int>(*y), static_cast<int>(*button));
      i += 4;
    } else if (action == L"keys" && have(1)) {
      if (!act) {
        // Only checks the names: nothing is pressed yet.
        for (std::wstring_view list = argv[i + 1];;) {
          const std::size_t comma = list.find(L',');
          if (!VirtualKey(list.substr(0, comma))) return Usage();
          if (comma == std::wstring_view::npos) break;
          list.remove_prefix(comma + 1);
        }
      } else {
        allOk &= Keys(argv[i + 1]);
      }
      i += 2;
    } else if (action == L"tray-delete" && have(2)) {
      HWND window = WindowArg(argv[i + 1]);
      const auto id = Number(argv[i + 2]);
      if (!window || !id) return Usage();
      if (act) allOk &= TrayDelete(window, static_cast<UINT>(*id));
      i += 3;
    } else if (action == L"tray-add-cost" && have(1)) {
      const auto count = Number(argv[i + 1]);
      if (!count || *count <= 0 || *count > 10000) return Usage();
      if (act) allOk &= TrayAddCost(static_cast<int>(*count));
      i += 2;
    } else if (action == L"sleep" && have(1)) {
      const auto ms = Number(argv[i + 1]);
      if (!ms || *ms < 0) return Usage();
      if (act) ::Sleep(static_cast<DWORD>(*ms));
      i += 2;
    } else if ((action == L"wait-shown" || action == L"wait-hidden") && have(2)) {
      const auto ms = Number(argv[i + 2]);
      if (!ms || *ms < 0) return Usage();
      if (act) allOk &= WaitShown(argv[i + 1], action == L"wait-shown", static_cast<DWORD>(*ms));
      i += 3;
    } else if (action == L"run" && have(1)) {
      if (act) allOk &= RunProgram(argv[i + 1]);
      i += 2;
    } else if (action == L"run-together" && have(2)) {
      if (act) allOk &= RunTogether(argv[i + 1], argv[i + 2]);
      i += 3;
    } else if (action == L"broadcast" && have(1)) {
      if (act) allOk &= Broadcast(argv[i + 1]);
      i += 2;
    } else if ((action == L"end-session" || action == L"terminate") && have(1)) {
      const auto pid = Number(argv[i + 1]);
      if (!pid) return Usage();
      if (act) allOk &= action == L"end-session" ? EndSession(static_cast<DWORD>(*pid)) : Terminate(static_cast<DWORD>(*pid));
      i += 2;
    } else {
      return Usage();
    }
  }
  return allOk ? kExitOk : kExitFailed;
}

bool JoinDesktop(const wchar_t* name) {
  const HDESK desktop = ::OpenDesktopW(name, 0, FALSE, GENERIC_ALL);
  if (!desktop || !::SetThreadDesktop(desktop)) {
    std::fprintf(stderr, "wfdrive: cannot join desktop %ls (error %lu)\n", name, ::GetLastError());
    return false;
  }
  g_desktop = name;
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Started from Linux, the tool would land on the default desktop; it joins the one under test.
  if (argc >= 3 && std::wstring_view(argv[1]) == L"--desktop") {
    if (!JoinDesktop(argv[2])) return kExitNoDesktop;
    argv[2] = argv[0];
    argc -= 2;
    argv += 2;
  }
  if (argc < 2) return Usage();
  const int checked = Run(argc, argv, false);
  if (checked == kExitUsage) return checked;
  return Run(argc, argv, true);
}
