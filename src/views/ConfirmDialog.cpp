#include "views/ConfirmDialog.h"

#include <algorithm>
#include <cwchar>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Trace.h"
#include "views/Controls.h"
#include "views/Dpi.h"
#include "win32/Win32Text.h"

namespace wrenfold::win32 {
namespace {

struct Box {
  int x, y, width, height;
};

// Client area and controls at 96 DPI: question, picture, check box, Yes, No.
struct Layout {
  SIZE client;
  Box question, picture, box, yes, no;
};
constexpr Layout kSmall{{375, 75}, {47, 8, 320, 30}, {8, 8, 33, 30}, {16, 44, 169, 25}, {215, 44, 75, 25},
                        {296, 44, 75, 25}};
constexpr Layout kLarge{{704, 97}, {47, 8, 649, 41}, {8, 8, 33, 30}, {16, 64, 169, 25}, {543, 64, 75, 25},
                        {624, 64, 75, 25}};

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_DLGFRAME;  // a caption, and no buttons in it
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

// The questions waiting for an answer, the newest last: one asked while another is open is
// answered first.
std::vector<HWND>& OpenQuestions() {
  static std::vector<HWND> open;
  return open;
}

}  // namespace

int ConfirmDialog::Scale(int pixels) const { return ScaleToDpi(pixels, dpi_); }

bool ConfirmDialog::Create(const wchar_t* className, HWND owner) {
  className_ = className;
  owner_ = owner;
  const auto& layout = size_ == Size::Small ? kSmall : kLarge;
  return Window::Create(className, L"Confirmation", kStyle, kExStyle, layout.client.cx, layout.client.cy, owner);
}

void ConfirmDialog::MakeContents() {
  // Made the first time a question is asked: most runs never ask one.
  if (question_ != nullptr || Handle() == nullptr) return;
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  const auto control = [&](const wchar_t* cls, const wchar_t* text, DWORD style, int id) {
    return ::CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, Handle(),
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  };
  const DWORD align = size_ == Size::Small ? SS_CENTER : SS_LEFT;
  question_ = control(L"STATIC", L"Are you sure...?", align | SS_NOPREFIX, 100);
  picture_ = control(L"STATIC", nullptr, SS_ICON, 101);
  ::SendMessageW(picture_, STM_SETICON, reinterpret_cast<WPARAM>(::LoadIconW(nullptr, IDI_QUESTION)), 0);
  // Tab order: the box, Yes, No. Neither button is the default one.
  box_ = control(L"BUTTON", L"Don't Show this message again", BS_AUTOCHECKBOX | BS_MULTILINE | WS_TABSTOP, 102);
  yes_ = control(L"BUTTON", L"Yes", BS_PUSHBUTTON | WS_TABSTOP, IDYES);
  no_ = control(L"BUTTON", L"No", BS_PUSHBUTTON | WS_TABSTOP, IDNO);
  Layout();
}

void ConfirmDialog::Layout() {
  if (question_ == nullptr) return;
  dpi_ = DpiOf(Handle());
  const auto& layout = size_ == Size::Small ? kSmall : kLarge;
  font_ = CreateDialogFont(11, dpi_);
  RECT frame{0, 0, Scale(layout.client.cx), Scale(layout.client.cy)};
  ::AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  // Centred on the screen the dialog is on.
  CentreInWorkArea(Handle(), {frame.right - frame.left, frame.bottom - frame.top});
  const auto place = [&](HWND child, const Box& b) {
    ::MoveWindow(child, Scale(b.x), Scale(b.y), Scale(b.width), Scale(b.height), FALSE);
    ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
  };
  place(picture_, layout.picture);
  place(box_, layout.box);
  place(yes_, layout.yes);
  place(no_, layout.no);
  FitBoxCaption(layout.box.x, layout.yes.x);
  // The question is centred vertically in its box: measure it, then place it.
  place(question_, layout.question);
  wchar_t text[2048] = {};
  ::GetWindowTextW(question_, text, 2048);
  RECT measured{0, 0, Scale(layout.question.width), 0};
  {
    const ScopedGetDC dc(question_);
    const ScopedSelectObject selected(dc.Get(), font_.Get());
    ::DrawTextW(dc.Get(), text, -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  }
  const int boxHeight = Scale(layout.question.height);
  const int textHeight = std::min<int>(measured.bottom, boxHeight);
  ::MoveWindow(question_, Scale(layout.question.x), Scale(layout.question.y) + (boxHeight - textHeight) / 2,
               Scale(layout.question.width), textHeight, TRUE);
}

void ConfirmDialog::FitBoxCaption(int boxLeft, int yesLeft) {
  // Where the font is wider than the box was made for, its caption would wrap and lose its second
  // line: the box grows to the right, short of Yes, to hold it on one line.
  wchar_t caption[128] = {};
  ::GetWindowTextW(box_, caption, 128);
  SIZE extent{};
  {
    const ScopedGetDC dc(box_);
    const ScopedSelectObject selected(dc.Get(), font_.Get());
    ::GetTextExtentPoint32W(dc.Get(), caption, static_cast<int>(std::wcslen(caption)), &extent);
  }
  RECT place{};
  ::GetWindowRect(box_, &place);
  ::MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&place), 2);
  // The check mark (13 pixels at 96 DPI), the gap beside it and a little room at the end.
  const int needed = extent.cx + Scale(13 + 4 + 8);
  const int room = Scale(yesLeft - boxLeft - 8);
  if (needed > place.right - place.left) {
    ::MoveWindow(box_, place.left, place.top, std::min(needed, room), place.bottom - place.top, FALSE);
  }
}

void ConfirmDialog::SetQuestion(const std::u16string& question) {
  MakeContents();
  ::SetWindowTextW(question_, AsWide(question));
  Layout();
}

void ConfirmDialog::SetDontShowAgain(bool checked) {
  MakeContents();
  SetButtonChecked(box_, checked);
}

bool ConfirmDialog::DontShowAgain() const { return box_ != nullptr && ButtonChecked(box_); }

std::unique_ptr<IConfirmDialog> ConfirmDialog::Another() {
  auto another = std::make_unique<ConfirmDialog>(size_);
  if (!another->Create(className_.c_str(), owner_)) return nullptr;
  return another;
}

DialogResult ConfirmDialog::ShowModal() {
  answered_ = false;
  result_ = DialogResult::No;
  MakeContents();
  Layout();
  const std::string window = std::to_string(reinterpret_cast<std::uintptr_t>(Handle()));
  Trace("confirm shown window=" + window);
  // The window the question came from (the settings window, say) takes the keyboard back after,
  // unless an earlier question still waits: that one comes forward, to be answered next. Whatever
  // of ours is open is disabled while this one is asked, an earlier question too.
  open_ = true;
  OpenQuestions().push_back(Handle());
  lastFocus_ = box_;
  ShowModally(Handle(), box_, [this] { return answered_; }, nullptr, [this]() -> HWND {
    std::erase(OpenQuestions(), Handle());
    open_ = false;
    return OpenQuestions().empty() ? nullptr : OpenQuestions().back();
  });
  Trace([&] {
    return std::string("confirm answer=") + (result_ == DialogResult::Yes ? "yes" : "no") +
           " box=" + (DontShowAgain() ? "1" : "0") + " window=" + window;
  });
  return result_;
}

LRESULT ConfirmDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDYES:
          result_ = DialogResult::Yes;
          answered_ = true;
          return 0;
        case IDNO:
        case IDCANCEL:  // Esc
          result_ = DialogResult::No;
          answered_ = true;
          return 0;
        default:
          break;
      }
      break;
    case WM_CLOSE:  // Alt+F4: as No
      result_ = DialogResult::No;
      answered_ = true;
      return 0;
    case WM_ACTIVATE:
      // Back from another question, the keyboard is where it was: Tab and Space go on from there.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = ::GetFocus();
        if (focus && ::IsChild(Handle(), focus)) lastFocus_ = focus;
      } else if (lastFocus_) {
        ::SetFocus(lastFocus_);
        return 0;
      }
      break;
    case WM_DPICHANGED:
      Layout();
      return 0;
    case WM_CTLCOLORSTATIC:
      break;
    default:
      break;
  }
  return Window::OnMessage(message, wParam, lParam);
}

}  // namespace wrenfold::win32
