#include "views/OptionsControls.h"

#include <commctrl.h>

#include <array>
#include <exception>
#include <string_view>
#include <string>
#include <utility>

#include "views/CaptionDrawing.h"
#include "views/Controls.h"
#include "views/Dpi.h"

namespace wrenfold::win32 {
namespace {

enum ControlId : int {
  kPageControlId = 200,
  kCommonPageId,
  kSpecialPageId,
  kStatusBarId,
  kShortcutsPageId,
  kAdvancedPageId,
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
  kDestinationPictureId = 240,
  kReplMinWithTrayPictureId,
  kHideByRCPictureId,
  kCloseGroupId = 250,
  kCloseToTrayId,
  kLogonGroupId,
  kStartElevatedId,
  kStartElevatedNoteId,
};

// The window at 96 DPI. Places on a page are relative to the page; those in a group box to the box.
constexpr SIZE kClient{449, 342};
constexpr Place kPageControl{0, 0, 449, 289};
constexpr Place kHideOptions{9, 3, 421, 166};
constexpr POINT kInHideOptions{kHideOptions.x, kHideOptions.y};
constexpr Place kMiscellaneous{9, 175, 421, 74};
constexpr POINT kInMiscellaneous{kMiscellaneous.x, kMiscellaneous.y};
constexpr Place kStartAtLogon = Within(kInMiscellaneous, {16, 24, 386, 17});
constexpr Place kSkipAnimation = Within(kInMiscellaneous, {16, 47, 382, 18});
// The Advanced page.
constexpr Place kCloseGroup{9, 3, 421, 50};
constexpr Place kCloseToTray = Within({kCloseGroup.x, kCloseGroup.y}, {16, 22, 386, 17});
constexpr Place kLogonGroup{9, 59, 421, 134};
constexpr POINT kInLogonGroup{kLogonGroup.x, kLogonGroup.y};
constexpr Place kStartElevated = Within(kInLogonGroup, {16, 22, 386, 17});
constexpr Place kStartElevatedNotePlace = Within(kInLogonGroup, {33, 44, 376, 82});  // room for five lines
constexpr std::array<Place, 3> kButtons{{{8, 295, 75, 25}, {282, 295, 75, 25}, {363, 295, 75, 25}}};
constexpr Place kStatusBar{0, 323, 449, 19};
constexpr int kFontHeight = 13;

constexpr HidingOptionsGroup::Form kHidingOptions{
    .destination = Within(kInHideOptions, {16, 20, 366, 41}),
    .replMinWithTray = Within(kInHideOptions, {16, 71, 402, 17}),
    .hideByRC = Within(kInHideOptions, {16, 94, 366, 19}),
    .showOnFocusSteal = Within(kInHideOptions, {16, 119, 366, 18}),
    .popupsSecondLine = Within(kInHideOptions, {32, 138, 129, 16}),
    .replMinWithTrayCaption = L"Minimize to tray by left clicking the Windows Minimize (   ) button",
    .hideByRCCaption = L"Hide by right clicking on the Windows Close (   ) button",
    .showOnFocusStealCaption = L"Show pop up windows for programs that are minimized to",
    .popupsSecondLineCaption = L" the tray or are hidden",
    .popupsSecondLineCentred = true,
    .ids = {.destinationCaption = kDestinationCaptionId,
            .destinationFrame = kDestinationFrameId,
            .destinationTray = kDestinationTrayId,
            .destinationHide = kDestinationHideId,
            .replMinWithTray = kReplMinWithTrayId,
            .hideByRC = kHideByRCId,
            .showOnFocusSteal = kShowOnFocusStealId,
            .popupsSecondLine = kPopupsSecondLineId,
            .destinationPicture = kDestinationPictureId,
            .replMinWithTrayPicture = kReplMinWithTrayPictureId,
            .hideByRCPicture = kHideByRCPictureId},
};

std::wstring Wide(std::u16string_view text) { return {text.begin(), text.end()}; }

}  // namespace

bool OptionsPageWindow::Create(HWND parent, const wchar_t* caption, const HidingOptionsGroup* hidingOptions) {
  hidingOptions_ = hidingOptions;
  if (!Window::Create(L"TfrmOptionsPage", caption, WS_CHILD, WS_EX_CONTROLPARENT, 0, 0, parent)) {
    return false;
  }
  return true;
}

LRESULT OptionsPageWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && onCommand) {
    onCommand(LOWORD(wParam), HIWORD(wParam));
    return 0;
  }
  if (message == WM_DRAWITEM && hidingOptions_ &&
      hidingOptions_->DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) {
    return TRUE;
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


OptionsControls::OptionsControls() : hidingOptions_(kHidingOptions) {}

bool OptionsControls::Create(HWND window, SettingsEditor& logic) {
  window_ = window;
  if (!LoadCommonControls()) return false;

  pageControl_ = CreateControl(window, WC_TABCONTROLW, L"", WS_CLIPSIBLINGS | WS_TABSTOP, kPageControlId);
  if (!pageControl_ || !common_.Create(window, L"Common", &hidingOptions_) ||
      !special_.Create(window, L"Special settings") || !shortcuts_.Create(window, L"Shortcuts") ||
      !advanced_.Create(window, Wide(kAdvancedPageName).c_str())) {
    return false;
  }
  ::SetWindowLongPtrW(common_.Handle(), GWLP_ID, kCommonPageId);
  ::SetWindowLongPtrW(special_.Handle(), GWLP_ID, kSpecialPageId);
  ::SetWindowLongPtrW(shortcuts_.Handle(), GWLP_ID, kShortcutsPageId);
  ::SetWindowLongPtrW(advanced_.Handle(), GWLP_ID, kAdvancedPageId);
  // Help topics for F1: the page control's own, and each page's.
  ::SetWindowContextHelpId(pageControl_, kCommonHelpContext);
  ::SetWindowContextHelpId(common_.Handle(), kCommonHelpContext);
  ::SetWindowContextHelpId(special_.Handle(), kSpecialSettingsHelpContext);
  ::SetWindowContextHelpId(shortcuts_.Handle(), kCommonHelpContext);
  ::SetWindowContextHelpId(advanced_.Handle(), kCommonHelpContext);
  if (!specialPage_.Create(logic, special_.Handle()) || !shortcutFields_.Create(shortcuts_.Handle())) return false;
  const std::wstring advancedName = Wide(kAdvancedPageName);
  for (const wchar_t* name : {L"Common", L"Special settings", L"Shortcuts", advancedName.c_str()}) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(name);
    ::SendMessageW(pageControl_, TCM_INSERTITEMW, static_cast<WPARAM>(::SendMessageW(pageControl_, TCM_GETITEMCOUNT, 0, 0)),
                   reinterpret_cast<LPARAM>(&item));
  }
  buttons_[0] = CreateControl(window, WC_BUTTONW, L"Help", BS_PUSHBUTTON | WS_TABSTOP, static_cast<int>(OptionsCommand::Help));
  buttons_[1] = CreateControl(window, WC_BUTTONW, L"Save", BS_PUSHBUTTON | WS_TABSTOP,
                        static_cast<int>(OptionsCommand::Ok));
  buttons_[2] = CreateControl(window, WC_BUTTONW, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP,
                        static_cast<int>(OptionsCommand::Cancel));
  statusBar_ = CreateControl(window, STATUSCLASSNAMEW, L"", CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER, kStatusBarId);
  ::SendMessageW(statusBar_, SB_SIMPLE, TRUE, 0);

  // The Common page. Pictures lie on captions and captions on frames: what lies on top is made
  // first, and what lies beneath leaves it out of its painting (WS_CLIPSIBLINGS).
  const HWND page = common_.Handle();
  constexpr DWORD kUnder = WS_CLIPSIBLINGS;
  hidingOptions_.CreatePictures(page);
  hidingOptions_.CreateOptions();
  const auto box = [&](std::wstring_view caption, DWORD style, int id) {
    return CreateControl(page, WC_BUTTONW, caption, BS_AUTOCHECKBOX | WS_TABSTOP | kUnder | style, id);
  };
  startAtLogon_ = box(L"Start Wrenfold at logon", WS_GROUP, kStartAtLogonId);
  skipAnimation_ = box(L"Skip Windows animation to minimize, hide, or restore window", 0, kSkipAnimationId);
  hidingOptions_.CreateFrame();
  hideOptions_ = CreateControl(page, WC_BUTTONW, L"Hide Window Options", BS_GROUPBOX | kUnder, kHideOptionsId);
  miscellaneous_ = CreateControl(page, WC_BUTTONW, L"Miscellaneous", BS_GROUPBOX | kUnder, kMiscellaneousId);
  if (!hidingOptions_.Created()) return false;
  common_.onCommand = [this](int id, int code) {
    if (id == kStartAtLogonId && code == BN_CLICKED && onStartAtLogonToggled) onStartAtLogonToggled();
  };

  // The Advanced page.
  const HWND advanced = advanced_.Handle();
  const auto advancedBox = [&](std::u16string_view caption, int id) {
    return CreateControl(advanced, WC_BUTTONW, Wide(caption), BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP | kUnder, id);
  };
  closeToTray_ = advancedBox(kCloseToTrayCaption, kCloseToTrayId);
  startElevated_ = advancedBox(kStartElevatedCaption, kStartElevatedId);
  startElevatedNote_ = CreateControl(advanced, WC_STATICW, Wide(kStartElevatedNote), SS_LEFT | kUnder, kStartElevatedNoteId);
  closeGroup_ = CreateControl(advanced, WC_BUTTONW, L"Caption buttons", BS_GROUPBOX | kUnder, kCloseGroupId);
  logonGroup_ = CreateControl(advanced, WC_BUTTONW, L"At logon", BS_GROUPBOX | kUnder, kLogonGroupId);

  for (HWND control : {startAtLogon_, skipAnimation_, hideOptions_, miscellaneous_, closeToTray_, startElevated_,
                       startElevatedNote_, closeGroup_, logonGroup_}) {
    if (!control) return false;
  }
  for (HWND control : buttons_) {
    if (!control) return false;
  }
  if (!statusBar_) return false;

  // Tab order is z-order: the pages, the page control's tabs, Help, Save, Cancel. The pages lie on
  // the page control, which leaves them out of its painting.
  HWND after = HWND_TOP;
  for (HWND control : {common_.Handle(), special_.Handle(), shortcuts_.Handle(), advanced_.Handle(), pageControl_,
                       buttons_[0],
                       buttons_[1], buttons_[2], statusBar_}) {
    ::SetWindowPos(control, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = control;
  }

  // A new window: the pop-up option and "Hide by right clicking" ticked, starting at logon too.
  SetChecked(OptionsCheckBox::HideByRC, true);
  SetChecked(OptionsCheckBox::ShowOnFocusSteal, true);
  SetChecked(OptionsCheckBox::StartAtLogon, true);
  Subclass(Box(OptionsCheckBox::ShowOnFocusSteal), &OptionsControls::PopupsBoxProc, 1,
                      reinterpret_cast<DWORD_PTR>(this));

  hidingOptions_.AddHints(window);
  SelectPage(0);
  return true;
}

SIZE OptionsControls::ClientSize() const { return {ScaleToDpi(kClient.cx, dpi_), ScaleToDpi(kClient.cy, dpi_)}; }

void OptionsControls::Layout(UINT dpi) {
  dpi_ = dpi;
  font_ = CreateDialogFont(kFontHeight, dpi);
  const auto place = [&](HWND control, const Place& at) { PlaceControl(control, at, font_.Get(), dpi); };

  place(pageControl_, kPageControl);
  RECT display{0, 0, ScaleToDpi(kPageControl.width, dpi), ScaleToDpi(kPageControl.height, dpi)};
  ::SendMessageW(pageControl_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  for (HWND page : {common_.Handle(), special_.Handle(), shortcuts_.Handle(), advanced_.Handle()}) {
    ::MoveWindow(page, display.left, display.top, display.right - display.left, display.bottom - display.top, TRUE);
  }
  specialPage_.Layout(dpi, {display.right - display.left, display.bottom - display.top});
  shortcutFields_.Layout(dpi, {display.right - display.left, display.bottom - display.top});
  place(hideOptions_, kHideOptions);
  place(miscellaneous_, kMiscellaneous);
  hidingOptions_.Layout(dpi, font_.Get());
  place(startAtLogon_, kStartAtLogon);
  place(skipAnimation_, kSkipAnimation);
  place(closeGroup_, kCloseGroup);
  place(closeToTray_, kCloseToTray);
  place(logonGroup_, kLogonGroup);
  place(startElevated_, kStartElevated);
  place(startElevatedNote_, kStartElevatedNotePlace);
  for (std::size_t i = 0; i < buttons_.size(); ++i) place(buttons_[i], kButtons[i]);
  place(statusBar_, kStatusBar);
  ::SendMessageW(statusBar_, SB_SETMINHEIGHT, static_cast<WPARAM>(ScaleToDpi(kStatusBar.height, dpi)), 0);

  for (std::size_t i = 0; i < buttons_.size(); ++i) SetButtonGlyph(buttons_[i], static_cast<ButtonGlyph>(i), glyphs_[i], dpi_);
  ::InvalidateRect(window_, nullptr, TRUE);
}

void OptionsControls::SelectPage(int index) {
  ::SendMessageW(pageControl_, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  ShowActivePage();
}

int OptionsControls::ActivePage() const { return static_cast<int>(::SendMessageW(pageControl_, TCM_GETCURSEL, 0, 0)); }

void OptionsControls::ShowActivePage() {
  const int active = ActivePage();
  const auto show = [active](const OptionsPageWindow& page, OptionsPage which) {
    ::ShowWindow(page.Handle(), active == static_cast<int>(which) ? SW_SHOWNA : SW_HIDE);
  };
  show(special_, OptionsPage::SpecialSettings);
  show(shortcuts_, OptionsPage::Shortcuts);
  show(advanced_, OptionsPage::Advanced);
  // Any other answer (none selected) shows the first page.
  const bool common = active != static_cast<int>(OptionsPage::SpecialSettings) &&
                      active != static_cast<int>(OptionsPage::Shortcuts) &&
                      active != static_cast<int>(OptionsPage::Advanced);
  ::ShowWindow(common_.Handle(), common ? SW_SHOWNA : SW_HIDE);
}

HWND OptionsControls::Box(OptionsCheckBox box) const {
  switch (box) {
    case OptionsCheckBox::ReplMinWithTray: return hidingOptions_.Box(HidingOptionsGroup::CheckBox::ReplMinWithTray);
    case OptionsCheckBox::HideByRC: return hidingOptions_.Box(HidingOptionsGroup::CheckBox::HideByRC);
    case OptionsCheckBox::ShowOnFocusSteal: return hidingOptions_.Box(HidingOptionsGroup::CheckBox::ShowOnFocusSteal);
    case OptionsCheckBox::SkipAnimation: return skipAnimation_;
    case OptionsCheckBox::StartAtLogon: return startAtLogon_;
    case OptionsCheckBox::CloseToTray: return closeToTray_;
    case OptionsCheckBox::StartElevated: return startElevated_;
  }
  return nullptr;
}

void OptionsControls::SetEnabled(OptionsCheckBox box, bool enabled) { ::EnableWindow(Box(box), enabled ? TRUE : FALSE); }

void OptionsControls::SetChecked(OptionsCheckBox box, bool checked) {
  SetButtonChecked(Box(box), checked);
}

bool OptionsControls::Checked(OptionsCheckBox box) const {
  return ButtonChecked(Box(box));
}

void OptionsControls::SetTrayingDestination(int itemIndex) { hidingOptions_.SetDestination(itemIndex); }

int OptionsControls::TrayingDestination() const { return hidingOptions_.Destination(-1); }

void OptionsControls::SetStatusText(const std::u16string& text) {
  const std::wstring wide(text.begin(), text.end());
  ::SendMessageW(statusBar_, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(wide.c_str()));
}

LRESULT CALLBACK OptionsControls::PopupsBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                DWORD_PTR data) noexcept {
  auto* self = reinterpret_cast<OptionsControls*>(data);
  const auto report = [box](const std::function<void()>& handler) {
    try {
      if (handler) handler();
    } catch (const std::exception& error) {
      ShowErrorBox(box, error.what());
    } catch (...) {
      ShowErrorBox(box, "Unexpected error");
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
