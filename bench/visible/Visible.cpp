// wfvisible.exe: times a click on a notification icon until a window shows, as another program sees
// it: the click goes in through SendInput, and from then on the window's visibility is polled about
// every millisecond (IsWindowVisible, with the system timer at 1 ms). Never shipped.
//
//   wfvisible [--desktop NAME]
//
// Reads one request a line from stdin and answers each with one JSON line on stdout:
//
//   click HWND TIMEOUT_MS            a left click (press and release) where the pointer is; HWND
//                                    must be hidden before it. Answers when HWND is visible.
//   double-click CLASS PID TIMEOUT_MS
//                                    a double click where the pointer is; answers when a
//                                    top-level window of the class, of process PID, is visible.
//   clock                            the clocks now (see below), to line them up with others'.
//   quit                             ends.
//
// An answer to a click: "us", the microseconds from just before the input went in to the first
// poll that saw the window visible; "gap_us", from the poll before that one (the window became
// visible in between); "polls"; "max_gap_us", the longest gap between two polls; "click_qpc_us"
// and "seen_qpc_us", the high-resolution clock at both moments (under Wine it is the Linux
// monotonic raw clock); "tick", the tick count at the click. The pointer is placed by whoever asks
// ("x" and "y" say where it was): a move right before the click would be timed with it.
//
// Exit status: 0 after quit or the end of the input, 3 no such desktop.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitNoDesktop = 3;

long long g_frequency = 1;

long long NowUs() {
  LARGE_INTEGER counter;
  ::QueryPerformanceCounter(&counter);
  return static_cast<long long>(counter.QuadPart / g_frequency * 1000000 +
                                counter.QuadPart % g_frequency * 1000000 / g_frequency);
}

void Answer(const std::string& json) {
  std::fputs((json + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string Failure(const char* action, const std::string& why) {
  return std::string("{\"action\":\"") + action + "\",\"ok\":false,\"error\":\"" + why + "\"}";
}

// A visible top-level window of the class that belongs to the process, or nullptr.
HWND VisibleWindowOf(const wchar_t* className, DWORD pid) {
  for (HWND window = ::FindWindowExW(nullptr, nullptr, className, nullptr); window;
       window = ::FindWindowExW(nullptr, window, className, nullptr)) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == pid && ::IsWindowVisible(window)) return window;
  }
  return nullptr;
}

// Presses and releases the left button `clicks` times where the pointer is, all in one call, and
// then polls `shown` until it answers true or the time is up.
template <typename Shown>
std::string ClickUntilShown(const char* action, int clicks, DWORD timeoutMs, Shown shown) {
  POINT where{};
  ::GetCursorPos(&where);
  INPUT input[4]{};
  for (int i = 0; i < 2 * clicks; ++i) {
    input[i].type = INPUT_MOUSE;
    input[i].mi.dwFlags = i % 2 == 0 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  }
  const ULONGLONG tick = ::GetTickCount64();
  const long long click = NowUs();
  if (::SendInput(static_cast<UINT>(2 * clicks), input, sizeof(INPUT)) != static_cast<UINT>(2 * clicks)) {
    return Failure(action, "SendInput refused the input");
  }
  long long last = click;
  long long maxGap = 0;
  long long polls = 0;
  for (;;) {
    const bool visible = shown();
    const long long now = NowUs();
    ++polls;
    if (visible) {
      return std::string("{\"action\":\"") + action + "\",\"ok\":true,\"us\":" + std::to_string(now - click) +
             ",\"gap_us\":" + std::to_string(now - last) + ",\"polls\":" + std::to_string(polls) +
             ",\"max_gap_us\":" + std::to_string(std::max(maxGap, now - last)) +
             ",\"click_qpc_us\":" + std::to_string(click) + ",\"seen_qpc_us\":" + std::to_string(now) +
             ",\"tick\":" + std::to_string(tick) + ",\"x\":" + std::to_string(where.x) +
             ",\"y\":" + std::to_string(where.y) + "}";
    }
    maxGap = std::max(maxGap, now - last);
    last = now;
    if (now - click > static_cast<long long>(timeoutMs) * 1000) return Failure(action, "not shown in time");
    ::Sleep(1);
  }
}

std::string Click(HWND target, DWORD timeoutMs) {
  if (!::IsWindow(target)) return Failure("click", "no such window");
  if (::IsWindowVisible(target)) return Failure("click", "the window shows already");
  return ClickUntilShown("click", 1, timeoutMs, [target] { return ::IsWindowVisible(target) != FALSE; });
}

std::string DoubleClick(const wchar_t* className, DWORD pid, DWORD timeoutMs) {
  if (VisibleWindowOf(className, pid)) return Failure("double-click", "the window shows already");
  return ClickUntilShown("double-click", 2, timeoutMs,
                         [className, pid] { return VisibleWindowOf(className, pid) != nullptr; });
}

std::string Clock() {
  return "{\"action\":\"clock\",\"ok\":true,\"qpc_us\":" + std::to_string(NowUs()) +
         ",\"tick\":" + std::to_string(::GetTickCount64()) + ",\"frequency\":" + std::to_string(g_frequency) + "}";
}

bool JoinDesktop(const wchar_t* name) {
  const HDESK desktop = ::OpenDesktopW(name, 0, FALSE, GENERIC_ALL);
  if (!desktop || !::SetThreadDesktop(desktop)) {
    std::fprintf(stderr, "wfvisible: cannot join desktop %ls (error %lu)\n", name, ::GetLastError());
    return false;
  }
  return true;
}

// One request: its words split at blanks.
std::string Handle(char* line) {
  char* words[4] = {};
  int count = 0;
  for (char* word = std::strtok(line, " \t\r\n"); word && count < 4; word = std::strtok(nullptr, " \t\r\n")) {
    words[count++] = word;
  }
  if (count == 0) return {};
  const std::string verb = words[0];
  const auto number = [&](int i) { return std::strtoull(words[i], nullptr, 0); };
  if (verb == "click" && count == 3) {
    return Click(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(number(1))), static_cast<DWORD>(number(2)));
  }
  if (verb == "double-click" && count == 4) {
    wchar_t className[256] = {};
    ::MultiByteToWideChar(CP_UTF8, 0, words[1], -1, className, 255);
    return DoubleClick(className, static_cast<DWORD>(number(2)), static_cast<DWORD>(number(3)));
  }
  if (verb == "clock" && count == 1) return Clock();
  return Failure("?", "unknown request");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wcscmp(argv[1], L"--desktop") == 0 && !JoinDesktop(argv[2])) return kExitNoDesktop;
  LARGE_INTEGER frequency;
  ::QueryPerformanceFrequency(&frequency);
  g_frequency = frequency.QuadPart;
  // Sleep(1) sleeps a millisecond, not a scheduler tick (Windows); Wine sleeps as asked anyway.
  ::timeBeginPeriod(1);
  Answer("{\"ready\":true}");
  char line[512];
  while (std::fgets(line, sizeof line, stdin)) {
    if (std::strncmp(line, "quit", 4) == 0) break;
    const std::string answer = Handle(line);
    if (!answer.empty()) Answer(answer);
  }
  ::timeEndPeriod(1);
  return kExitOk;
}
