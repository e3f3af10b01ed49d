#include "win32/MainWindows.h"

#include <commctrl.h>

#include <utility>

#include "app/HookEvents.h"
#include "platform/Trace.h"
#include "trayer/Trayer.h"
#include "win32/Artwork.h"
#include "win32/Dpi.h"
#include "win32/MessageLoop.h"
#include "win32/Win32Text.h"
#include "win32/res/resource_ids.h"

namespace wrenfold::win32 {
namespace {

constexpr UINT_PTR kSplashTimer = 1;  // Timer1
constexpr UINT_PTR kWatchTimer = 2;   // Timer2

// A caption as the user reads it: the access-key marks gone, "&&" shown as "&".
std::string Readable(const std::u16string& caption) {
  std::u16string plain;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
    plain += caption[i];
  }
  return Narrow(std::wstring(reinterpret_cast<const wchar_t*>(plain.data()), plain.size()));
}

// A fixed dialog frame with only a close box; it takes Tab into its pages.
constexpr DWORD kOptionsStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kOptionsExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

}  // namespace

bool AppWindow::Create() {
  return Window::Create(Widen(hooks::kApplicationWindowClass).c_str(), Widen(kApplicationTitle).c_str(), WS_POPUP, 0,
                        0, 0, nullptr);
}

LRESULT AppWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (program_ && program_->HandleHookMessage(message, wParam, lParam)) return 0;
  if (waysBack_ && waysBack_->HandleMenuPictureMessage(message, lParam)) return TRUE;
  if (message == WM_CLOSE && program_) {
    // Someone asks the program to end (a task manager, a script): as Exit does, windows back
    // first. Left to the default, the window would go and the process stay, windowless.
    Trace("close request");
    program_->Options().ExitClick();
    return 0;
  }
  return Window::OnMessage(message, wParam, lParam);
}

bool SplashWindow::Create(HWND owner) {
  if (!Window::Create(L"TfSplash", L"Wrenfold", WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED, kArtworkWidth,
                      kArtworkHeight, owner)) {
    return false;
  }
  // Pure black is see-through.
  ::SetLayeredWindowAttributes(Handle(), RGB(0, 0, 0), 0, LWA_COLORKEY);
  // The picture's size at the window's DPI, centred on its screen.
  const UINT dpi = DpiOf(Handle());
  const int width = ScaleToDpi(kArtworkWidth, dpi);
  const int height = ScaleToDpi(kArtworkHeight, dpi);
  MONITORINFO monitor{sizeof monitor};
  ::GetMonitorInfoW(::MonitorFromWindow(Handle(), MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& area = monitor.rcWork;
  ::SetWindowPos(Handle(), nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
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

bool OptionsWindow::Create() {
  if (!Window::Create(L"TfrmOptions", L"Wrenfold", kOptionsStyle, kOptionsExStyle, 465, 380, app_.Handle())) {
    return false;
  }
  if (!controls_.Create(Handle())) return false;
  controls_.onPopupsMouseUp = [this] {
    if (logic_) logic_->cbShowOnFocusStealMouseUp();
  };
  controls_.onPopupsKeyPress = [this] {
    if (logic_) logic_->cbShowOnFocusStealKeyPress();
  };
  Layout(DpiOf(Handle()), nullptr);
  // Tab, the arrow keys and Esc work as in a dialog.
  AddDialogWindow(Handle());
  menu_.Reset(::CreatePopupMenu());
  for (const auto& item : FixedMenuItems()) {
    const auto id = static_cast<UINT_PTR>(item.id);
    if (item.caption.empty()) {
      ::AppendMenuW(menu_.Get(), MF_SEPARATOR, id, nullptr);
    } else {
      ::AppendMenuW(menu_.Get(), MF_STRING, id, AsWide(std::u16string(item.caption)));
    }
  }
  waysBack_ = std::make_unique<Win32WaysBack>(Handle(), kTrayCallback, menu_.Get());
  app_.AttachMenuPictures(waysBack_.get());
  const int size = ::GetSystemMetrics(SM_CXSMICON);
  smallIcon_.Reset(static_cast<HICON>(
      ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kAppIconId), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
  taskbarCreated_ = ::RegisterWindowMessageW(L"TaskbarCreated");
  // Run elevated, we would not hear the shell's messages from its lower integrity level.
  ::ChangeWindowMessageFilterEx(Handle(), taskbarCreated_, MSGFLT_ALLOW, nullptr);
  ::ChangeWindowMessageFilterEx(Handle(), kTrayCallback, MSGFLT_ALLOW, nullptr);
  return true;
}

void OptionsWindow::SetCaption(const std::u16string& caption) { ::SetWindowTextW(Handle(), AsWide(caption)); }

void OptionsWindow::Layout(UINT dpi, const RECT* suggested) {
  controls_.Layout(dpi);
  const SIZE frame = FrameSizeForClient(controls_.ClientSize(), kOptionsStyle, kOptionsExStyle, dpi);
  if (suggested) {
    ::SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, frame.cx, frame.cy,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  MONITORINFO monitor{sizeof monitor};
  ::GetMonitorInfoW(::MonitorFromWindow(Handle(), MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& area = monitor.rcWork;
  ::SetWindowPos(Handle(), nullptr, area.left + (area.right - area.left - frame.cx) / 2,
                 area.top + (area.bottom - area.top - frame.cy) / 2, frame.cx, frame.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

bool OptionsWindow::IsVisible() const { return ::IsWindowVisible(Handle()) != FALSE; }

void OptionsWindow::Hide() { ::ShowWindow(Handle(), SW_HIDE); }

void OptionsWindow::ShowNormal() {
  ::ShowWindow(Handle(), SW_SHOWNORMAL);
  ::SetForegroundWindow(Handle());
}

void OptionsWindow::RemoveMenuItem(MenuItemId id) {
  ::DeleteMenu(menu_.Get(), static_cast<UINT>(id), MF_BYCOMMAND);
}

void OptionsWindow::ShowTrayIcon(const std::u16string& tooltip) {
  // A refusal shows in TrayIconShown(), and the watch timer asks again.
  (void)trayIcon_.Show(Handle(), smallIcon_.Get(), AsWide(tooltip));
}

void OptionsWindow::RemoveTrayIcon() { trayIcon_.Remove(); }

void OptionsWindow::EnableMenuItem(MenuItemId id, bool enabled) {
  ::EnableMenuItem(menu_.Get(), static_cast<UINT>(id), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

bool OptionsWindow::MenuItemEnabled(MenuItemId id) const {
  const UINT state = ::GetMenuState(menu_.Get(), static_cast<UINT>(id), MF_BYCOMMAND);
  return state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED));
}

void OptionsWindow::BringLastActivePopupForward() {
  HWND popup = std::exchange(popupBeforeMenu_, nullptr);
  if (popup == nullptr) popup = ::GetLastActivePopup(app_.Handle());
  if (popup && popup != app_.Handle() && ::IsWindowVisible(popup) && ::IsWindowEnabled(popup)) {
    ::SetForegroundWindow(popup);
  }
}

HMENU OptionsWindow::PresentedMenu() const {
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
      traced += separators[i] ? std::string("-") : Readable(caption);
      if (!separators[i] && (info.fState & MFS_DISABLED)) traced += "[off]";
    }
  }
  Trace([&] { return "menu " + traced; });
  return presented;
}

void OptionsWindow::SetTimerEnabled(TimerId timer, bool enabled) {
  const UINT_PTR id = timer == TimerId::SplashTimer ? kSplashTimer : kWatchTimer;
  if (enabled) {
    ::SetTimer(Handle(), id, timer == TimerId::SplashTimer ? 1000 : 500, nullptr);
  } else {
    ::KillTimer(Handle(), id);
  }
}

void OptionsWindow::ShowSplash() {
  splash_ = std::make_unique<SplashWindow>();
  if (!splash_->Create(app_.Handle())) return;
  ::ShowWindow(splash_->Handle(), SW_SHOWNOACTIVATE);
  ::UpdateWindow(splash_->Handle());
  Trace([&] {
    RECT r{};
    ::GetWindowRect(splash_->Handle(), &r);
    return "splash shown " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
  });
}

void OptionsWindow::DestroySplash() {
  if (!splash_) return;
  ::ShowWindow(splash_->Handle(), SW_HIDE);
  splash_.reset();
  Trace("splash gone");
}

void OptionsWindow::CloseAsMainWindow() { ::PostQuitMessage(0); }

void OptionsWindow::OpenMenuAtCursor() {
  // The menu closes properly on a click elsewhere only when our application is in front.
  popupBeforeMenu_ = ::GetLastActivePopup(app_.Handle());
  ::SetForegroundWindow(app_.Handle());
  ProcessWaitingMessages();
  logic_->PopupMenu1Popup();
  popupBeforeMenu_ = nullptr;
  UniqueMenu presented(PresentedMenu());
  POINT at{};
  ::GetCursorPos(&at);
  UINT command = 0;
  {
    // The watch keeps away while the menu is open: it could drop an entry the menu still shows.
    BusyScope busy;
    command = static_cast<UINT>(::TrackPopupMenuEx(presented.Get(), TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY,
                                                   at.x, at.y, app_.Handle(), nullptr));
  }
  presented.Reset();
  ::PostMessageW(app_.Handle(), WM_NULL, 0, 0);
  if (command != 0) RunCommand(static_cast<MenuItemId>(command));
}

void OptionsWindow::RunCommand(MenuItemId id) {
  Trace([&] { return "command " + std::to_string(static_cast<unsigned>(id)); });
  if (waysBack_->HandleMenuCommand(static_cast<UINT>(id))) return;
  switch (id) {
    case MenuItemId::Exit: logic_->ExitClick(); break;
    case MenuItemId::Settings1: logic_->Settings1Click(); break;
    case MenuItemId::Minimizealltotray1: logic_->Minimizealltotray1Click(); break;
    case MenuItemId::Hidealltotray1: logic_->Hidealltotray1Click(); break;
    case MenuItemId::Restoreall1: logic_->Restoreall1Click(); break;
    case MenuItemId::Closeallwindows1: logic_->Closeallwindows1Click(); break;
    case MenuItemId::Help1: logic_->Help1Click(); break;
    case MenuItemId::About1: logic_->About1Click(); break;
    case MenuItemId::Configureautomaticupdates1: logic_->Configureautomaticupdates1Click(); break;
    case MenuItemId::UpdateQuillmoorUtilities1: logic_->UpdateQuillmoorUtilities1Click(); break;
    default: break;
  }
  Trace([&] { return "command " + std::to_string(static_cast<unsigned>(id)) + " done"; });
}

LRESULT OptionsWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!logic_) return Window::OnMessage(message, wParam, lParam);
  const bool taskbarCreated = message == taskbarCreated_ && taskbarCreated_ != 0;
  if ((message == kTrayCallback || taskbarCreated) && TrayerBusy && ::InSendMessageEx(nullptr) != ISMEX_NOSEND) {
    // Sent by the shell while an operation of the trayer waits on it: an icon's click or a new
    // notification area changes what that operation is working on, so it comes after it.
    ::PostMessageW(Handle(), message, wParam, lParam);
    return 0;
  }
  if (taskbarCreated) {
    // The shell made a new notification area: every icon of ours goes back into it.
    trayIcon_.Restore();
    waysBack_->RestoreIcons();
    return 0;
  }
  switch (message) {
    case kTrayCallback:
      if (wParam != trayIcon_.Id()) {
        waysBack_->HandleTrayCallback(wParam, lParam);
        return 0;
      }
      if (lParam == WM_RBUTTONUP) OpenMenuAtCursor();
      if (lParam == WM_LBUTTONDBLCLK) logic_->Settings1Click();
      return 0;
    case WM_TIMER:
      if (wParam == kSplashTimer) logic_->SplashTimerTimer();
      if (wParam == kWatchTimer) {
        waysBack_->RetryRefusedIcons();
        logic_->WatchTimerTimer();
      }
      return 0;
    case WM_CLOSE:
      logic_->FormClose();
      return 0;
    case WM_COMMAND:
      switch (static_cast<OptionsCommand>(LOWORD(wParam))) {
        case OptionsCommand::TntBitBtnOk:
          Trace("settings save");
          logic_->TntBitBtnOkClick();
          break;
        case OptionsCommand::TntBitBtnCancel:
          Trace("settings cancel");
          logic_->TntBitBtnCancelClick();
          break;
        case OptionsCommand::bHelp:
          logic_->bHelpClick();
          break;
        default:
          break;
      }
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->hwndFrom == controls_.PageControl() && header->code == TCN_SELCHANGE) {
        controls_.ShowActivePage();
        logic_->TntPageControl1Change();
      }
      return 0;
    }
    case WM_SHOWWINDOW:
      if (wParam && lParam == 0) logic_->FormShow();
      if (!wParam && lParam == 0) logic_->TntFormHide();
      return Window::OnMessage(message, wParam, lParam);
    case WM_ACTIVATE:
      // As a dialog does: the keyboard goes back where it was, or to the first control.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = ::GetFocus();
        if (focus && ::IsChild(Handle(), focus)) lastFocus_ = focus;
      } else {
        HWND focus = lastFocus_ && ::IsWindow(lastFocus_) && ::IsWindowVisible(lastFocus_)
                         ? lastFocus_
                         : ::GetNextDlgTabItem(Handle(), nullptr, FALSE);
        if (focus) ::SetFocus(focus);
      }
      return 0;
    case WM_DPICHANGED:
      Layout(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_HELP: {
      // F1: the system hands up the control that has the keyboard. Its context and those of the
      // controls around it, out to the window, whose own follows the page.
      const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
      if (info->iContextType != HELPINFO_WINDOW) return TRUE;
      std::vector<int> contexts;
      for (HWND control = static_cast<HWND>(info->hItemHandle); control && control != Handle() && ::IsChild(Handle(), control);
           control = ::GetParent(control)) {
        contexts.push_back(static_cast<int>(::GetWindowContextHelpId(control)));
      }
      logic_->ContextHelp(std::move(contexts));
      return TRUE;
    }
    case WM_QUERYENDSESSION:
      Trace("query end session");
      return program_->QueryEndSession() ? TRUE : FALSE;
    case WM_ENDSESSION:
      program_->EndSession(wParam != FALSE);
      return 0;
    case WM_DESTROY:
      program_->TearDown();
      trayIcon_.Remove();
      splash_.reset();
      return 0;
    default:
      return Window::OnMessage(message, wParam, lParam);
  }
}

}  // namespace wrenfold::win32
