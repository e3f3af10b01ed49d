// wfprobe: reads window state for the end-to-end tests. Windows inside Wine's virtual desktop are
// not X windows, so the tests ask this program, run in the same desktop, what the window manager
// of Windows sees. Every answer is one JSON object per line on stdout, in UTF-8.
//
// Every command may be preceded by --desktop NAME: the Wine virtual desktop to look into.
//
//   wfprobe windows [--all]
//   wfprobe find --class C [--title T] [--title-contains T] [--pid P] [--timeout S]
//   wfprobe hittest HWND CODE
//   wfprobe tray-icons
//   wfprobe tools HWND      (the tools of a tooltip control, with their texts and rectangles)
//   wfprobe items HWND      (the items of a list view, header or tab control, with their rectangles)
//   wfprobe icon-pixels SIDE BACKGROUND FILE|application...   (icons as a list shows them, as RGB)
//   wfprobe keys KEY...
//   wfprobe type TEXT       (characters as typed, to whatever has the keyboard)
//   wfprobe cursor [X Y [--timeout S]]
//   wfprobe foreground
//   wfprobe post|send HWND MSG WPARAM LPARAM
//   wfprobe move HWND X Y   (moves a window as its program may, without showing or activating it)
//   wfprobe monitors        (each display monitor: its rectangle and its work area)
//   wfprobe wait-gone HWND [--timeout S]
//   wfprobe wait-visible HWND 0|1 [--timeout S]
//   wfprobe drive-type PATH
//   wfprobe define-drive LETTER TYPE UNIX_FOLDER
//
// Exit status: 0 done, 1 not found or timed out, 2 bad command line, 3 no such desktop.
#include <windows.h>
#include <commctrl.h>
#include <winioctl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitNotFound = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNoDesktop = 3;
constexpr double kDefaultTimeoutSeconds = 10.0;
constexpr DWORD kPollMilliseconds = 50;

// --- JSON output ------------------------------------------------------------------------------

std::string Utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr, nullptr);
  return out;
}

std::string Quoted(std::wstring_view text) {
  std::string out = "\"";
  for (const char c : Utf8(text)) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// Builds one object, keys in the order added.
class JsonObject {
 public:
  JsonObject& Raw(std::string_view key, std::string_view json) {
    body_ += body_.empty() ? "{\"" : ",\"";
    body_.append(key).append("\":").append(json);
    return *this;
  }
  JsonObject& Int(std::string_view key, long long value) { return Raw(key, std::to_string(value)); }
  JsonObject& Bool(std::string_view key, bool value) { return Raw(key, value ? "true" : "false"); }
  JsonObject& Text(std::string_view key, std::wstring_view value) { return Raw(key, Quoted(value)); }
  void Print() const {
    const std::string line = (body_.empty() ? "{" : body_) + "}\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  }

 private:
  std::string body_;
};

// --- windows ----------------------------------------------------------------------------------

long long HandleNumber(HWND window) { return static_cast<long long>(reinterpret_cast<std::uintptr_t>(window)); }

std::wstring ProcessImage(DWORD pid) {
  const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return {};
  std::wstring path(32768, L'\0');
  DWORD size = static_cast<DWORD>(path.size());
  if (!::QueryFullProcessImageNameW(process, 0, path.data(), &size)) size = 0;
  ::CloseHandle(process);
  path.resize(size);
  return path;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[257] = {};
  const int length = ::GetClassNameW(window, name, 257);
  return std::wstring(name, length > 0 ? static_cast<std::size_t>(length) : 0);
}

std::wstring TitleOf(HWND window) {
  // GetWindowText(Length) would send a message and could hang on a stuck window; this only reads
  // what the window manager keeps. A full buffer may mean a longer title: grow and ask again.
  for (std::size_t capacity = 256;; capacity *= 4) {
    std::wstring title(capacity, L'\0');
    const int length = ::InternalGetWindowText(window, title.data(), static_cast<int>(capacity));
    if (length <= 0) return {};
    if (static_cast<std::size_t>(length) + 1 < capacity || capacity >= 65536) {
      title.resize(static_cast<std::size_t>(length));
      return title;
    }
  }
}

std::string RectJson(const RECT& rect) {
  char text[96];
  std::snprintf(text, sizeof text, "[%ld,%ld,%ld,%ld]", rect.left, rect.top, rect.right, rect.bottom);
  return text;
}

// The client area in screen coordinates: what lies above its top is the caption (and menu bar).
RECT ClientRectOnScreen(HWND window) {
  RECT rect{};
  ::GetClientRect(window, &rect);
  ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

JsonObject Describe(HWND window) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  RECT rect{};
  ::GetWindowRect(window, &rect);
  JsonObject object;
  object.Int("hwnd", HandleNumber(window))
      .Int("pid", pid)
      .Text("exe", ProcessImage(pid))
      .Text("class", ClassOf(window))
      .Text("title", TitleOf(window))
      .Bool("visible", ::IsWindowVisible(window))
      .Bool("enabled", ::IsWindowEnabled(window))
      .Bool("iconic", ::IsIconic(window))
      .Bool("maximized", ::IsZoomed(window))
      .Raw("rect", RectJson(rect))
      .Raw("client", RectJson(ClientRectOnScreen(window)))
      .Int("owner", HandleNumber(::GetWindow(window, GW_OWNER)))
      .Int("style", static_cast<std::uint32_t>(::GetWindowLongPtrW(window, GWL_STYLE)))
      .Int("exstyle", static_cast<std::uint32_t>(::GetWindowLongPtrW(window, GWL_EXSTYLE)));
  return object;
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  ::EnumWindows(
      [](HWND window, LPARAM found) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// --- command line -----------------------------------------------------------------------------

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

// Options after the positional arguments: --name value, or a lone --flag.
class Options {
 public:
  Options(int argc, wchar_t** argv, int first) {
    for (int i = first; i < argc; ++i) {
      const std::wstring_view arg = argv[i];
      if (arg.substr(0, 2) != L"--") {
        bad_ = true;
      } else if (arg == L"--all") {
        values_.emplace_back(arg, L"");
      } else if (i + 1 < argc) {
        values_.emplace_back(arg, argv[++i]);
      } else {
        bad_ = true;
      }
    }
  }
  [[nodiscard]] bool Bad() const { return bad_; }
  [[nodiscard]] const wchar_t* Get(std::wstring_view name) const {
    for (const auto& [key, value] : values_)
      if (key == name) return value.c_str();
    return nullptr;
  }
  [[nodiscard]] bool Has(std::wstring_view name) const { return Get(name) != nullptr; }
  [[nodiscard]] DWORD TimeoutMilliseconds() const {
    const wchar_t* text = Get(L"--timeout");
    const double seconds = text ? std::wcstod(text, nullptr) : kDefaultTimeoutSeconds;
    return seconds <= 0 ? 0 : static_cast<DWORD>(seconds * 1000);
  }

 private:
  std::vector<std::pair<std::wstring, std::wstring>> values_;
  bool bad_ = false;
};

// Polls until done() holds or the time is up; looks at least once.
template <typename Done>
bool PollUntil(DWORD timeoutMs, Done done) {
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  for (;;) {
    if (done()) return true;
    if (::GetTickCount64() >= deadline) return false;
    ::Sleep(kPollMilliseconds);
  }
}

// --- commands ---------------------------------------------------------------------------------

int ListWindows(const Options& options) {
  const bool all = options.Has(L"--all");
  for (HWND window : TopLevelWindows())
    if (all || ::IsWindowVisible(window)) Describe(window).Print();
  return kExitOk;
}

// The direct children of a window, in z-order, as one snapshot: EnumChildWindows takes its list
// before it calls back, where a walk with GetWindow(GW_HWNDNEXT) skips a child that the program
// moves in the z-order meanwhile (a page brought to the top as its tab is chosen).
std::vector<HWND> ChildWindows(HWND parent) {
  struct Found {
    HWND parent;
    std::vector<HWND> children;
  } found{parent, {}};
  ::EnumChildWindows(
      parent,
      [](HWND window, LPARAM context) -> BOOL {
        auto* found = reinterpret_cast<Found*>(context);
        if (::GetAncestor(window, GA_PARENT) == found->parent) found->children.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.children;
}

// The child windows of a window (a message box's text and buttons, say), in z-order.
int ListChildren(HWND parent) {
  for (HWND child : ChildWindows(parent)) {
    // GetWindowText gives only the caption of another process's window, not what an edit control
    // holds; WM_GETTEXT asks the control itself.
    wchar_t text[4096] = {};
    DWORD_PTR length = 0;
    if (!::SendMessageTimeoutW(child, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                               1000, &length))
      ::GetWindowTextW(child, text, static_cast<int>(std::size(text)));
    RECT rect{};
    ::GetWindowRect(child, &rect);
    JsonObject()
        .Int("hwnd", HandleNumber(child))
        .Text("class", ClassOf(child))
        .Text("text", text)
        .Int("id", ::GetDlgCtrlID(child))
        .Bool("visible", ::IsWindowVisible(child) != FALSE)
        .Bool("enabled", ::IsWindowEnabled(child) != FALSE)
        .Raw("rect", RectJson(rect))
        .Print();
  }
  return kExitOk;
}

int FindWindowCommand(const Options& options) {
  const wchar_t* className = options.Get(L"--class");
  if (!className) return kExitUsage;
  const wchar_t* title = options.Get(L"--title");
  const wchar_t* titlePart = options.Get(L"--title-contains");
  const auto pid = options.Has(L"--pid") ? Number(options.Get(L"--pid")) : std::nullopt;
  if (options.Has(L"--pid") && !pid) return kExitUsage;

  HWND found = nullptr;
  const bool ok = PollUntil(options.TimeoutMilliseconds(), [&] {
    for (HWND window : TopLevelWindows()) {
      // Class names are compared without regard to case, as Windows does.
      if (::CompareStringOrdinal(ClassOf(window).c_str(), -1, className, -1, TRUE) != CSTR_EQUAL) continue;
      if (title && TitleOf(window) != title) continue;
      if (titlePart && TitleOf(window).find(titlePart) == std::wstring::npos) continue;
      DWORD owner = 0;
      ::GetWindowThreadProcessId(window, &owner);
      if (pid && owner != static_cast<DWORD>(*pid)) continue;
      found = window;
      return true;
    }
    return false;
  });
  if (!ok) return kExitNotFound;
  Describe(found).Print();
  return kExitOk;
}

LRESULT HitTest(HWND window, int x, int y) {
  DWORD_PTR answer = HTNOWHERE;
  if (!::SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 1000, &answer))
    return HTNOWHERE;
  return static_cast<LRESULT>(answer);
}

// The middle of the area around a point that answers the code: the tests click there, away from
// the edges where a pixel of difference between Wine's drawing and its hit test would matter.
int HitTestCommand(HWND window, LRESULT code) {
  RECT rect{};
  if (!::GetWindowRect(window, &rect)) return kExitNotFound;
  // Caption buttons and the caption itself sit above the client area, whatever their size.
  const int bandBottom = std::min<int>(rect.bottom, ClientRectOnScreen(window).top);
  for (int y = rect.top + 1; y < bandBottom; y += 2) {
    for (int x = rect.right - 2; x > rect.left; x -= 2) {
      if (HitTest(window, x, y) != code) continue;
      int left = x, right = x, top = y, bottom = y;
      while (left > rect.left && HitTest(window, left - 1, y) == code) --left;
      while (right + 1 < rect.right && HitTest(window, right + 1, y) == code) ++right;
      const int midX = (left + right) / 2;
      while (top > rect.top && HitTest(window, midX, top - 1) == code) --top;
      while (bottom + 1 < rect.bottom && HitTest(window, midX, bottom + 1) == code) ++bottom;
      JsonObject().Int("x", midX).Int("y", (top + bottom) / 2).Print();
      return kExitOk;
    }
  }
  return kExitNotFound;
}

std::optional<UINT> MessageArg(const wchar_t* text) {
  static constexpr std::pair<std::wstring_view, UINT> kNames[] = {
      {L"WM_CLOSE", WM_CLOSE},
      {L"WM_QUERYENDSESSION", WM_QUERYENDSESSION},
      {L"WM_ENDSESSION", WM_ENDSESSION},
      {L"WM_SYSCOMMAND", WM_SYSCOMMAND},
  };
  for (const auto& [name, message] : kNames)
    if (name == text) return message;
  if (const auto value = Number(text)) return static_cast<UINT>(*value);
  return std::nullopt;
}

int MessageCommand(bool send, wchar_t** args) {
  HWND window = WindowArg(args[0]);
  const auto message = MessageArg(args[1]);
  const auto wParam = Number(args[2]);
  const auto lParam = Number(args[3]);
  if (!window || !message || !wParam || !lParam) return kExitUsage;
  if (!send) {
    const BOOL posted = ::PostMessageW(window, *message, static_cast<WPARAM>(*wParam), static_cast<LPARAM>(*lParam));
    JsonObject().Int("result", posted).Print();
    return posted ? kExitOk : kExitNotFound;
  }
  DWORD_PTR result = 0;
  if (!::SendMessageTimeoutW(window, *message, static_cast<WPARAM>(*wParam), static_cast<LPARAM>(*lParam),
                             SMTO_ABORTIFHUNG, 5000, &result)) {
    JsonObject().Raw("result", "null").Int("error", ::GetLastError()).Print();
    return kExitNotFound;
  }
  JsonObject().Int("result", static_cast<long long>(result)).Print();
  return kExitOk;
}

int MoveCommand(wchar_t** args) {
  HWND window = WindowArg(args[0]);
  const auto x = Number(args[1]);
  const auto y = Number(args[2]);
  if (!window || !x || !y) return kExitUsage;
  const BOOL moved = ::SetWindowPos(window, nullptr, static_cast<int>(*x), static_cast<int>(*y), 0, 0,
                                    SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
  JsonObject().Int("result", moved).Print();
  return moved ? kExitOk : kExitNotFound;
}

int MonitorsCommand() {
  ::EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM) -> BOOL {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (::GetMonitorInfoW(monitor, &info)) {
          JsonObject()
              .Raw("rect", RectJson(info.rcMonitor))
              .Raw("work", RectJson(info.rcWork))
              .Bool("primary", (info.dwFlags & MONITORINFOF_PRIMARY) != 0)
              .Print();
        }
        return TRUE;
      },
      0);
  return kExitOk;
}

int DriveTypeCommand(const wchar_t* path) {
  std::string ansi(static_cast<std::size_t>(::WideCharToMultiByte(CP_ACP, 0, path, -1, nullptr, 0, nullptr, nullptr)),
                   '\0');
  ::WideCharToMultiByte(CP_ACP, 0, path, -1, ansi.data(), static_cast<int>(ansi.size()), nullptr, nullptr);
  JsonObject().Text("path", path).Int("type", ::GetDriveTypeA(ansi.c_str())).Print();
  return kExitOk;
}

bool JoinDesktop(const wchar_t* name) {
  const HDESK desktop = ::OpenDesktopW(name, 0, FALSE, GENERIC_ALL);
  if (!desktop || !::SetThreadDesktop(desktop)) {
    std::fprintf(stderr, "wfprobe: cannot join desktop %ls (error %lu)\n", name, ::GetLastError());
    return false;
  }
  return true;
}

// Wine's mount manager reads the drive types once, when the prefix starts; a drive added later
// only gets its type through the request Wine's own configuration tool sends. Wine-only: on
// Windows the request fails and the command says so.
struct WineUnixDrive {
  ULONG size;
  ULONG type;
  ULONG fsType;
  DWORD serial;
  ULONGLONG unixDevice;
  WCHAR letter;
  USHORT mountPointOffset;
  USHORT deviceOffset;
  USHORT labelOffset;
};
constexpr DWORD kDefineUnixDrive = CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

int DefineDriveCommand(const wchar_t* letter, const wchar_t* typeText, const wchar_t* unixFolder) {
  const auto type = Number(typeText);
  if (std::wcslen(letter) != 1 || !type) return kExitUsage;
  const std::string folder = Utf8(unixFolder);
  std::string request(sizeof(WineUnixDrive) + folder.size() + 1, '\0');
  WineUnixDrive drive{};
  drive.size = static_cast<ULONG>(request.size());
  drive.type = static_cast<ULONG>(*type);
  drive.letter = letter[0];
  drive.mountPointOffset = static_cast<USHORT>(sizeof(WineUnixDrive));
  std::copy_n(reinterpret_cast<const char*>(&drive), sizeof drive, request.data());
  std::copy(folder.begin(), folder.end(), request.data() + sizeof drive);

  const HANDLE manager = ::CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD error = ERROR_SUCCESS;
  if (manager == INVALID_HANDLE_VALUE) {
    error = ::GetLastError();
  } else {
    DWORD returned = 0;
    if (!::DeviceIoControl(manager, kDefineUnixDrive, request.data(), static_cast<DWORD>(request.size()), nullptr, 0,
                           &returned, nullptr))
      error = ::GetLastError();
    ::CloseHandle(manager);
  }
  JsonObject().Text("letter", letter).Int("type", *type).Int("error", error).Print();
  return error == ERROR_SUCCESS ? kExitOk : kExitNotFound;
}

// --- the notification area ------------------------------------------------------------------

// Memory in another process, for messages whose pointers the system does not carry across.
class RemoteBuffer {
 public:
  RemoteBuffer(HANDLE process, std::size_t size)
      : process_(process),
        address_(::VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {}
  ~RemoteBuffer() {
    if (address_) ::VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
  }
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;
  [[nodiscard]] char* Address() const { return static_cast<char*>(address_); }
  [[nodiscard]] bool Write(std::size_t offset, const void* data, std::size_t size) const {
    return ::WriteProcessMemory(process_, Address() + offset, data, size, nullptr) != FALSE;
  }
  [[nodiscard]] bool Read(std::size_t offset, void* data, std::size_t size) const {
    return ::ReadProcessMemory(process_, Address() + offset, data, size, nullptr) != FALSE;
  }

 private:
  HANDLE process_;
  void* address_;
};

class ProcessHandle {
 public:
  explicit ProcessHandle(DWORD pid)
      : handle_(::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION,
                              FALSE, pid)) {}
  ~ProcessHandle() {
    if (handle_) ::CloseHandle(handle_);
  }
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;
  [[nodiscard]] HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

// One tool of a tooltip control: the window it belongs to, its id, its text (empty when given by
// callback) and its rectangle on the screen.
struct Tool {
  HWND window;
  UINT_PTR id;
  std::wstring text;
  RECT rect;
};

// The tools of another program's tooltip control. Such a control answers only into memory of its
// own process: the questions go there and the answers are read back.
std::optional<std::vector<Tool>> ToolsOf(HWND tooltip) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(tooltip, &pid);
  const ProcessHandle owner(pid);
  if (!owner.Get()) {
    std::fprintf(stderr, "wfprobe: cannot open the process of the tooltip (error %lu)\n", ::GetLastError());
    return std::nullopt;
  }
  constexpr std::size_t kTextChars = 1024;  // far more than a tip may hold
  const RemoteBuffer remote(owner.Get(), sizeof(TTTOOLINFOW) + kTextChars * sizeof(wchar_t));
  if (!remote.Address()) return std::nullopt;
  wchar_t* const remoteText = reinterpret_cast<wchar_t*>(remote.Address() + sizeof(TTTOOLINFOW));

  std::vector<Tool> tools;
  DWORD_PTR count = 0;
  if (!::SendMessageTimeoutW(tooltip, TTM_GETTOOLCOUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &count)) return tools;
  for (DWORD_PTR index = 0; index < count; ++index) {
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    info.lpszText = remoteText;
    const std::wstring blank(kTextChars, L'\0');
    if (!remote.Write(0, &info, sizeof info) ||
        !remote.Write(sizeof info, blank.data(), blank.size() * sizeof(wchar_t)))
      return std::nullopt;
    DWORD_PTR found = 0;
    if (!::SendMessageTimeoutW(tooltip, TTM_ENUMTOOLSW, index, reinterpret_cast<LPARAM>(remote.Address()),
                               SMTO_ABORTIFHUNG, 2000, &found) ||
        !found)
      continue;
    std::wstring text(kTextChars, L'\0');
    if (!remote.Read(0, &info, sizeof info) || !remote.Read(sizeof info, text.data(), text.size() * sizeof(wchar_t)))
      continue;
    text.resize(info.lpszText == remoteText ? std::wcslen(text.c_str()) : 0);
    RECT rect = info.rect;
    ::MapWindowPoints(info.hwnd, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    tools.push_back({info.hwnd, info.uId, std::move(text), rect});
  }
  return tools;
}

// The icons of the notification area, each with its tooltip and its rectangle on the screen. The
// shell keeps one tooltip tool per icon, over the icon's own rectangle: asking the tooltips says
// where the shell draws and hit-tests each icon, whatever its size and order.
int TrayIconsCommand() {
  HWND tray = ::FindWindowW(L"Shell_TrayWnd", nullptr);
  if (!tray || !::IsWindowVisible(tray)) return kExitNotFound;
  DWORD shellPid = 0;
  ::GetWindowThreadProcessId(tray, &shellPid);
  for (HWND tooltip : TopLevelWindows()) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(tooltip, &pid);
    if (pid != shellPid || ClassOf(tooltip) != TOOLTIPS_CLASSW) continue;
    const auto tools = ToolsOf(tooltip);
    if (!tools) return kExitNotFound;
    for (const Tool& tool : *tools) {
      // Only tools over the notification area; a tip given by callback has no text to read here.
      if (tool.window != tray && !::IsChild(tray, tool.window)) continue;
      if (tool.rect.right <= tool.rect.left || tool.rect.bottom <= tool.rect.top) continue;
      JsonObject()
          .Text("tip", tool.text)
          .Raw("rect", RectJson(tool.rect))
          .Int("id", static_cast<long long>(tool.id))
          .Print();
    }
  }
  return kExitOk;
}

// The tools of a tooltip control: where the pointer brings which tip.
int ToolsCommand(HWND tooltip) {
  if (ClassOf(tooltip) != TOOLTIPS_CLASSW) return kExitUsage;
  const auto tools = ToolsOf(tooltip);
  if (!tools) return kExitNotFound;
  for (const Tool& tool : *tools) {
    JsonObject()
        .Int("window", HandleNumber(tool.window))
        .Int("id", static_cast<long long>(tool.id))
        .Text("text", tool.text)
        .Raw("rect", RectJson(tool.rect))
        .Print();
  }
  return kExitOk;
}

// The items of another program's list view (text, second column, selected, image), header or tab
// control, each with its rectangle on the screen. Such controls answer only into memory of their
// own process: the questions go there and the answers are read back.
int ItemsCommand(HWND control) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(control, &pid);
  const ProcessHandle owner(pid);
  if (!owner.Get()) return kExitNotFound;
  constexpr std::size_t kTextChars = 1024;
  constexpr std::size_t kTextAt = 256;  // after the largest structure asked for
  const RemoteBuffer remote(owner.Get(), kTextAt + kTextChars * sizeof(wchar_t));
  if (!remote.Address()) return kExitNotFound;
  const std::wstring cls = ClassOf(control);
  const auto send = [&](UINT message, WPARAM wParam) {
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(control, message, wParam, reinterpret_cast<LPARAM>(remote.Address()), SMTO_ABORTIFHUNG, 2000,
                          &result);
    return result;
  };
  const auto rectOf = [&](UINT message, WPARAM index, LONG first) -> std::optional<RECT> {
    RECT rect{first, 0, 0, 0};
    if (!remote.Write(0, &rect, sizeof rect) || !send(message, index) || !remote.Read(0, &rect, sizeof rect)) {
      return std::nullopt;
    }
    ::MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  };
  const auto textOf = [&](int index, int column) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = reinterpret_cast<wchar_t*>(remote.Address() + kTextAt);
    item.cchTextMax = static_cast<int>(kTextChars);
    std::wstring text(kTextChars, L'\0');
    if (!remote.Write(0, &item, sizeof item) || !remote.Write(kTextAt, text.data(), text.size() * sizeof(wchar_t))) {
      return std::wstring();
    }
    send(LVM_GETITEMTEXTW, static_cast<WPARAM>(index));
    if (!remote.Read(kTextAt, text.data(), text.size() * sizeof(wchar_t))) return std::wstring();
    text.resize(std::wcslen(text.c_str()));
    return text;
  };
  DWORD_PTR count = 0;
  if (cls == WC_LISTVIEWW) {
    // What lies under the items' pictures: their transparent parts show it.
    DWORD_PTR background = CLR_NONE;
    ::SendMessageTimeoutW(control, LVM_GETBKCOLOR, 0, 0, SMTO_ABORTIFHUNG, 2000, &background);
    if (background == CLR_NONE) background = ::GetSysColor(COLOR_WINDOW);
    ::SendMessageTimeoutW(control, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &count);
    for (int i = 0; i < static_cast<int>(count); ++i) {
      LVITEMW item{};
      item.mask = LVIF_IMAGE | LVIF_STATE;
      item.iItem = i;
      item.stateMask = LVIS_SELECTED;
      if (!remote.Write(0, &item, sizeof item)) return kExitNotFound;
      send(LVM_GETITEMW, 0);
      if (!remote.Read(0, &item, sizeof item)) return kExitNotFound;
      const auto rect = rectOf(LVM_GETITEMRECT, static_cast<WPARAM>(i), LVIR_LABEL);
      const auto icon = rectOf(LVM_GETITEMRECT, static_cast<WPARAM>(i), LVIR_ICON);
      JsonObject()
          .Int("index", i)
          .Text("text", textOf(i, 0))
          .Text("description", textOf(i, 1))
          .Bool("selected", (item.state & LVIS_SELECTED) != 0)
          .Int("image", item.iImage)
          .Raw("rect", RectJson(rect.value_or(RECT{})))
          .Raw("icon", RectJson(icon.value_or(RECT{})))
          .Int("background", static_cast<long long>(background))
          .Print();
    }
    return kExitOk;
  }
  const bool header = cls == WC_HEADERW;
  if (!header && cls != WC_TABCONTROLW) return kExitUsage;
  ::SendMessageTimeoutW(control, header ? HDM_GETITEMCOUNT : TCM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &count);
  for (int i = 0; i < static_cast<int>(count); ++i) {
    const auto rect = rectOf(header ? HDM_GETITEMRECT : TCM_GETITEMRECT, static_cast<WPARAM>(i), 0);
    JsonObject().Int("index", i).Raw("rect", RectJson(rect.value_or(RECT{}))).Print();
  }
  return kExitOk;
}

// Icons as a list of small pictures shows them, for the tests to compare with the screen: each
// file's first icon at SIDE x SIDE pixels ("application": the system's generic one) over a
// background of colour BACKGROUND (a COLORREF), its pixels as hex RGB, top row first.
std::optional<std::string> IconPixels(std::wstring_view source, int side, COLORREF background) {
  const auto destroy = [](HICON icon) { ::DestroyIcon(icon); };
  std::unique_ptr<std::remove_pointer_t<HICON>, decltype(destroy)> extracted(nullptr, destroy);
  HICON icon = nullptr;
  if (source == L"application") {
    icon = ::LoadIconW(nullptr, IDI_APPLICATION);  // shared: not ours to destroy
  } else {
    HICON found = nullptr;
    UINT id = 0;
    const std::wstring file(source);
    if (::PrivateExtractIconsW(file.c_str(), 0, side, side, &found, &id, 1, 0) == 1) extracted.reset(found);
    icon = extracted.get();
  }
  if (!icon) return std::nullopt;

  const auto deleteDc = [](HDC dc) { ::DeleteDC(dc); };
  const auto deleteObject = [](HGDIOBJ object) { ::DeleteObject(object); };
  const std::unique_ptr<std::remove_pointer_t<HDC>, decltype(deleteDc)> dc(::CreateCompatibleDC(nullptr), deleteDc);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = side;
  info.bmiHeader.biHeight = -side;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const std::unique_ptr<void, decltype(deleteObject)> bitmap(
      ::CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0), deleteObject);
  const std::unique_ptr<void, decltype(deleteObject)> brush(::CreateSolidBrush(background), deleteObject);
  if (!dc || !bitmap || !bits || !brush) return std::nullopt;
  const HGDIOBJ old = ::SelectObject(dc.get(), bitmap.get());
  const RECT all{0, 0, side, side};
  ::FillRect(dc.get(), &all, static_cast<HBRUSH>(brush.get()));
  const bool drawn = ::DrawIconEx(dc.get(), 0, 0, icon, side, side, 0, nullptr, DI_NORMAL) != FALSE;
  ::GdiFlush();
  ::SelectObject(dc.get(), old);
  if (!drawn) return std::nullopt;
  std::string hex;
  const auto* pixel = static_cast<const std::uint8_t*>(bits);  // blue, green, red, unused
  for (int i = 0; i < side * side; ++i, pixel += 4) {
    char rgb[7];
    std::snprintf(rgb, sizeof rgb, "%02x%02x%02x", pixel[2], pixel[1], pixel[0]);
    hex += rgb;
  }
  return hex;
}

int IconPixelsCommand(int side, COLORREF background, int count, wchar_t** sources) {
  for (int i = 0; i < count; ++i) {
    const auto hex = IconPixels(sources[i], side, background);
    if (!hex) return kExitNotFound;
    JsonObject().Text("source", sources[i]).Int("side", side).Raw("rgb", "\"" + *hex + "\"").Print();
  }
  return kExitOk;
}

// --- the pointer ------------------------------------------------------------------------------

// Where the pointer is as this desktop's windows see it. With a point, waits until it is there: a
// pointer moved on the X server reaches Wine a moment later.
int CursorCommand(std::optional<POINT> wanted, const Options& options) {
  POINT at{};
  const bool there = PollUntil(wanted ? options.TimeoutMilliseconds() : 0, [&] {
    return ::GetCursorPos(&at) && (!wanted || (at.x == wanted->x && at.y == wanted->y));
  });
  JsonObject().Int("x", at.x).Int("y", at.y).Print();
  return there ? kExitOk : kExitNotFound;
}

// --- keys -------------------------------------------------------------------------------------

std::optional<WORD> KeyArg(std::wstring_view name) {
  static constexpr std::pair<std::wstring_view, WORD> kNames[] = {
      {L"up", VK_UP},         {L"down", VK_DOWN},     {L"left", VK_LEFT}, {L"right", VK_RIGHT},
      {L"return", VK_RETURN}, {L"enter", VK_RETURN},  {L"escape", VK_ESCAPE}, {L"esc", VK_ESCAPE},
      {L"tab", VK_TAB},       {L"space", VK_SPACE},   {L"home", VK_HOME}, {L"end", VK_END},
  };
  for (const auto& [known, key] : kNames)
    if (::CompareStringOrdinal(known.data(), static_cast<int>(known.size()), name.data(), static_cast<int>(name.size()),
                               TRUE) == CSTR_EQUAL)
      return key;
  // Anything else as a virtual-key code: "0x41".
  const std::wstring text(name);
  if (const auto value = Number(text.c_str()); value && *value > 0 && *value < 0xFF) return static_cast<WORD>(*value);
  return std::nullopt;
}

bool IsExtendedKey(WORD key) {
  switch (key) {
    case VK_UP: case VK_DOWN: case VK_LEFT: case VK_RIGHT: case VK_HOME: case VK_END:
    case VK_PRIOR: case VK_NEXT: case VK_INSERT: case VK_DELETE:
      return true;
    default:
      return false;
  }
}

// Presses and releases each key in turn, as the keyboard does: into the input of this desktop,
// so that whatever has the keyboard there (an open menu, say) gets them. Keys from the X server
// do not reach Wine's menus without a window manager; these do.
int KeysCommand(int count, wchar_t** names) {
  std::vector<INPUT> inputs;
  for (int i = 0; i < count; ++i) {
    const auto key = KeyArg(names[i]);
    if (!key) return kExitUsage;
    for (const bool up : {false, true}) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wVk = *key;
      input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(*key, MAPVK_VK_TO_VSC));
      input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (IsExtendedKey(*key) ? KEYEVENTF_EXTENDEDKEY : 0);
      inputs.push_back(input);
    }
  }
  const UINT sent = ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  JsonObject().Int("sent", sent).Int("keys", count).Print();
  return sent == inputs.size() ? kExitOk : kExitNotFound;
}

// Types text character by character, as a keyboard that knows every character would.
int TypeCommand(std::wstring_view text) {
  std::vector<INPUT> inputs;
  for (const wchar_t c : text) {
    for (const bool up : {false, true}) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wScan = c;
      input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
      inputs.push_back(input);
    }
  }
  const UINT sent = ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  JsonObject().Int("sent", sent).Int("characters", static_cast<long long>(text.size())).Print();
  return sent == inputs.size() ? kExitOk : kExitNotFound;
}

int Usage() {
  std::fputs(
      "usage: wfprobe [--desktop NAME] windows [--all] | find --class C [--title T] [--title-contains T] [--pid P] [--timeout S]\n"
      "     | hittest HWND CODE | children HWND | tray-icons | tools HWND | items HWND\n"
      "     | keys KEY... | type TEXT | cursor [X Y [--timeout S]]\n"
      "     | icon-pixels SIDE BACKGROUND FILE|application...\n"
      "     | foreground\n"
      "     | post|send HWND MSG WPARAM LPARAM | move HWND X Y | monitors\n"
      "     | wait-gone HWND [--timeout S] | wait-visible HWND 0|1 [--timeout S] | drive-type PATH\n"
      "     | define-drive LETTER TYPE UNIX_FOLDER\n",
      stderr);
  return kExitUsage;
}

int Run(int argc, wchar_t** argv) {
  if (argc < 2) return Usage();
  const std::wstring_view command = argv[1];
  const auto positional = [&](int count) { return argc >= 2 + count; };

  if (command == L"windows") {
    const Options options(argc, argv, 2);
    return options.Bad() ? Usage() : ListWindows(options);
  }
  if (command == L"find") {
    const Options options(argc, argv, 2);
    if (options.Bad()) return Usage();
    const int status = FindWindowCommand(options);
    return status == kExitUsage ? Usage() : status;
  }
  if (command == L"hittest" && argc == 4) {
    HWND window = WindowArg(argv[2]);
    const auto code = Number(argv[3]);
    if (!window || !code) return Usage();
    return HitTestCommand(window, static_cast<LRESULT>(*code));
  }
  if (command == L"children" && argc == 3) {
    HWND window = WindowArg(argv[2]);
    return window ? ListChildren(window) : Usage();
  }
  if (command == L"tray-icons" && argc == 2) return TrayIconsCommand();
  if (command == L"tools" && argc == 3) {
    HWND window = WindowArg(argv[2]);
    const int status = window ? ToolsCommand(window) : kExitUsage;
    return status == kExitUsage ? Usage() : status;
  }
  if (command == L"type" && argc == 3) return TypeCommand(argv[2]);
  if (command == L"items" && argc == 3) {
    HWND window = WindowArg(argv[2]);
    const int status = window ? ItemsCommand(window) : kExitUsage;
    return status == kExitUsage ? Usage() : status;
  }
  if (command == L"icon-pixels" && argc >= 5) {
    const auto side = Number(argv[2]);
    const auto background = Number(argv[3]);
    if (!side || *side < 1 || *side > 256 || !background || *background < 0 || *background > 0xFFFFFF) return Usage();
    return IconPixelsCommand(static_cast<int>(*side), static_cast<COLORREF>(*background), argc - 4, argv + 4);
  }
  if (command == L"keys" && argc >= 3) {
    const int status = KeysCommand(argc - 2, argv + 2);
    return status == kExitUsage ? Usage() : status;
  }
  if (command == L"cursor") {
    if (argc == 2) return CursorCommand(std::nullopt, Options(argc, argv, 2));
    const auto x = argc >= 4 ? Number(argv[2]) : std::nullopt;
    const auto y = argc >= 4 ? Number(argv[3]) : std::nullopt;
    const Options options(argc, argv, 4);
    if (!x || !y || options.Bad()) return Usage();
    return CursorCommand(POINT{static_cast<LONG>(*x), static_cast<LONG>(*y)}, options);
  }
  if (command == L"foreground" && argc == 2) {
    HWND window = ::GetForegroundWindow();
    (window ? Describe(window) : JsonObject().Int("hwnd", 0)).Print();
    return kExitOk;
  }
  if ((command == L"post" || command == L"send") && argc == 6) {
    const int status = MessageCommand(command == L"send", argv + 2);
    return status == kExitUsage ? Usage() : status;
  }
  if (command == L"move" && argc == 5) {
    const int status = MoveCommand(argv + 2);
    return status == kExitUsage ? Usage() : status;
  }
  if (command == L"monitors" && argc == 2) return MonitorsCommand();
  if (command == L"wait-gone" && positional(1)) {
    HWND window = WindowArg(argv[2]);
    const Options options(argc, argv, 3);
    if (!window || options.Bad()) return Usage();
    return PollUntil(options.TimeoutMilliseconds(), [&] { return !::IsWindow(window); }) ? kExitOk : kExitNotFound;
  }
  if (command == L"wait-visible" && positional(2)) {
    HWND window = WindowArg(argv[2]);
    const std::wstring_view want = argv[3];
    const Options options(argc, argv, 4);
    if (!window || (want != L"0" && want != L"1") || options.Bad()) return Usage();
    const bool visible = want == L"1";
    return PollUntil(options.TimeoutMilliseconds(),
                     [&] { return ::IsWindow(window) && static_cast<bool>(::IsWindowVisible(window)) == visible; })
               ? kExitOk
               : kExitNotFound;
  }
  if (command == L"drive-type" && argc == 3) return DriveTypeCommand(argv[2]);
  if (command == L"define-drive" && argc == 5) {
    const int status = DefineDriveCommand(argv[2], argv[3], argv[4]);
    return status == kExitUsage ? Usage() : status;
  }
  return Usage();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Rectangles and hit-test points in real pixels, whatever the desktop's scale.
  ::SetProcessDPIAware();
  // Started from Linux, the probe would land on the default desktop and see none of the windows
  // under test; it joins theirs instead. Wine's "explorer /desktop" does not hand a program's
  // stdout back, so starting the probe that way is no option.
  if (argc >= 3 && std::wstring_view(argv[1]) == L"--desktop") {
    if (!JoinDesktop(argv[2])) return kExitNoDesktop;
    argv[2] = argv[0];
    return Run(argc - 2, argv + 2);
  }
  return Run(argc, argv);
}
