#include "views/MainWindows.h"

#include <commctrl.h>

#include <utility>

#include "app/Program.h"
#include "shared/HookEvents.h"
#include "platform/Error.h"
#include "platform/Trace.h"
#include "views/Dpi.h"
#include "win32/MessageLoop.h"
#include "win32/CommandPipe.h"
#include "win32/Win32Text.h"

namespace wrenfold::win32 {
namespace {

// A fixed dialog frame with only a close box; it takes Tab into its pages.
constexpr DWORD kOptionsStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kOptionsExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

}  // namespace

bool AppWindow::Create(Program& program) {
  program_ = &program;
  return Window::Create(Widen(hooks::kApplicationWindowClass).c_str(), Widen(kApplicationTitle).c_str(), WS_POPUP, 0,
                        0, 0, nullptr) &&
         tray_.Create(Handle(), program);
}

LRESULT AppWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (program_ == nullptr) return Window::OnMessage(message, wParam, lParam);
  if (program_->HandleHookMessage(message, wParam, lParam)) return 0;
  if (tray_.HandleMenuPictureMessage(message, lParam)) return TRUE;
  if (LRESULT result = 0; tray_.HandleMessage(message, wParam, lParam, result)) return result;
  if (message == CommandPipeServer::kRequestMessage) {
    // A command from the pipe, whose thread waits for our answer; who sent it was checked there.
    if (commands_ == nullptr) return 0;
    return commands_->ServeWaiting(
        [this](const void* data, std::size_t size) { return program_->HandleCommand(data, size); });
  }
  if (message == WM_CLOSE) {
    // Someone asks the program to end (a task manager, a script): as Exit does, windows back
    // first. Left to the default, the window would go and the process stay, windowless.
    Trace("close request");
    program_->Tray().Exit();
    return 0;
  }
  if (message == WM_DESTROY) {
    tray_.WindowDestroyed();
    return 0;
  }
  return Window::OnMessage(message, wParam, lParam);
}

bool OptionsWindow::Create(SettingsEditor& logic, HWND owner) {
  logic_ = &logic;
  if (!Window::Create(L"TfrmOptions", L"Wrenfold", kOptionsStyle, kOptionsExStyle, 465, 380, owner)) {
    return false;
  }
  // Tab, the arrow keys and Esc work as in a dialog.
  AddDialogWindow(Handle());
  return true;
}

OptionsControls& OptionsWindow::Contents() {
  if (contentsMade_ || Handle() == nullptr) return controls_;
  contentsMade_ = true;
  Trace("settings window contents made");
  if (!controls_.Create(Handle(), *logic_)) throw Error("Unable to create the settings window");
  controls_.onPopupsMouseUp = [this] { logic_->PopupsBoxClicked(); };
  controls_.onPopupsKeyPress = [this] { logic_->PopupsBoxKeyTyped(); };
  controls_.onStartAtLogonToggled = [this] { logic_->StartAtLogonToggled(); };
  controls_.SelectPage(page_);
  controls_.SetStatusText(statusText_);
  Layout(DpiOf(Handle()), nullptr);
  return controls_;
}

void OptionsWindow::SetStatusText(const std::u16string& text) {
  statusText_ = text;
  if (contentsMade_) controls_.SetStatusText(text);
}

void OptionsWindow::SelectPage(int index) {
  page_ = index;
  if (contentsMade_) controls_.SelectPage(index);
}

int OptionsWindow::ActivePage() const { return contentsMade_ ? controls_.ActivePage() : page_; }

bool OptionsWindow::Checked(OptionsCheckBox box) const { return contentsMade_ && controls_.Checked(box); }

int OptionsWindow::TrayingDestination() const { return contentsMade_ ? controls_.TrayingDestination() : -1; }

void OptionsWindow::SetCaption(const std::u16string& caption) { ::SetWindowTextW(Handle(), AsWide(caption)); }

void OptionsWindow::Layout(UINT dpi, const RECT* suggested) {
  if (!contentsMade_) return;
  controls_.Layout(dpi);
  const SIZE frame = FrameSizeForClient(controls_.ClientSize(), kOptionsStyle, kOptionsExStyle, dpi);
  if (suggested) {
    ::SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, frame.cx, frame.cy,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  CentreInWorkArea(Handle(), frame);
}

bool OptionsWindow::IsVisible() const { return ::IsWindowVisible(Handle()) != FALSE; }

void OptionsWindow::Hide() { ::ShowWindow(Handle(), SW_HIDE); }

void OptionsWindow::ShowNormal() {
  (void)Contents();
  ::ShowWindow(Handle(), SW_SHOWNORMAL);
  ::SetForegroundWindow(Handle());
}


LRESULT OptionsWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (logic_ == nullptr) return Window::OnMessage(message, wParam, lParam);
  auto& logic = *logic_;
  switch (message) {
    case WM_CLOSE:
      logic.CloseRequested();
      return 0;
    case WM_COMMAND:
      switch (static_cast<OptionsCommand>(LOWORD(wParam))) {
        case OptionsCommand::Ok:
          Trace("settings save");
          logic.Save();
          break;
        case OptionsCommand::Cancel:
          Trace("settings cancel");
          logic.Cancel();
          break;
        case OptionsCommand::Help:
          logic.OpenHelp();
          break;
        default:
          break;
      }
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (contentsMade_ && header->hwndFrom == controls_.PageControl() && header->code == TCN_SELCHANGE) {
        controls_.ShowActivePage();
        logic.PageChanged();
      }
      return 0;
    }
    case WM_SHOWWINDOW:
      if (wParam && lParam == 0) logic.BecameVisible();
      if (!wParam && lParam == 0) logic.BecameHidden();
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
      logic.ContextHelp(std::move(contexts));
      return TRUE;
    }
    default:
      return Window::OnMessage(message, wParam, lParam);
  }
}

}  // namespace wrenfold::win32
