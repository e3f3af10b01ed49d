// wffloor.exe: the least a tray tool that starts as Wrenfold starts can cost, for the benchmarks to
// measure Wrenfold against. Never shipped.
//
// It starts as Wrenfold does (the same manifest and icon, COM for its thread, one hidden top-level
// window, a main tray icon) and does one thing: a right click on another program's Minimize button
// hides that window behind a tray icon of its own (the program's icon, the window's title as tip),
// and a left click on that icon shows the window again; a double click on its main icon opens a
// plain window, made when first opened, as a settings window would be. One thread, no timers,
// nothing read or written but the trace.
//
// The click is recognised as Wrenfold's hooks library does: a low-level mouse hook asks the
// top-level window under the press for its hit-test code, within 100 ms; a right press on
// HTMINBUTTON is swallowed with its release, and the window is put away on the release.
//
// WRENFOLD_TRACE=path appends lines in the program's format ("PID TICK text") where the benchmark
// harness reads them: "process start", "tray add id=N ok tip=...", "started", "put away window=N",
// "brought back window=N", "tray delete id=N", "process end"; and start-up marks as the program
// writes them, "phase NAME us=N at=M" (microseconds since the process was made, and the steady
// clock's): winmain, com-ready, window-made, main-icon, started. WM_CLOSE to its window (class
// "WfFloorWindow", title "wffloor") ends it; the windows it holds are shown again first.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <iterator>
#include <map>
#include <string>

#include "resource_ids.h"

namespace {

constexpr wchar_t kClassName[] = L"WfFloorWindow";
constexpr wchar_t kTitle[] = L"wffloor";
constexpr wchar_t kOpenedClassName[] = L"WfFloorOpened";
constexpr UINT kMainIconId = 1;
constexpr UINT kFirstWindowIconId = 100;
constexpr UINT kTrayCallback = WM_APP + 1;
constexpr UINT kPutAway = WM_APP + 2;  // wParam: the window, posted by the hook on the release
constexpr UINT kHitTestTimeoutMs = 100;

HWND g_window = nullptr;
HHOOK g_hook = nullptr;
HICON g_appIcon = nullptr;
HWND g_opened = nullptr;  // the window a double click on the main icon opens
HWND g_pressed = nullptr;  // the window whose Minimize got the right press we swallowed
std::map<UINT, HWND> g_held;  // icon id -> window
std::FILE* g_trace = nullptr;
long long g_madeUs = 0;  // when the process was made, on the steady clock

void Trace(const std::string& text) {
  if (!g_trace) return;
  std::fprintf(g_trace, "%lu %llu %s\n", ::GetCurrentProcessId(), static_cast<unsigned long long>(::GetTickCount64()),
               text.c_str());
  std::fflush(g_trace);
}

long long SteadyUs() {
  LARGE_INTEGER counter, frequency;
  ::QueryPerformanceCounter(&counter);
  ::QueryPerformanceFrequency(&frequency);
  const long long ticks = counter.QuadPart, perSecond = frequency.QuadPart;
  return ticks / perSecond * 1000000 + ticks % perSecond * 1000000 / perSecond;
}

void SetPhaseOrigin() {
  FILETIME made{}, ended{}, kernel{}, user{}, now{};
  if (!::GetProcessTimes(::GetCurrentProcess(), &made, &ended, &kernel, &user)) return;
  ::GetSystemTimeAsFileTime(&now);
  const auto units = [](const FILETIME& t) {
    return (static_cast<long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  g_madeUs = SteadyUs() - (units(now) - units(made)) / 10;
}

void TracePhase(const char* name) {
  const long long now = SteadyUs();
  Trace(std::string("phase ") + name + " us=" + std::to_string(now - g_madeUs) + " at=" + std::to_string(now));
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), narrow.data(), size, nullptr,
                        nullptr);
  return narrow;
}

bool NotifyIcon(DWORD request, UINT id, HICON icon, const std::wstring& tip) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = g_window;
  data.uID = id;
  if (request != NIM_DELETE) {
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kTrayCallback;
    data.hIcon = icon;
    std::wcsncpy(data.szTip, tip.c_str(), std::size(data.szTip) - 1);
  }
  return ::Shell_NotifyIconW(request, &data) != FALSE;
}

std::wstring ExecutableOf(HWND window) {
  DWORD processId = 0;
  ::GetWindowThreadProcessId(window, &processId);
  const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (!process) return {};
  wchar_t path[MAX_PATH] = {};
  DWORD length = MAX_PATH;
  const bool found = ::QueryFullProcessImageNameW(process, 0, path, &length) != FALSE;
  ::CloseHandle(process);
  return found ? std::wstring(path, length) : std::wstring();
}

// The hide is asked for first; then the icon, which waits on the shell. Without an icon the
// window is shown again at once: it is never left hidden without a way back.
void PutAway(HWND window) {
  ::ShowWindowAsync(window, SW_HIDE);
  UINT id = kFirstWindowIconId;
  while (g_held.count(id)) ++id;
  wchar_t title[128] = {};
  ::GetWindowTextW(window, title, static_cast<int>(std::size(title)));
  wchar_t path[MAX_PATH] = {};
  const std::wstring exe = ExecutableOf(window);
  std::wcsncpy(path, exe.c_str(), MAX_PATH - 1);
  WORD index = 0;
  const HICON icon = ::ExtractAssociatedIconW(::GetModuleHandleW(nullptr), path, &index);
  const bool added = NotifyIcon(NIM_ADD, id, icon, title);
  if (icon) ::DestroyIcon(icon);  // the shell keeps its own copy
  Trace("tray add id=" + std::to_string(id) + (added ? " ok tip=" : " refused tip=") + Narrow(title));
  if (!added) {
    ::ShowWindowAsync(window, SW_SHOW);
    return;
  }
  g_held[id] = window;
  Trace("put away window=" + std::to_string(reinterpret_cast<UINT_PTR>(window)));
}

void BringBack(UINT id) {
  const auto found = g_held.find(id);
  if (found == g_held.end()) return;
  const HWND window = found->second;
  g_held.erase(found);
  ::ShowWindowAsync(window, SW_SHOW);
  ::SetForegroundWindow(window);
  NotifyIcon(NIM_DELETE, id, nullptr, {});
  Trace("tray delete id=" + std::to_string(id));
  Trace("brought back window=" + std::to_string(reinterpret_cast<UINT_PTR>(window)));
}

void OpenWindow() {
  if (!g_opened) {
    WNDCLASSEXW windowClass{sizeof windowClass};
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kOpenedClassName;
    ::RegisterClassExW(&windowClass);
    g_opened = ::CreateWindowExW(0, kOpenedClassName, kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 480,
                                 360, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!g_opened) return;
  }
  ::ShowWindow(g_opened, SW_SHOW);
  ::SetForegroundWindow(g_opened);
}

// A right press on another program's Minimize button, as the top-level window there answers the
// hit test; nullptr for anything else.
HWND MinimizeButtonAt(POINT point) {
  const HWND window = ::GetAncestor(::WindowFromPoint(point), GA_ROOT);
  if (!window) return nullptr;
  DWORD process = 0;
  if (!::GetWindowThreadProcessId(window, &process) || process == ::GetCurrentProcessId()) return nullptr;
  DWORD_PTR answer = HTNOWHERE;
  if (!::SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y), SMTO_ABORTIFHUNG | SMTO_NORMAL,
                             kHitTestTimeoutMs, &answer)) {
    return nullptr;
  }
  return static_cast<LRESULT>(answer) == HTMINBUTTON ? window : nullptr;
}

// Reported on the release, as a caption button acts; the icon waits on the shell, which must not
// happen inside the hook.
void Report(HWND window) { ::PostMessageW(g_window, kPutAway, reinterpret_cast<WPARAM>(window), 0); }

LRESULT CALLBACK MouseHook(int code, WPARAM message, LPARAM lParam) {
  // While the hit test waits for its answer this thread handles sent messages, the hook's own calls
  // among them: the release of a quick click can come in then. Such inner events pass untouched.
  static bool deciding = false;
  static bool releasedWhileDeciding = false;
  if (code == HC_ACTION) {
    const auto& info = *reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
    if (message == WM_RBUTTONDOWN && !deciding) {
      deciding = true;
      releasedWhileDeciding = false;
      const HWND window = MinimizeButtonAt(info.pt);
      deciding = false;
      g_pressed = nullptr;
      if (window && releasedWhileDeciding) {
        Report(window);  // its release has gone on already
      } else if (window) {
        g_pressed = window;
      }
      if (window) return 1;
    } else if (message == WM_RBUTTONUP && deciding) {
      releasedWhileDeciding = true;
    } else if (message == WM_RBUTTONUP && g_pressed) {
      Report(g_pressed);
      g_pressed = nullptr;
      return 1;
    }
  }
  return ::CallNextHookEx(nullptr, code, message, lParam);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kPutAway:
      PutAway(reinterpret_cast<HWND>(wParam));
      return 0;
    case kTrayCallback:
      if (wParam != kMainIconId && lParam == WM_LBUTTONUP) BringBack(static_cast<UINT>(wParam));
      if (wParam == kMainIconId && lParam == WM_LBUTTONDBLCLK) OpenWindow();
      return 0;
    case WM_CLOSE:
      ::DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      if (g_hook) ::UnhookWindowsHookEx(g_hook);
      g_hook = nullptr;
      while (!g_held.empty()) BringBack(g_held.begin()->first);
      NotifyIcon(NIM_DELETE, kMainIconId, nullptr, {});
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  char tracePath[MAX_PATH] = {};
  if (::GetEnvironmentVariableA("WRENFOLD_TRACE", tracePath, MAX_PATH)) g_trace = std::fopen(tracePath, "ab");
  SetPhaseOrigin();
  Trace("process start");
  TracePhase("winmain");
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  TracePhase("com-ready");

  const int size = ::GetSystemMetrics(SM_CXSMICON);
  g_appIcon = static_cast<HICON>(
      ::LoadImageW(instance, MAKEINTRESOURCEW(WF_IDI_APPLICATION), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
  WNDCLASSEXW windowClass{sizeof windowClass};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kClassName;
  if (!::RegisterClassExW(&windowClass)) return 1;
  g_window = ::CreateWindowExW(0, kClassName, kTitle, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  if (!g_window) return 1;
  TracePhase("window-made");

  const bool shown = NotifyIcon(NIM_ADD, kMainIconId, g_appIcon, kTitle);
  Trace(std::string("tray add id=1 ") + (shown ? "ok" : "refused") + " tip=" + Narrow(kTitle));
  TracePhase("main-icon");
  g_hook = ::SetWindowsHookExW(WH_MOUSE_LL, MouseHook, instance, 0);
  if (!g_hook) {
    Trace("hook not registered");
    ::DestroyWindow(g_window);
  } else {
    Trace("started");
    TracePhase("started");
  }

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  if (g_appIcon) ::DestroyIcon(g_appIcon);
  if (SUCCEEDED(com)) ::CoUninitialize();
  Trace("process end");
  if (g_trace) std::fclose(g_trace);
  return 0;
}
