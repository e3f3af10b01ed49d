#include "views/TrayHost.h"

#include <utility>
#include <vector>

#include "app/Program.h"
#include "platform/Trace.h"
#include "views/Artwork.h"
#include "views/Dpi.h"
#include "win32/Hotkeys.h"
#include "win32/MenuCaption.h"
#include "trayer/IconIdentities.h"
#include "win32/MessageLoop.h"
#include "win32/NotificationArea.h"
#include "win32/Win32Desktop.h"
#include "win32/Win32Text.h"
#include "views/res/resource_ids.h"

namespace wrenfold::win32 {
namespace {

// Each timer's number on the window, and its period.
struct TimerRow {
  TimerId id;
  UINT_PTR number;
  UINT periodMs;
};
constexpr TimerRow kTimers[] = {
    {TimerId::Splash, 1, 1000},
    {TimerId::Watch, 2, 500},
    // How often a window that opened lately is looked at again, while there is one.
    {TimerId::Rules, 3, 100},
};

}  // namespace

bool SplashWindow::Create(HWND owner) {
  if (!Window::Create(L"TfSplash", L"Wrenfold", WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED, kArtworkWidth,
                      kArtworkHeight, owner)) {
    return false;
  }
  // Pure black is see-through.
  ::SetLayeredWindowAttributes(Handle(), RGB(0, 0, 0), 0, LWA_COLORKEY);
  // The picture's size at the window's DPI, centred on its screen.
  const UINT dpi = DpiOf(Handle());
  CentreInWorkArea(Handle(), {ScaleToDpi(kArtworkWidth, dpi), ScaleToDpi(kArtworkHeight, dpi)});
  return true;
}

LRESULT SplashWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(Handle(), &paint);
    DrawProductArtwork(dc, DpiOf(Handle()), ArtworkUse::Splash);
    ::EndPaint(Handle(), &paint);
    return 0;
  }
  if (message == WM_ERASEBKGND) return 1;  // the picture covers everything
  if (message == WM_NCHITTEST) return HTTRANSPARENT;  // reacts to nothing
  return Window::OnMessage(message, wParam, lParam);
}

std::pair<HWINEVENTHOOK, TrayHost*> TrayHost::openingsReceiver_{};

bool TrayHost::Create(HWND window, Program& program) {
  window_ = window;
  program_ = &program;
  menu_.Reset(::CreatePopupMenu());
  if (!menu_) return false;
  for (const auto& item : FixedMenuItems()) {
    const auto id = static_cast<UINT_PTR>(item.id);
    if (item.caption.empty()) {
      ::AppendMenuW(menu_.Get(), MF_SEPARATOR, id, nullptr);
    } else {
      ::AppendMenuW(menu_.Get(), MF_STRING, id, AsWide(std::u16string(item.caption)));
    }
  }
  waysBack_ = std::make_unique<Win32WaysBack>(window_, kTrayCallback, menu_.Get());
  mainIcon_ = std::make_unique<NotificationIcon>(
      std::make_shared<SharedNotificationArea>(std::make_unique<Win32NotificationArea>(window_, kTrayCallback)),
      kMainIconIdentity);
  heldList_ = std::make_unique<HeldListMenu>([this](const std::string& exePath) { return waysBack_->IconOf(exePath); });
  const int size = ::GetSystemMetrics(SM_CXSMICON);
  smallIcon_.Reset(static_cast<HICON>(
      ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kAppIconId), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
  taskbarCreated_ = ::RegisterWindowMessageW(L"TaskbarCreated");
  // Run elevated, we would not hear the shell's messages from its lower integrity level.
  ::ChangeWindowMessageFilterEx(window_, taskbarCreated_, MSGFLT_ALLOW, nullptr);
  ::ChangeWindowMessageFilterEx(window_, kTrayCallback, MSGFLT_ALLOW, nullptr);
  return true;
}

std::unique_ptr<ITrayIconPort> TrayHost::AddTrayIcon(const IconAddress& identity, const std::string& exePath,
                                                     const std::u16string& tooltip, TrayIconEvents events) {
  return waysBack_ ? waysBack_->AddTrayIcon(identity, exePath, tooltip, std::move(events)) : nullptr;
}

std::unique_ptr<IMenuEntryPort> TrayHost::AddMenuEntry(const std::string& exePath, const std::u16string& caption,
                                                       std::function<void()> click) {
  return waysBack_ ? waysBack_->AddMenuEntry(exePath, caption, std::move(click)) : nullptr;
}

bool TrayHost::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (program_ == nullptr) return false;
  auto& tray = program_->Tray();
  const bool taskbarCreated = message == taskbarCreated_ && taskbarCreated_ != 0;
  result = 0;
  if (message == kTrayCallback && !tray.TakesSentEvents() && ::InSendMessageEx(nullptr) != ISMEX_NOSEND) {
    // Sent by the shell while an operation on the held windows waits on it: handed in again, to
    // come after that operation.
    ::PostMessageW(window_, message, wParam, lParam);
    return true;
  }
  if (taskbarCreated) {
    // The shell made a new notification area: every icon of ours goes back into it, each a call
    // that waits on the shell. Done from our own queue, never inside a wait of ours, and once
    // however often the shell says so before we get to it.
    if (!std::exchange(notificationAreaMadePosted_, true)) ::PostMessageW(window_, kNotificationAreaMade, 0, 0);
    return true;
  }
  if (message == kNotificationAreaMade) {
    notificationAreaMadePosted_ = false;
    if (mainIcon_) mainIcon_->Restore();
    program_->NotificationAreaMade();
    return true;
  }
  switch (message) {
    case kTrayCallback:
      if (wParam != kMainIconIdentity.number) {
        waysBack_->HandleTrayCallback(wParam, lParam);
      } else if (lParam == WM_RBUTTONUP) {
        tray.IconRightClick();
      } else if (lParam == WM_LBUTTONDBLCLK) {
        tray.IconDoubleClick();
      }
      return true;
    case WM_HOTKEY:
      // Ours are registered with the shortcuts' own numbers; the system's own (below zero) are not.
      if (IsShortcutNumber(wParam)) {
        program_->ShortcutPressed(static_cast<ShortcutId>(wParam));
      }
      return true;
    case WM_TIMER:
      for (const auto& timer : kTimers) {
        if (wParam == timer.number) program_->TimerTicked(timer.id);
      }
      return true;
    case WM_QUERYENDSESSION:
      Trace("query end session");
      result = program_->QueryEndSession() ? TRUE : FALSE;
      return true;
    case WM_ENDSESSION:
      program_->EndSession(wParam != FALSE);
      return true;
    default:
      return false;
  }
}

void TrayHost::WindowDestroyed() {
  if (program_) program_->TearDown();
  WatchOpenings(false);
  RemoveIcon();
  splash_.reset();
}

void TrayHost::ShowIcon(const std::u16string& tooltip) {
  // A refusal shows in IconShown(), and the watch timer asks again.
  if (mainIcon_) (void)mainIcon_->Show({reinterpret_cast<std::uintptr_t>(smallIcon_.Get()), tooltip});
}

void TrayHost::RemoveMenuItem(MenuItemId id) { ::DeleteMenu(menu_.Get(), static_cast<UINT>(id), MF_BYCOMMAND); }

void TrayHost::EnableMenuItem(MenuItemId id, bool enabled) {
  ::EnableMenuItem(menu_.Get(), static_cast<UINT>(id), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

bool TrayHost::MenuItemEnabled(MenuItemId id) const {
  const UINT state = ::GetMenuState(menu_.Get(), static_cast<UINT>(id), MF_BYCOMMAND);
  return state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED));
}

void TrayHost::BringLastActivePopupForward() {
  HWND popup = std::exchange(popupBeforeMenu_, nullptr);
  if (popup == nullptr) popup = ::GetLastActivePopup(window_);
  if (popup && popup != window_ && ::IsWindowVisible(popup) && ::IsWindowEnabled(popup)) {
    ::SetForegroundWindow(popup);
  }
}

void TrayHost::PrepareMenu() {
  // The menu closes properly on a click elsewhere only when our application is in front.
  popupBeforeMenu_ = ::GetLastActivePopup(window_);
  ::SetForegroundWindow(window_);
  ProcessWaitingMessages();
}

unsigned TrayHost::TrackMenu() {
  popupBeforeMenu_ = nullptr;
  UniqueMenu presented(PresentedMenu());
  POINT at{};
  ::GetCursorPos(&at);
  const auto command = static_cast<unsigned>(::TrackPopupMenuEx(
      presented.Get(), TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, window_, nullptr));
  presented.Reset();
  ::PostMessageW(window_, WM_NULL, 0, 0);
  return command;
}

HMENU TrayHost::PresentedMenu() const {
  struct Item {
    MENUITEMINFOW info;
    std::u16string caption;
  };
  std::vector<Item> items;
  std::vector<std::u16string> captions;
  std::vector<bool> separators;
  const int count = ::GetMenuItemCount(menu_.Get());
  for (int i = 0; i < count; ++i) {
    Item item{};
    item.info.cbSize = sizeof item.info;
    item.info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STATE | MIIM_BITMAP | MIIM_STRING;
    ::GetMenuItemInfoW(menu_.Get(), static_cast<UINT>(i), TRUE, &item.info);  // the caption's length
    std::wstring text(item.info.cch + 1, L'\0');
    item.info.dwTypeData = text.data();
    item.info.cch = static_cast<UINT>(text.size());
    ::GetMenuItemInfoW(menu_.Get(), static_cast<UINT>(i), TRUE, &item.info);
    text.resize(item.info.cch);
    item.caption.assign(text.begin(), text.end());
    captions.push_back(item.caption);
    separators.push_back((item.info.fType & MFT_SEPARATOR) != 0);
    items.push_back(std::move(item));
  }
  const auto keyed = WithAccessKeys(captions);
  const auto shown = ShownItems(separators);
  HMENU presented = ::CreatePopupMenu();
  std::string traced;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!shown[i]) continue;
    auto info = items[i].info;
    std::u16string caption = keyed[i];
    info.dwTypeData = separators[i] ? nullptr : const_cast<wchar_t*>(AsWide(caption));
    info.cch = 0;
    if (separators[i]) info.fMask &= ~static_cast<UINT>(MIIM_STRING);
    // An entry's picture is drawn on request by the window the menu is shown with (AppWindow).
    ::InsertMenuItemW(presented, ::GetMenuItemCount(presented), TRUE, &info);
    if (TraceEnabled()) {
      traced += traced.empty() ? "" : "|";
      traced += separators[i] ? std::string("-") : Narrow(AsWide(FromMenuCaption(caption)));
      if (!separators[i] && (info.fState & MFS_DISABLED)) traced += "[off]";
    }
  }
  Trace([&] { return "menu " + traced; });
  return presented;
}

bool TrayHost::Register(ShortcutId id, Hotkey hotkey) {
  return RegisterHotkey(window_, static_cast<int>(id), hotkey);
}

void TrayHost::Unregister(ShortcutId id) { ::UnregisterHotKey(window_, static_cast<int>(id)); }

HeldListChoice TrayHost::TrackHeldList(const std::vector<HeldListEntry>& entries) {
  // Shown with the application window, as the tray menu is: it draws the entries' pictures.
  return heldList_ ? heldList_->Track(window_, entries) : HeldListChoice{};
}

bool TrayHost::ShowBalloon(const std::u16string& title, const std::u16string& text) {
  return mainIcon_ && mainIcon_->ShowBalloon(title, text);
}

void TrayHost::SetTimerEnabled(TimerId timer, bool enabled) {
  for (const auto& row : kTimers) {
    if (row.id != timer) continue;
    if (enabled) {
      ::SetTimer(window_, row.number, row.periodMs, nullptr);
    } else {
      ::KillTimer(window_, row.number);
    }
  }
}

void TrayHost::WatchOpenings(bool on) {
  if (on == static_cast<bool>(openings_)) return;
  if (!on) {
    if (openingsReceiver_.second == this) openingsReceiver_ = {};
    openings_.Reset();
    return;
  }
  // Made and shown: Wine tells only of the first, and often before the window has its title;
  // Windows tells of both. Out of context: nothing of ours goes into other programs. The events
  // come through our message loop, never before the hook's handle is known here.
  openings_.Reset(::SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_SHOW, nullptr, WindowEvent, 0, 0,
                                    WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS));
  if (openings_) openingsReceiver_ = {openings_.Get(), this};
  Trace(openings_ ? "watching windows open" : "cannot watch windows open");
}

void CALLBACK TrayHost::WindowEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child, DWORD,
                                    DWORD) {
  TrayHost* const host = hook == openingsReceiver_.first ? openingsReceiver_.second : nullptr;
  if (host == nullptr || host->program_ == nullptr || window == nullptr || object != OBJID_WINDOW ||
      child != CHILDID_SELF) {
    return;
  }
  if (event != EVENT_OBJECT_CREATE && event != EVENT_OBJECT_SHOW) return;
  if (::GetAncestor(window, GA_PARENT) != ::GetDesktopWindow()) return;  // top-level windows only
  try {
    host->program_->WindowOpened(ToWindowId(window), event == EVENT_OBJECT_CREATE);
  } catch (...) {
    // Nothing may leave a callback of the system's; the window is only not looked at.
  }
}

void TrayHost::ShowSplash() {
  splash_ = std::make_unique<SplashWindow>();
  if (!splash_->Create(window_)) return;
  ::ShowWindow(splash_->Handle(), SW_SHOWNOACTIVATE);
  ::UpdateWindow(splash_->Handle());
  Trace([&] {
    RECT r{};
    ::GetWindowRect(splash_->Handle(), &r);
    return "splash shown " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
  });
}

void TrayHost::DestroySplash() {
  if (!splash_) return;
  ::ShowWindow(splash_->Handle(), SW_HIDE);
  splash_.reset();
  Trace("splash gone");
}

}  // namespace wrenfold::win32
