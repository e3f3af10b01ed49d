// wftestwindow.exe X Y [options]: plain top-level windows of another process, at X,Y, for the
// Windows and end-to-end tests.
//   --count N        N windows stacked at the same place, titled "Wrenfold test window 1".."N"
//                    (one window titled "Wrenfold test window" without it)
//   --title NAME     NAME instead of "Wrenfold test window" (no spaces)
//   --reshow MS      a window that is hidden shows itself again MS milliseconds later, as
//                    programs bringing up a pop-up do
//   --owned          a window "Wrenfold test owner" at X,Y that owns "Wrenfold test window", a
//                    top-level window a little lower right (--count is ignored)
//   --busy MS        how long the thread sleeps, without pumping, when it goes busy (3000 unless
//                    given)
//   --log FILE       appends a line per event to FILE (no spaces in the path): "hittest at=T
//                    answer=N" for the hit test that sets off a busy spell, "busy from=T to=T" for
//                    each spell (T in GetTickCount64), and "lbuttondown window=HWND time=T
//                    latency=MS" for each left press in a client area, T being the press's time
//                    stamp (GetMessageTime, the low 32 bits of the same clock) and MS how long the
//                    press took from that stamp to the window; "hidden window=HWND at=T us=U" and
//                    "shown window=HWND at=T us=U" as a window is told it hides or shows (U the
//                    high-resolution clock in microseconds: the tick count may lag by a scheduler
//                    tick, under Wine by up to the wineserver's tick), and "hotkey
//                    registered=0|1" and "hotkey pressed" for --hotkey
//   --hotkey M:V     holds the key combination (RegisterHotKey's modifiers M and virtual key V,
//                    in decimal) for its thread before any window shows, as another program may
//
// Messages another process may post to a window:
//   WM_APP      the thread stops pumping for good (a hung window) and the program ends on its own
//               after a minute, in case nobody ends it
//   WM_APP + 2  the thread goes busy now
//   WM_APP + 4  another window opens, a little lower right of the last, titled NAME N for the next
//               number N
//   WM_APP + 5  the window logs its placement as the system keeps it for its own process (Wine tells
//               other processes only the window's rectangle): "placement window=HWND show=N
//               flags=F normal=L,T,R,B", the normal place in workspace coordinates
//   WM_APP + 3  the thread goes busy right after it has next answered a caption-button hit test
//               that another thread asked (the hooks library asks on a press): the click is
//               reported, and whatever the reporter then asks of the window waits for the spell.
//               With WPARAM MS, the thread first stops reading input for MS milliseconds: Wine
//               hands a window's mouse input to the window's own thread, which feeds it to the
//               low-level hooks, so a press and its release must be read together, before the
//               spell, or the release (on which the click is reported) would wait for the spell
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr UINT_PTR kReshowTimer = 1;
constexpr UINT kHang = WM_APP;
constexpr UINT kBusyNow = WM_APP + 2;
constexpr UINT kBusyAfterHitTest = WM_APP + 3;
constexpr UINT kOpenAnother = WM_APP + 4;
constexpr UINT kLogPlacement = WM_APP + 5;

long reshowAfter = 0;
long busyFor = 3000;
std::string logPath;
bool busyArmed = false;
int windowsOpen = 0;
std::wstring baseTitle = L"Wrenfold test window";
int windowsMade = 0;

void Log(const std::string& line) noexcept {
  if (logPath.empty()) return;
  // Opened per line, so that every line is on disk even when the process is killed.
  if (std::FILE* file = std::fopen(logPath.c_str(), "ab")) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
  }
}

void GoBusy() noexcept {
  const ULONGLONG from = ::GetTickCount64();
  ::Sleep(static_cast<DWORD>(busyFor));
  Log("busy from=" + std::to_string(from) + " to=" + std::to_string(::GetTickCount64()));
}

bool IsCaptionButton(LRESULT hit) { return hit == HTMINBUTTON || hit == HTMAXBUTTON || hit == HTCLOSE; }

HWND MakeWindow(HINSTANCE instance, const wchar_t* className, const std::wstring& title, long x, long y,
                HWND owner) {
  const HWND window = ::CreateWindowExW(0, className, title.c_str(), WS_OVERLAPPEDWINDOW, static_cast<int>(x),
                                        static_cast<int>(y), 360, 240, owner, nullptr, instance, nullptr);
  if (window == nullptr) return nullptr;
  ++windowsOpen;
  ++windowsMade;
  ::ShowWindow(window, SW_SHOWNORMAL);
  return window;
}

constexpr wchar_t kClassName[] = L"WrenfoldTestWindow";

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  switch (message) {
    case WM_NCHITTEST: {
      const LRESULT hit = ::DefWindowProcW(window, message, wParam, lParam);
      // Our own thread's hit tests (pointer moves) are not the reporter's question.
      if (busyArmed && ::InSendMessage() && IsCaptionButton(hit)) {
        busyArmed = false;
        Log("hittest at=" + std::to_string(::GetTickCount64()) + " answer=" + std::to_string(hit));
        ::PostMessageW(window, kBusyNow, 0, 0);
      }
      return hit;
    }
    case WM_LBUTTONDOWN: {
      const DWORD now = ::GetTickCount();
      const DWORD stamped = static_cast<DWORD>(::GetMessageTime());
      char line[128];
      std::snprintf(line, sizeof line, "lbuttondown window=%llu time=%lu latency=%lu",
                    static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)),
                    static_cast<unsigned long>(stamped), static_cast<unsigned long>(now - stamped));
      Log(line);
      break;
    }
    case kBusyNow:
      GoBusy();
      return 0;
    case kOpenAnother: {
      RECT place{};
      ::GetWindowRect(window, &place);
      MakeWindow(::GetModuleHandleW(nullptr), kClassName, baseTitle + L" " + std::to_wstring(windowsMade + 1),
                 place.left + 30, place.top + 30, nullptr);
      return 0;
    }
    case kLogPlacement: {
      WINDOWPLACEMENT placement{};
      placement.length = sizeof placement;
      ::GetWindowPlacement(window, &placement);
      const RECT& normal = placement.rcNormalPosition;
      char line[160];
      std::snprintf(line, sizeof line, "placement window=%llu show=%u flags=%u normal=%ld,%ld,%ld,%ld",
                    static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)), placement.showCmd,
                    placement.flags, normal.left, normal.top, normal.right, normal.bottom);
      Log(line);
      return 0;
    }
    case kBusyAfterHitTest:
      if (wParam > 0) ::Sleep(static_cast<DWORD>(wParam));
      busyArmed = true;
      return 0;
    case WM_SHOWWINDOW: {
      // When the window went or came, by its own clock: what the user sees, for the timings.
      LARGE_INTEGER counter, frequency;
      ::QueryPerformanceCounter(&counter);
      ::QueryPerformanceFrequency(&frequency);
      const long long us = counter.QuadPart / frequency.QuadPart * 1000000 +
                           counter.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart;
      char line[128];
      std::snprintf(line, sizeof line, "%s window=%llu at=%llu us=%lld", wParam ? "shown" : "hidden",
                    static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)),
                    static_cast<unsigned long long>(::GetTickCount64()), us);
      Log(line);
      if (!wParam && reshowAfter > 0) ::SetTimer(window, kReshowTimer, static_cast<UINT>(reshowAfter), nullptr);
      break;
    }
    case WM_TIMER:
      if (wParam == kReshowTimer) {
        ::KillTimer(window, kReshowTimer);
        ::ShowWindow(window, SW_SHOWNA);
        return 0;
      }
      break;
    case WM_DESTROY:
      if (--windowsOpen == 0) ::PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}


}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  char* rest = commandLine;
  const long x = std::strtol(rest, &rest, 10);
  const long y = std::strtol(rest, &rest, 10);
  long count = 0;
  bool owned = false;
  const char* hotkey = nullptr;
  for (char* option = std::strtok(rest, " "); option; option = std::strtok(nullptr, " ")) {
    if (std::strcmp(option, "--owned") == 0) {
      owned = true;
      continue;
    }
    char* value = std::strtok(nullptr, " ");
    if (!value) break;
    if (std::strcmp(option, "--count") == 0) count = std::strtol(value, nullptr, 10);
    if (std::strcmp(option, "--reshow") == 0) reshowAfter = std::strtol(value, nullptr, 10);
    if (std::strcmp(option, "--busy") == 0) busyFor = std::strtol(value, nullptr, 10);
    if (std::strcmp(option, "--log") == 0) logPath = value;
    if (std::strcmp(option, "--title") == 0) baseTitle = std::wstring(value, value + std::strlen(value));
    if (std::strcmp(option, "--hotkey") == 0) hotkey = value;
  }
  if (hotkey) {
    char* rest = nullptr;
    const auto modifiers = static_cast<UINT>(std::strtoul(hotkey, &rest, 10));
    const auto key = static_cast<UINT>(std::strtoul(rest && *rest == ':' ? rest + 1 : "0", nullptr, 10));
    Log(std::string("hotkey registered=") + (::RegisterHotKey(nullptr, 1, modifiers, key) ? "1" : "0"));
  }

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kClassName;
  ::RegisterClassW(&windowClass);
  if (owned) {
    const HWND owner = MakeWindow(instance, windowClass.lpszClassName, L"Wrenfold test owner", x, y, nullptr);
    if (!owner || !MakeWindow(instance, windowClass.lpszClassName, L"Wrenfold test window", x + 60, y + 80, owner))
      return 1;
  } else {
    for (long i = 1; i <= (count > 0 ? count : 1); ++i) {
      const std::wstring title = count > 0 ? baseTitle + L" " + std::to_wstring(i) : baseTitle;
      if (!MakeWindow(instance, windowClass.lpszClassName, title, x, y, nullptr)) return 1;
    }
  }

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == kHang) {
      ::Sleep(60000);
      return 2;
    }
    if (message.message == WM_HOTKEY) Log("hotkey pressed");
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return 0;
}
