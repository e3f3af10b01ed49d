#include "win32/Win32Desktop.h"

#include <climits>
#include <map>

#include "win32/ProcessQueries.h"

namespace wrenfold::win32 {
namespace {

// Class names we look for are plain ASCII.
std::wstring WidenAscii(std::string_view text) { return {text.begin(), text.end()}; }

RECT ToRect(const Rect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }
Rect FromRect(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

BOOL CALLBACK CollectWindow(HWND window, LPARAM param) {
  reinterpret_cast<std::vector<WindowId>*>(param)->push_back(ToWindowId(window));
  return TRUE;
}

// The receipts still wanted, by number, and what each has heard. Only the program's thread asks,
// and the answers come to it, as its loop pumps or while it waits on a message of its own.
std::map<ULONG_PTR, ReceiptState>& Receipts() {
  static std::map<ULONG_PTR, ReceiptState> receipts;
  return receipts;
}

void CALLBACK ReceiptAnswered(HWND window, UINT, ULONG_PTR number, LRESULT) {
  const auto found = Receipts().find(number);
  if (found == Receipts().end()) return;  // nobody waits for it any more
  found->second = ::IsWindowVisible(window) ? ReceiptState::TakenShown : ReceiptState::TakenHidden;
}

class Receipt final : public IReceipt {
 public:
  explicit Receipt(ULONG_PTR number) : number_(number) {}
  Receipt(const Receipt&) = delete;
  Receipt& operator=(const Receipt&) = delete;
  ~Receipt() override { Receipts().erase(number_); }
  [[nodiscard]] ReceiptState State() const override {
    const auto found = Receipts().find(number_);
    return found == Receipts().end() ? ReceiptState::Unavailable : found->second;
  }

 private:
  ULONG_PTR number_;
};

}  // namespace

bool Win32Desktop::IsWindow(WindowId window) const { return ::IsWindow(ToHwnd(window)) != FALSE; }

bool Win32Desktop::IsVisible(WindowId window) const { return ::IsWindowVisible(ToHwnd(window)) != FALSE; }

Presence Win32Desktop::PresenceOf(WindowId window) const {
  // The style alone: a top-level window's parent is the desktop, which always shows. Under Wine
  // this is one cheap question where IsWindow and IsWindowVisible are two dear ones.
  ::SetLastError(ERROR_SUCCESS);
  const auto style = ::GetWindowLongPtrW(ToHwnd(window), GWL_STYLE);
  if (style == 0 && ::GetLastError() == ERROR_INVALID_WINDOW_HANDLE) return Presence::Gone;
  return (style & WS_VISIBLE) ? Presence::Shown : Presence::Hidden;
}

bool Win32Desktop::IsIconic(WindowId window) const { return ::IsIconic(ToHwnd(window)) != FALSE; }

std::uint32_t Win32Desktop::Style(WindowId window) const {
  return static_cast<std::uint32_t>(::GetWindowLongPtrW(ToHwnd(window), GWL_STYLE));
}

std::uint32_t Win32Desktop::ExStyle(WindowId window) const {
  return static_cast<std::uint32_t>(::GetWindowLongPtrW(ToHwnd(window), GWL_EXSTYLE));
}

WindowId Win32Desktop::OwnerOf(WindowId window) const {
  const HWND hwnd = ToHwnd(window);
  if (Style(window) & WS_CHILD) return ToWindowId(::GetAncestor(hwnd, GA_PARENT));
  return ToWindowId(::GetWindow(hwnd, GW_OWNER));
}

WindowId Win32Desktop::DesktopWindow() const { return ToWindowId(::GetDesktopWindow()); }

std::u16string Win32Desktop::Title(WindowId window) const {
  // GetWindowText would ask a window of our own process, and GetWindowTextLength asks any
  // window: either can hang on a window that is not answering. InternalGetWindowText only
  // copies what the system holds, so we grow the buffer until the title fits with room to spare.
  std::u16string title(256, u'\0');
  for (;;) {
    const int length = ::InternalGetWindowText(ToHwnd(window), reinterpret_cast<wchar_t*>(title.data()),
                                               static_cast<int>(title.size()));
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) + 1 < title.size() || title.size() >= INT_MAX / 2) {
      title.resize(static_cast<std::size_t>(length));
      return title;
    }
    title.resize(title.size() * 2);
  }
}

std::string Win32Desktop::ExePathOf(WindowId window) const { return win32::ProcessImagePath(ToHwnd(window)); }

Rect Win32Desktop::WindowRect(WindowId window) const {
  RECT rect{};
  if (!::GetWindowRect(ToHwnd(window), &rect)) return {};
  return FromRect(rect);
}

std::optional<WindowPlacement> Win32Desktop::PlacementOf(WindowId window) const {
  // Read from what the window manager keeps: no message goes to the window.
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!::GetWindowPlacement(ToHwnd(window), &placement)) return std::nullopt;
  WindowPlacement result;
  switch (placement.showCmd) {
    case SW_SHOWMINIMIZED: result.state = WindowState::Minimized; break;
    case SW_SHOWMAXIMIZED: result.state = WindowState::Maximized; break;
    default: result.state = WindowState::Normal; break;
  }
  result.normal = FromRect(placement.rcNormalPosition);  // workspace coordinates, as given
  // The flag means something only for a minimized window (this Wine keeps it set on one restored
  // to maximized).
  result.restoresMaximized =
      result.state == WindowState::Minimized && (placement.flags & WPF_RESTORETOMAXIMIZED) != 0;
  return result;
}

std::optional<MonitorArea> Win32Desktop::MonitorOf(const Rect& rect, OffScreen offScreen) const {
  const RECT place = ToRect(rect);
  const HMONITOR monitor =
      ::MonitorFromRect(&place, offScreen == OffScreen::NoMonitor ? MONITOR_DEFAULTTONULL : MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor == nullptr || !::GetMonitorInfoW(monitor, &info)) return std::nullopt;
  return MonitorArea{FromRect(info.rcMonitor), FromRect(info.rcWork)};
}

WindowId Win32Desktop::FindTopLevel(std::string_view className) const {
  return ToWindowId(::FindWindowW(WidenAscii(className).c_str(), nullptr));
}

WindowId Win32Desktop::FindChild(WindowId parent, std::string_view className) const {
  return ToWindowId(::FindWindowExW(ToHwnd(parent), nullptr, WidenAscii(className).c_str(), nullptr));
}

std::vector<WindowId> Win32Desktop::TopLevelWindows() const {
  std::vector<WindowId> windows;
  ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

std::string Win32Desktop::ClassName(WindowId window) const {
  char name[257] = {};
  const int length = ::GetClassNameA(ToHwnd(window), name, sizeof name);
  return length > 0 ? std::string(name, static_cast<std::size_t>(length)) : std::string();
}

std::uint32_t Win32Desktop::ProcessIdOf(WindowId window) const {
  DWORD processId = 0;
  if (!::GetWindowThreadProcessId(ToHwnd(window), &processId)) return 0;
  return processId;
}

std::optional<std::uint64_t> Win32Desktop::ProcessCreationTime(std::uint32_t processId) const {
  const auto created = win32::ProcessCreationTime(processId);
  if (created == 0) return std::nullopt;
  return created;
}

std::uint32_t Win32Desktop::CurrentProcessId() const { return ::GetCurrentProcessId(); }

bool Win32Desktop::RunsAboveUs(WindowId window) const {
  DWORD processId = 0;
  if (!window || ::GetWindowThreadProcessId(ToHwnd(window), &processId) == 0) return false;
  return win32::RunsAboveUs(processId);
}

void Win32Desktop::Show(WindowId window, ShowCommand command) {
  int how = SW_SHOW;
  switch (command) {
    case ShowCommand::Hide: how = SW_HIDE; break;
    case ShowCommand::Show: how = SW_SHOW; break;
    case ShowCommand::ShowNormal: how = SW_SHOWNORMAL; break;
    case ShowCommand::ShowNoActivate: how = SW_SHOWNA; break;
    case ShowCommand::RestoreNoActivate: how = SW_SHOWNOACTIVATE; break;
    case ShowCommand::ShowMaximized: how = SW_SHOWMAXIMIZED; break;
  }
  // Async: a window of another thread gets the request queued and we go on.
  ::ShowWindowAsync(ToHwnd(window), how);
}

std::unique_ptr<IReceipt> Win32Desktop::RequestReceipt(WindowId window) {
  static ULONG_PTR next = 0;
  const ULONG_PTR number = ++next;
  // Listed first: a window of our own thread answers at once, inside the call.
  Receipts()[number] = ReceiptState::Waiting;
  auto receipt = std::make_unique<Receipt>(number);
  // A message sent behind the requests already queued for the window: its thread takes them in
  // order, and the nothing-message's answer comes to us once the ones before it are done.
  if (!::SendMessageCallbackW(ToHwnd(window), WM_NULL, 0, 0, ReceiptAnswered, number)) {
    Receipts()[number] = ReceiptState::Unavailable;  // a window gone, or one we may not message
  }
  return receipt;
}

void Win32Desktop::MoveTo(WindowId window, const Rect& rect) {
  // Async: a window of another thread gets the move queued behind our earlier requests, and we go
  // on; SetWindowPlacement would wait for that thread's answers.
  ::SetWindowPos(ToHwnd(window), nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                 SWP_ASYNCWINDOWPOS | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
}

void Win32Desktop::PostSysCommand(WindowId window, unsigned command) {
  ::PostMessageW(ToHwnd(window), WM_SYSCOMMAND, command, 0);
}

void Win32Desktop::SetForeground(WindowId window) { ::SetForegroundWindow(ToHwnd(window)); }

WindowId Win32Desktop::Foreground() const { return ToWindowId(::GetForegroundWindow()); }

bool Win32Desktop::IsCloaked(WindowId window) const {
  // Looked up when first asked: the put-away shortcut is the only one to ask, and the library
  // would cost every start.
  using GetAttribute = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
  static const auto getAttribute = [] {
    const HMODULE dwm = ::LoadLibraryW(L"dwmapi.dll");
    return dwm ? reinterpret_cast<GetAttribute>(reinterpret_cast<void*>(::GetProcAddress(dwm, "DwmGetWindowAttribute")))
               : nullptr;
  }();
  constexpr DWORD kCloaked = 14;  // DWMWA_CLOAKED, Windows 8 and later
  DWORD cloaked = 0;
  return getAttribute && SUCCEEDED(getAttribute(ToHwnd(window), kCloaked, &cloaked, sizeof cloaked)) && cloaked != 0;
}

void Win32Desktop::AnimateCaption(WindowId window, const Rect& from, const Rect& to) {
  const RECT start = ToRect(from);
  const RECT end = ToRect(to);
  ::DrawAnimatedRects(ToHwnd(window), IDANI_CAPTION, &start, &end);
}

}  // namespace wrenfold::win32
