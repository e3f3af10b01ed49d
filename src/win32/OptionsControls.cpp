#include "win32/OptionsControls.h"

#include <commctrl.h>

#include <array>
#include <exception>
#include <string_view>
#include <utility>

#include "win32/CaptionDrawing.h"
#include "win32/Controls.h"
#include "win32/Dpi.h"

namespace wrenfold::win32 {
namespace {

struct Place {
  int x, y, width, height;
};

constexpr Place Within(POINT parent, Place place) {
  return {parent.x + place.x, parent.y + place.y, place.width, place.height};
}

// The window at 96 DPI. Places on a page are relative to the page; those in a group box to the box.
constexpr SIZE kClient{449, 342};
constexpr Place kPageControl{0, 0, 449, 289};
constexpr Place kHideOptions{9, 3, 421, 166};  // TntGroupBox1
constexpr POINT kInHideOptions{kHideOptions.x, kHideOptions.y};
constexpr Place kDestination = Within(kInHideOptions, {16, 20, 366, 41});  // rgTrayingDestination
constexpr Place kReplMinWithTray = Within(kInHideOptions, {16, 71, 402, 17});
constexpr Place kHideByRC = Within(kInHideOptions, {16, 94, 366, 19});
constexpr Place kShowOnFocusSteal = Within(kInHideOptions, {16, 119, 366, 18});
constexpr Place kPopupsSecondLine = Within(kInHideOptions, {32, 138, 129, 16});  // TntLabel1
constexpr Place kMiscellaneous{9, 175, 421, 74};                                // TntGroupBox2
constexpr POINT kInMiscellaneous{kMiscellaneous.x, kMiscellaneous.y};
constexpr Place kStartAtLogon = Within(kInMiscellaneous, {16, 24, 386, 17});
constexpr Place kSkipAnimation = Within(kInMiscellaneous, {16, 47, 382, 18});
constexpr std::array<Place, 3> kButtons{{{8, 295, 75, 25}, {282, 295, 75, 25}, {363, 295, 75, 25}}};
constexpr Place kStatusBar{0, 323, 449, 19};
constexpr int kPictureSize = 10;
constexpr int kFontHeight = 13;

constexpr std::wstring_view kDestinationCaption = L"Right click on \"Minimize\" (    ) button will:";
constexpr std::wstring_view kReplMinWithTrayCaption = L"Minimize to tray by left clicking the Windows Minimize (   ) button";
constexpr std::wstring_view kHideByRCCaption = L"Hide by right clicking on the Windows Close (   ) button";

enum ControlId : int {
  kPageControlId = 200,
  kCommonPageId,
  kSpecialPageId,
  kStatusBarId,
  kDestinationTrayId = 210,
  kDestinationHideId,
  kReplMinWithTrayId,
  kHideByRCId,
  kShowOnFocusStealId,
  kSkipAnimationId,
  kStartAtLogonId,
  kDestinationCaptionId = 230,
  kDestinationFrameId,
  kPopupsSecondLineId,
  kHideOptionsId,
  kMiscellaneousId,
  kImgMin2Id = 240,
  kImgMin1Id,
  kImgClose1Id,
};

}  // namespace

bool OptionsPageWindow::Create(HWND parent, const wchar_t* caption) {
  if (!Window::Create(L"TfrmOptionsPage", caption, WS_CHILD, WS_EX_CONTROLPARENT, 0, 0, parent)) {
    return false;
  }
  return true;
}

LRESULT OptionsPageWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWITEM) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    const int id = static_cast<int>(item->CtlID);
    if (id >= kImgMin2Id && id <= kImgClose1Id) {
      DrawCaptionButton(item->hDC, item->rcItem, id == kImgClose1Id ? CaptionSign::Close : CaptionSign::Minimize);
      return TRUE;
    }
    if (id == kDestinationCaptionId || id == kPopupsSecondLineId) {
      // Labels with their text centred: the radio group's caption over its frame's top line, and
      // the second line of the pop-up option's caption.
      PaintLabel(*item, true);
      return TRUE;
    }
  }
  if (message == WM_NOTIFY) {
    const auto* draw = reinterpret_cast<const NMCUSTOMDRAW*>(lParam);
    const auto id = static_cast<int>(draw->hdr.idFrom);
    if (draw->hdr.code == NM_CUSTOMDRAW && id >= kReplMinWithTrayId && id <= kStartAtLogonId) {
      // The check boxes' captions are ours: they fit their boxes, and pictures sit in their gaps.
      if (draw->dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYPOSTPAINT;
      if (draw->dwDrawStage == CDDS_POSTPAINT) PaintCheckBoxCaption(draw->hdr.hwndFrom, draw->hdc, draw->rc);
      return CDRF_DODEFAULT;
    }
  }
  return Window::OnMessage(message, wParam, lParam);
}

namespace {

// comctl32.dll is no known DLL, and it imports others that are not either: imported statically it
// would be resolved before our first line runs, with the program's own folder searched first.
// Loaded here instead, once the search is limited to the system folder (the manifest still binds
// it to the side-by-side Common Controls 6). Its window classes are registered by the call.
struct CommonControls {
  BOOL(WINAPI* setSubclass)(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR) = nullptr;
  BOOL(WINAPI* removeSubclass)(HWND, SUBCLASSPROC, UINT_PTR) = nullptr;
  LRESULT(WINAPI* defSubclassProc)(HWND, UINT, WPARAM, LPARAM) = nullptr;
  bool ready = false;
};

template <typename Function>
void Find(HMODULE library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
}

const CommonControls& Comctl() {
  static const CommonControls loaded = [] {
    CommonControls found;
    const HMODULE library = ::LoadLibraryExW(L"comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library == nullptr) return found;
    BOOL(WINAPI * init)(const INITCOMMONCONTROLSEX*) = nullptr;
    Find(library, "InitCommonControlsEx", init);
    Find(library, "SetWindowSubclass", found.setSubclass);
    Find(library, "RemoveWindowSubclass", found.removeSubclass);
    Find(library, "DefSubclassProc", found.defSubclassProc);
    const INITCOMMONCONTROLSEX classes{sizeof classes, ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    found.ready = init != nullptr && init(&classes) != FALSE && found.setSubclass && found.removeSubclass &&
                  found.defSubclassProc;
    return found;
  }();
  return loaded;
}

BOOL Subclass(HWND window, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data) {
  return Comctl().setSubclass(window, proc, id, data);
}
BOOL Unsubclass(HWND window, SUBCLASSPROC proc, UINT_PTR id) {
  return Comctl().removeSubclass(window, proc, id);
}
LRESULT DefaultSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Comctl().defSubclassProc(window, message, wParam, lParam);
}

}  // namespace

bool OptionsControls::Create(HWND window) {
  window_ = window;
  if (!Comctl().ready) return false;

  pageControl_ = CreateControl(window, WC_TABCONTROLW, L"", WS_CLIPSIBLINGS | WS_TABSTOP, kPageControlId);
  if (!pageControl_ || !common_.Create(window, L"Common") || !special_.Create(window, L"Special settings")) return false;
  ::SetWindowLongPtrW(common_.Handle(), GWLP_ID, kCommonPageId);
  ::SetWindowLongPtrW(special_.Handle(), GWLP_ID, kSpecialPageId);
  // Help topics for F1: the page control's own, and each page's.
  ::SetWindowContextHelpId(pageControl_, kCommonHelpContext);
  ::SetWindowContextHelpId(common_.Handle(), kCommonHelpContext);
  ::SetWindowContextHelpId(special_.Handle(), kSpecialSettingsHelpContext);
  if (!specialPage_.Create(special_.Handle())) return false;
  for (const wchar_t* name : {L"Common", L"Special settings"}) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(name);
    ::SendMessageW(pageControl_, TCM_INSERTITEMW, static_cast<WPARAM>(::SendMessageW(pageControl_, TCM_GETITEMCOUNT, 0, 0)),
                   reinterpret_cast<LPARAM>(&item));
  }
  buttons_[0] = CreateControl(window, WC_BUTTONW, L"Help", BS_PUSHBUTTON | WS_TABSTOP, static_cast<int>(OptionsCommand::bHelp));
  buttons_[1] = CreateControl(window, WC_BUTTONW, L"Save", BS_PUSHBUTTON | WS_TABSTOP,
                        static_cast<int>(OptionsCommand::TntBitBtnOk));
  buttons_[2] = CreateControl(window, WC_BUTTONW, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP,
                        static_cast<int>(OptionsCommand::TntBitBtnCancel));
  statusBar_ = CreateControl(window, STATUSCLASSNAMEW, L"", CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER, kStatusBarId);
  ::SendMessageW(statusBar_, SB_SIMPLE, TRUE, 0);

  // The Common page. Pictures lie on captions and captions on frames: what lies on top is made
  // first, and what lies beneath leaves it out of its painting (WS_CLIPSIBLINGS).
  const HWND page = common_.Handle();
  constexpr DWORD kUnder = WS_CLIPSIBLINGS;
  pictures_[0] = CreateControl(page, WC_STATICW, L"", SS_OWNERDRAW | SS_NOTIFY, kImgMin2Id);
  pictures_[1] = CreateControl(page, WC_STATICW, L"", SS_OWNERDRAW | SS_NOTIFY, kImgMin1Id);
  pictures_[2] = CreateControl(page, WC_STATICW, L"", SS_OWNERDRAW | SS_NOTIFY, kImgClose1Id);
  destinationCaption_ = CreateControl(page, WC_STATICW, kDestinationCaption, SS_OWNERDRAW | kUnder, kDestinationCaptionId);
  destinations_[0] = CreateControl(page, WC_BUTTONW, L"Minimize to tray", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | kUnder,
                             kDestinationTrayId);
  destinations_[1] = CreateControl(page, WC_BUTTONW, L"Hide", BS_AUTORADIOBUTTON | kUnder, kDestinationHideId);
  const auto box = [&](OptionsCheckBox which, std::wstring_view caption, DWORD style, int id) {
    boxes_[static_cast<std::size_t>(which)] =
        CreateControl(page, WC_BUTTONW, caption, BS_AUTOCHECKBOX | WS_TABSTOP | kUnder | style, id);
  };
  box(OptionsCheckBox::cbReplMinWithTray, kReplMinWithTrayCaption, WS_GROUP, kReplMinWithTrayId);
  box(OptionsCheckBox::cbHideByRC, kHideByRCCaption, 0, kHideByRCId);
  box(OptionsCheckBox::cbShowOnFocusSteal, L"Show pop up windows for programs that are minimized to", 0,
      kShowOnFocusStealId);
  popupsSecondLine_ =
      CreateControl(page, WC_STATICW, L" the tray or are hidden", SS_OWNERDRAW | kUnder, kPopupsSecondLineId);
  box(OptionsCheckBox::cbStartAtLogon, L"Start Wrenfold at logon", WS_GROUP, kStartAtLogonId);
  box(OptionsCheckBox::cbSkipAnimation, L"Skip Windows animation to minimize, hide, or restore window", 0,
      kSkipAnimationId);
  destinationFrame_ = CreateControl(page, WC_BUTTONW, L"", BS_GROUPBOX | kUnder, kDestinationFrameId);
  hideOptions_ = CreateControl(page, WC_BUTTONW, L"Hide Window Options", BS_GROUPBOX | kUnder, kHideOptionsId);
  miscellaneous_ = CreateControl(page, WC_BUTTONW, L"Miscellaneous", BS_GROUPBOX | kUnder, kMiscellaneousId);
  for (HWND control : {pictures_[0], pictures_[1], pictures_[2], destinationCaption_, destinations_[0],
                       destinations_[1], popupsSecondLine_, destinationFrame_, hideOptions_, miscellaneous_}) {
    if (!control) return false;
  }
  for (HWND control : boxes_) {
    if (!control) return false;
  }
  for (HWND control : buttons_) {
    if (!control) return false;
  }
  if (!statusBar_) return false;

  // Tab order is z-order: the pages, the page control's tabs, Help, Save, Cancel. The pages lie on
  // the page control, which leaves them out of its painting.
  HWND after = HWND_TOP;
  for (HWND control : {common_.Handle(), special_.Handle(), pageControl_, buttons_[0], buttons_[1], buttons_[2],
                       statusBar_}) {
    ::SetWindowPos(control, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = control;
  }

  // A new window: the pop-up option and "Hide by right clicking" ticked, starting at logon too.
  SetChecked(OptionsCheckBox::cbHideByRC, true);
  SetChecked(OptionsCheckBox::cbShowOnFocusSteal, true);
  SetChecked(OptionsCheckBox::cbStartAtLogon, true);
  Subclass(Box(OptionsCheckBox::cbShowOnFocusSteal), &OptionsControls::PopupsBoxProc, 1,
                      reinterpret_cast<DWORD_PTR>(this));

  // Owned by the window, the tooltip window goes with it.
  tooltips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0,
                                0, 0, window, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  const wchar_t* const hints[] = {L"Windows Minimize button", L"Windows Minimize button", L"Windows Close button"};
  for (std::size_t i = 0; tooltips_ && i < pictures_.size(); ++i) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = page;
    tool.uId = reinterpret_cast<UINT_PTR>(pictures_[i]);
    tool.lpszText = const_cast<wchar_t*>(hints[i]);
    ::SendMessageW(tooltips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  SelectPage(0);
  return true;
}

SIZE OptionsControls::ClientSize() const { return {ScaleToDpi(kClient.cx, dpi_), ScaleToDpi(kClient.cy, dpi_)}; }

void OptionsControls::Layout(UINT dpi) {
  dpi_ = dpi;
  const auto scale = [&](int pixels) { return ScaleToDpi(pixels, dpi); };
  font_ = CreateDialogFont(kFontHeight, dpi);
  const auto place = [&](HWND control, const Place& at) {
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    ::MoveWindow(control, scale(at.x), scale(at.y), scale(at.width), scale(at.height), TRUE);
  };

  place(pageControl_, kPageControl);
  RECT display{0, 0, scale(kPageControl.width), scale(kPageControl.height)};
  ::SendMessageW(pageControl_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  for (HWND page : {common_.Handle(), special_.Handle()}) {
    ::MoveWindow(page, display.left, display.top, display.right - display.left, display.bottom - display.top, TRUE);
  }
  specialPage_.Layout(dpi, {display.right - display.left, display.bottom - display.top});
  place(hideOptions_, kHideOptions);
  place(miscellaneous_, kMiscellaneous);
  place(destinationFrame_, kDestination);
  place(Box(OptionsCheckBox::cbReplMinWithTray), kReplMinWithTray);
  place(Box(OptionsCheckBox::cbHideByRC), kHideByRC);
  place(Box(OptionsCheckBox::cbShowOnFocusSteal), kShowOnFocusSteal);
  place(popupsSecondLine_, kPopupsSecondLine);
  place(Box(OptionsCheckBox::cbStartAtLogon), kStartAtLogon);
  place(Box(OptionsCheckBox::cbSkipAnimation), kSkipAnimation);
  for (std::size_t i = 0; i < buttons_.size(); ++i) place(buttons_[i], kButtons[i]);
  place(statusBar_, kStatusBar);
  ::SendMessageW(statusBar_, SB_SETMINHEIGHT, static_cast<WPARAM>(scale(kStatusBar.height)), 0);

  const ScopedGetDC dc(common_.Handle());
  const ScopedSelectObject selected(dc.Get(), font_.Get());
  const int left = scale(kDestination.x), top = scale(kDestination.y);
  const RECT frame{left, top, left + scale(kDestination.width), top + scale(kDestination.height)};
  LayoutRadioGroup(dc.Get(), font_.Get(), frame, destinationCaption_, kDestinationCaption, destinations_, dpi_);
  PlacePictures(dc.Get());

  for (std::size_t i = 0; i < buttons_.size(); ++i) SetButtonGlyph(buttons_[i], static_cast<ButtonGlyph>(i), glyphs_[i], dpi_);
  ::InvalidateRect(window_, nullptr, TRUE);
}

void OptionsControls::PlacePictures(HDC dc) {
  const int size = ScaleToDpi(kPictureSize, dpi_);
  const auto put = [&](HWND picture, int middleX, int middleY) {
    ::MoveWindow(picture, middleX - size / 2, middleY - size / 2, size, size, TRUE);
  };
  const auto rectOf = [&](HWND control) {
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, common_.Handle(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  };
  // The radio group's caption is centred in its label.
  const RECT caption = rectOf(destinationCaption_);
  const int captionText = caption.left + (caption.right - caption.left - TextWidthIn(dc, kDestinationCaption)) / 2;
  put(pictures_[0], captionText + GapInCaption(dc, kDestinationCaption, caption.right - caption.left),
      (caption.top + caption.bottom) / 2);
  // Single-line check boxes centre their text vertically.
  const std::pair<OptionsCheckBox, std::wstring_view> boxes[] = {
      {OptionsCheckBox::cbReplMinWithTray, kReplMinWithTrayCaption}, {OptionsCheckBox::cbHideByRC, kHideByRCCaption}};
  for (std::size_t i = 0; i < 2; ++i) {
    const HWND box = Box(boxes[i].first);
    const RECT rect = rectOf(box);
    put(pictures_[i + 1], rect.left + GapInCheckBox(box, dc, boxes[i].second),
        (rect.top + rect.bottom) / 2);
  }
}

void OptionsControls::SelectPage(int index) {
  ::SendMessageW(pageControl_, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  ShowActivePage();
}

int OptionsControls::ActivePage() const { return static_cast<int>(::SendMessageW(pageControl_, TCM_GETCURSEL, 0, 0)); }

void OptionsControls::ShowActivePage() {
  const bool common = ActivePage() != static_cast<int>(OptionsPage::SpecialSettings);
  ::ShowWindow(common_.Handle(), common ? SW_SHOWNA : SW_HIDE);
  ::ShowWindow(special_.Handle(), common ? SW_HIDE : SW_SHOWNA);
}

void OptionsControls::SetChecked(OptionsCheckBox box, bool checked) {
  SetButtonChecked(Box(box), checked);
}

bool OptionsControls::Checked(OptionsCheckBox box) const {
  return ButtonChecked(Box(box));
}

void OptionsControls::SetTrayingDestination(int itemIndex) {
  SetRadioIndex(destinations_, itemIndex);
}

int OptionsControls::TrayingDestination() const {
  return RadioIndex(destinations_, -1);
}

void OptionsControls::SetStatusText(const std::u16string& text) {
  const std::wstring wide(text.begin(), text.end());
  ::SendMessageW(statusBar_, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(wide.c_str()));
}

LRESULT CALLBACK OptionsControls::PopupsBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                DWORD_PTR data) noexcept {
  auto* self = reinterpret_cast<OptionsControls*>(data);
  const auto report = [](const std::function<void()>& handler) {
    try {
      if (handler) handler();
    } catch (const std::exception& error) {
      ShowErrorBox(error.what());
    } catch (...) {
      ShowErrorBox("Unexpected error");
    }
  };
  switch (message) {
    case WM_CHAR:
      // The box toggles on the release of Space, after this character: wait for it.
      if (wParam == L' ') {
        self->spacePending_ = true;
        break;
      } else {
        const LRESULT result = DefaultSubclassProc(box, message, wParam, lParam);
        report(self->onPopupsKeyPress);
        return result;
      }
    case WM_KEYUP: {
      const LRESULT result = DefaultSubclassProc(box, message, wParam, lParam);
      if (wParam == VK_SPACE && std::exchange(self->spacePending_, false)) report(self->onPopupsKeyPress);
      return result;
    }
    case WM_KILLFOCUS:
      self->spacePending_ = false;
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      const LRESULT result = DefaultSubclassProc(box, message, wParam, lParam);
      report(self->onPopupsMouseUp);
      return result;
    }
    case WM_NCDESTROY:
      Unsubclass(box, &OptionsControls::PopupsBoxProc, 1);
      break;
    default:
      break;
  }
  return DefaultSubclassProc(box, message, wParam, lParam);
}

}  // namespace wrenfold::win32
