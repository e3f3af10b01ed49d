#include "views/AboutWindow.h"

#include <commctrl.h>

#include <string>
#include <utility>

#include "platform/Trace.h"
#include "views/Artwork.h"
#include "views/Controls.h"
#include "views/Dpi.h"
#include "win32/UniqueHandle.h"
#include "win32/Win32Text.h"

namespace wrenfold::win32 {
namespace {

// A fixed dialog frame with only a close box.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;

}  // namespace

bool AboutWindow::Create(AboutBox& logic, HWND owner) {
  logic_ = &logic;
  return Window::Create(L"TfAbout", L"Wrenfold", kStyle, kExStyle, kArtworkWidth, kArtworkHeight, owner);
}

void AboutWindow::MakeTooltip() {
  // The logo's tooltip, made at the first showing: the common controls are loaded only then.
  if (tooltip_ || !LoadCommonControls()) return;
  tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0,
                               0, Handle(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (tooltip_) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = Handle();
    tool.uId = 1;
    std::wstring hint(kMakerLogoHint.begin(), kMakerLogoHint.end());  // copied by the tooltip
    tool.lpszText = hint.data();
    ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

void AboutWindow::SetCaption(const std::u16string& caption) { ::SetWindowTextW(Handle(), AsWide(caption)); }

RECT AboutWindow::LogoRect() const {
  const int left = ScaleToDpi(kMakerLogoLeft, dpi_);
  const int top = ScaleToDpi(kMakerLogoTop, dpi_);
  return {left, top, left + ScaleToDpi(kMakerLogoWidth, dpi_), top + ScaleToDpi(kMakerLogoHeight, dpi_)};
}

bool AboutWindow::OverLogo(POINT client) const {
  const RECT logo = LogoRect();
  return ::PtInRect(&logo, client) != FALSE;
}

void AboutWindow::Layout() {
  dpi_ = DpiOf(Handle());
  const SIZE frame = FrameSizeForClient({ScaleToDpi(kArtworkWidth, dpi_), ScaleToDpi(kArtworkHeight, dpi_)}, kStyle,
                                        kExStyle, dpi_);
  CentreInWorkArea(Handle(), frame);
  if (tooltip_) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = Handle();
    tool.uId = 1;
    tool.rect = LogoRect();
    ::SendMessageW(tooltip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

void AboutWindow::ShowModal() {
  result_ = ModalResult::None;
  pressed_ = false;
  MakeTooltip();
  Layout();
  ShowModally(Handle(), nullptr, [this] { return result_ != ModalResult::None; }, [] { Trace("about visible"); });
}

void AboutWindow::Paint() {
  PAINTSTRUCT paint;
  const HDC dc = ::BeginPaint(Handle(), &paint);
  RECT client;
  ::GetClientRect(Handle(), &client);
  // Drawn off screen first, so that a repaint does not flicker through its layers.
  const UniqueDc buffer(::CreateCompatibleDC(dc));
  const UniqueBitmap picture(::CreateCompatibleBitmap(dc, client.right, client.bottom));
  if (buffer && picture) {
    const ScopedSelectObject select(buffer.Get(), picture.Get());
    DrawProductArtwork(buffer.Get(), dpi_, ArtworkUse::About);
    const RECT logo = LogoRect();
    DrawMakerLogo(buffer.Get(), logo.left, logo.top, dpi_);
    ::BitBlt(dc, 0, 0, client.right, client.bottom, buffer.Get(), 0, 0, SRCCOPY);
  }
  ::EndPaint(Handle(), &paint);
}

LRESULT AboutWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the picture covers everything
    case WM_SHOWWINDOW:
      if (wParam && lParam == 0 && logic_) logic_->BecameVisible();
      break;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        POINT at{};
        ::GetCursorPos(&at);
        ::ScreenToClient(Handle(), &at);
        ::SetCursor(::LoadCursorW(nullptr, OverLogo(at) ? IDC_HAND : IDC_ARROW));
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN:
      pressed_ = true;
      return 0;
    case WM_LBUTTONUP: {
      // A click is a press and a release on the window, as the picture controls count it.
      if (!std::exchange(pressed_, false) || !logic_) return 0;
      const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      RECT client;
      ::GetClientRect(Handle(), &client);
      if (!::PtInRect(&client, at)) return 0;
      if (OverLogo(at)) {
        Trace("about logo click");
        logic_->LogoClick();
      } else {
        Trace("about artwork click");
        logic_->ArtworkClick();
      }
      return 0;
    }
    case WM_CLOSE:
      if (logic_) logic_->CloseRequested();
      return 0;
    case WM_DPICHANGED:
      Layout();
      ::InvalidateRect(Handle(), nullptr, FALSE);
      return 0;
    default:
      break;
  }
  return Window::OnMessage(message, wParam, lParam);
}

}  // namespace wrenfold::win32
