#include "win32/SpecialSettingsDialog.h"

#include <commctrl.h>

#include <string_view>
#include <vector>

#include "platform/Trace.h"
#include "win32/CaptionDrawing.h"
#include "win32/Controls.h"
#include "win32/Dpi.h"
#include "win32/Win32Text.h"

namespace wrenfold::win32 {
namespace {

struct Place {
  int x, y, width, height;
};

constexpr Place Within(POINT parent, Place place) {
  return {parent.x + place.x, parent.y + place.y, place.width, place.height};
}

// The dialog at 96 DPI. Places in the group box are relative to the box.
constexpr SIZE kClient{386, 241};
constexpr Place kDescriptionLabel{8, 8, 111, 13};
constexpr Place kDescription{125, 5, 252, 21};
constexpr Place kGroup{8, 27, 370, 178};
constexpr POINT kInGroup{kGroup.x, kGroup.y};
constexpr Place kUseWrenfold = Within(kInGroup, {16, 17, 313, 17});
constexpr Place kDestination = Within(kInGroup, {16, 40, 313, 41});
constexpr Place kReplMinWithTray = Within(kInGroup, {16, 87, 313, 17});
constexpr Place kHideByRC = Within(kInGroup, {16, 110, 313, 17});
constexpr Place kShowOnFocusSteal = Within(kInGroup, {16, 133, 313, 17});
constexpr Place kPopupsSecondLine = Within(kInGroup, {32, 150, 90, 13});
constexpr std::array<Place, 3> kButtons{{{219, 208, 75, 25}, {300, 208, 75, 25}, {8, 208, 75, 25}}};
constexpr int kPictureSize = 10;
constexpr int kFontHeight = 11;

constexpr std::wstring_view kDestinationCaption = L"Right click on \"Minimize\" (    ) button will:";
constexpr std::wstring_view kReplMinWithTrayCaption = L"Minimize to tray by left click on the Minimize (    ) button";
constexpr std::wstring_view kHideByRCCaption = L"Hide by right clicking on the Windows Close (    ) button";

// Only a close box. The group boxes leave their inside to the dialog's background: no WS_CLIPCHILDREN.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

enum ControlId : int {
  kDescriptionLabelId = 1200,
  kDescriptionId,
  kGroupId,
  kUseWrenfoldId,
  kReplMinWithTrayId,
  kHideByRCId,
  kShowOnFocusStealId,
  kDestinationCaptionId,
  kDestinationFrameId,
  kDestinationTrayId,
  kDestinationHideId,
  kPopupsSecondLineId,
  kImgMin2Id,
  kImgMin1Id,
  kImgClose1Id,
};

}  // namespace

bool SpecialSettingsDialog::Create(HWND owner) {
  if (!Window::Create(L"TSpecialSettingsForm", L"Settings for:", kStyle, kExStyle, kClient.cx, kClient.cy, owner)) {
    return false;
  }
  const HWND self = Handle();
  // What lies on top is made first; what lies beneath leaves it out of its painting. Tab order
  // is the order of the rest: description, the group's options, Ok, Cancel, Help.
  constexpr DWORD kUnder = WS_CLIPSIBLINGS;
  pictures_[0] = CreateControl(self, WC_STATICW, L"", SS_OWNERDRAW | SS_NOTIFY, kImgMin2Id);
  pictures_[1] = CreateControl(self, WC_STATICW, L"", SS_OWNERDRAW | SS_NOTIFY, kImgMin1Id);
  pictures_[2] = CreateControl(self, WC_STATICW, L"", SS_OWNERDRAW | SS_NOTIFY, kImgClose1Id);
  descriptionLabel_ = CreateControl(self, WC_STATICW, L"Application description:", SS_OWNERDRAW, kDescriptionLabelId);
  description_ = CreateControl(self, WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, kDescriptionId);
  ::SetWindowLongPtrW(description_, GWL_EXSTYLE, WS_EX_CLIENTEDGE);
  const auto box = [&](SpecialCheckBox which, std::wstring_view caption, DWORD style, int id) {
    boxes_[static_cast<std::size_t>(which)] =
        CreateControl(self, WC_BUTTONW, caption, BS_AUTOCHECKBOX | WS_TABSTOP | kUnder | style, id);
  };
  box(SpecialCheckBox::CBUseWrenfold, L"Use Wrenfold for this application", WS_GROUP, kUseWrenfoldId);
  destinationCaption_ = CreateControl(self, WC_STATICW, kDestinationCaption, SS_OWNERDRAW | kUnder, kDestinationCaptionId);
  destinations_[0] = CreateControl(self, WC_BUTTONW, L"Minimize to tray",
                             BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | kUnder, kDestinationTrayId);
  destinations_[1] = CreateControl(self, WC_BUTTONW, L"Hide", BS_AUTORADIOBUTTON | kUnder, kDestinationHideId);
  box(SpecialCheckBox::CBReplMinWithTray, kReplMinWithTrayCaption, WS_GROUP, kReplMinWithTrayId);
  box(SpecialCheckBox::CBHideByRC, kHideByRCCaption, 0, kHideByRCId);
  box(SpecialCheckBox::CBShowOnFocusSteal, L"Show pop up windows for programs that are minimized to the", 0,
      kShowOnFocusStealId);
  popupsSecondLine_ = CreateControl(self, WC_STATICW, L" tray or are hidden", SS_OWNERDRAW | kUnder, kPopupsSecondLineId);
  buttons_[0] = CreateControl(self, WC_BUTTONW, L"Ok", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP,
                        static_cast<int>(SpecialSettingsCommand::TntBitBtnOk));
  buttons_[1] = CreateControl(self, WC_BUTTONW, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP,
                        static_cast<int>(SpecialSettingsCommand::TntBitBtnCancel));
  buttons_[2] = CreateControl(self, WC_BUTTONW, L"Help", BS_PUSHBUTTON | WS_TABSTOP,
                        static_cast<int>(SpecialSettingsCommand::bHelp));
  destinationFrame_ = CreateControl(self, WC_BUTTONW, L"", BS_GROUPBOX | kUnder, kDestinationFrameId);
  group_ = CreateControl(self, WC_BUTTONW, L"Hiding options", BS_GROUPBOX | kUnder, kGroupId);
  for (HWND control : {descriptionLabel_, description_, destinationCaption_, destinations_[0], destinations_[1],
                       popupsSecondLine_, destinationFrame_, group_}) {
    if (!control) return false;
  }
  for (HWND control : boxes_) {
    if (!control) return false;
  }
  for (HWND control : pictures_) {
    if (!control) return false;
  }
  for (HWND control : buttons_) {
    if (!control) return false;
  }

  // As a new dialog is: the box unchecked, "Minimize to tray", the last two options ticked.
  SetChecked(SpecialCheckBox::CBHideByRC, true);
  SetChecked(SpecialCheckBox::CBShowOnFocusSteal, true);
  SetMinimizeDestination(0);

  tooltips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0,
                                0, 0, self, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  const wchar_t* const hints[] = {L"Windows Minimize button", L"Windows Minimize button", L"Windows Close button"};
  for (std::size_t i = 0; tooltips_ && i < pictures_.size(); ++i) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = self;
    tool.uId = reinterpret_cast<UINT_PTR>(pictures_[i]);
    tool.lpszText = const_cast<wchar_t*>(hints[i]);
    ::SendMessageW(tooltips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  Layout(DpiOf(self));
  return true;
}

void SpecialSettingsDialog::Layout(UINT dpi) {
  dpi_ = dpi;
  const auto scale = [&](int pixels) { return ScaleToDpi(pixels, dpi); };
  font_ = CreateDialogFont(kFontHeight, dpi);
  const auto place = [&](HWND control, const Place& at) {
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    ::MoveWindow(control, scale(at.x), scale(at.y), scale(at.width), scale(at.height), TRUE);
  };
  place(descriptionLabel_, kDescriptionLabel);
  place(description_, kDescription);
  place(group_, kGroup);
  place(Box(SpecialCheckBox::CBUseWrenfold), kUseWrenfold);
  place(destinationFrame_, kDestination);
  place(Box(SpecialCheckBox::CBReplMinWithTray), kReplMinWithTray);
  place(Box(SpecialCheckBox::CBHideByRC), kHideByRC);
  place(Box(SpecialCheckBox::CBShowOnFocusSteal), kShowOnFocusSteal);
  place(popupsSecondLine_, kPopupsSecondLine);
  for (std::size_t i = 0; i < buttons_.size(); ++i) place(buttons_[i], kButtons[i]);

  const ScopedGetDC dc(Handle());
  const ScopedSelectObject selected(dc.Get(), font_.Get());
  const int left = scale(kDestination.x), top = scale(kDestination.y);
  const RECT group{left, top, left + scale(kDestination.width), top + scale(kDestination.height)};
  LayoutRadioGroup(dc.Get(), font_.Get(), group, destinationCaption_, kDestinationCaption, destinations_, dpi);
  PlacePictures(dc.Get());

  constexpr ButtonGlyph kGlyphs[] = {ButtonGlyph::Ok, ButtonGlyph::Cancel, ButtonGlyph::Help};
  for (std::size_t i = 0; i < buttons_.size(); ++i) SetButtonGlyph(buttons_[i], kGlyphs[i], glyphs_[i], dpi);

  // The window around the client area, centred on its screen.
  CentreInWorkArea(Handle(), FrameSizeForClient({scale(kClient.cx), scale(kClient.cy)}, kStyle, kExStyle, dpi));
  ::InvalidateRect(Handle(), nullptr, TRUE);
}

void SpecialSettingsDialog::PlacePictures(HDC dc) {
  const int size = ScaleToDpi(kPictureSize, dpi_);
  const auto put = [&](HWND picture, int middleX, int middleY) {
    ::MoveWindow(picture, middleX - size / 2, middleY - size / 2, size, size, TRUE);
  };
  const auto rectOf = [&](HWND control) {
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  };
  const RECT caption = rectOf(destinationCaption_);
  const int width = caption.right - caption.left;
  const int captionText = caption.left + (width - TextWidthIn(dc, kDestinationCaption)) / 2;
  put(pictures_[0], captionText + GapInCaption(dc, kDestinationCaption, width), (caption.top + caption.bottom) / 2);
  const std::pair<SpecialCheckBox, std::wstring_view> boxes[] = {
      {SpecialCheckBox::CBReplMinWithTray, kReplMinWithTrayCaption}, {SpecialCheckBox::CBHideByRC, kHideByRCCaption}};
  for (std::size_t i = 0; i < 2; ++i) {
    const HWND box = Box(boxes[i].first);
    const RECT rect = rectOf(box);
    put(pictures_[i + 1], rect.left + GapInCheckBox(box, dc, boxes[i].second), (rect.top + rect.bottom) / 2);
  }
}

void SpecialSettingsDialog::SetCaption(const std::u16string& caption) { ::SetWindowTextW(Handle(), AsWide(caption)); }

void SpecialSettingsDialog::SetChecked(SpecialCheckBox box, bool checked) {
  SetButtonChecked(Box(box), checked);
}

bool SpecialSettingsDialog::Checked(SpecialCheckBox box) const {
  return ButtonChecked(Box(box));
}

void SpecialSettingsDialog::SetMinimizeDestination(int itemIndex) {
  SetRadioIndex(destinations_, itemIndex);
}

int SpecialSettingsDialog::MinimizeDestination() const {
  return RadioIndex(destinations_, 0);
}

void SpecialSettingsDialog::SetDescription(const std::u16string& text) {
  ::SetWindowTextW(description_, AsWide(text));
}

std::u16string SpecialSettingsDialog::Description() const {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(description_)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(description_, text.data(), static_cast<int>(text.size()))));
  return {text.begin(), text.end()};
}

void SpecialSettingsDialog::SetHidingOptionsEnabled(bool enabled) {
  for (HWND control : {destinationCaption_, destinationFrame_, destinations_[0], destinations_[1],
                       Box(SpecialCheckBox::CBReplMinWithTray), Box(SpecialCheckBox::CBHideByRC),
                       Box(SpecialCheckBox::CBShowOnFocusSteal), popupsSecondLine_, pictures_[0], pictures_[1],
                       pictures_[2]}) {
    ::EnableWindow(control, enabled ? TRUE : FALSE);
    ::InvalidateRect(control, nullptr, TRUE);
  }
}

bool SpecialSettingsDialog::ShowModal() {
  ended_ = false;
  ok_ = false;
  Layout(DpiOf(Handle()));
  Trace("special settings shown");
  ShowModally(Handle(), description_, [this] { return ended_; },
              [this] { ::SendMessageW(description_, EM_SETSEL, 0, -1); });
  Trace(ok_ ? "special settings ok" : "special settings cancel");
  return ok_;
}

void SpecialSettingsDialog::End(bool ok) {
  ok_ = ok;
  ended_ = true;
}

LRESULT SpecialSettingsDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case DM_GETDEFID:
      return MAKELRESULT(static_cast<WORD>(SpecialSettingsCommand::TntBitBtnOk), DC_HASDEFID);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case static_cast<int>(SpecialSettingsCommand::TntBitBtnOk):
          End(true);
          return 0;
        case static_cast<int>(SpecialSettingsCommand::TntBitBtnCancel):
          End(false);
          return 0;
        case static_cast<int>(SpecialSettingsCommand::bHelp):
          if (logic_) logic_->bHelpClick();
          return 0;
        case kUseWrenfoldId:
          if (HIWORD(wParam) == BN_CLICKED && logic_) logic_->CBUseWrenfoldClick();
          return 0;
        default:
          return 0;  // IDCANCEL from Esc among them: Esc is no button here
      }
    case WM_CLOSE:  // the close box, Alt+F4
      End(false);
      return 0;
    case WM_HELP:  // F1
      if (logic_) logic_->bHelpClick();
      return TRUE;
    case WM_SHOWWINDOW:
      if (wParam && lParam == 0 && logic_) logic_->FormShow();
      break;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      const int id = static_cast<int>(item->CtlID);
      if (id >= kImgMin2Id && id <= kImgClose1Id) {
        DrawCaptionButton(item->hDC, item->rcItem, id == kImgClose1Id ? CaptionSign::Close : CaptionSign::Minimize);
        return TRUE;
      }
      if (id == kDestinationCaptionId || id == kPopupsSecondLineId || id == kDescriptionLabelId) {
        PaintLabel(*item, id == kDestinationCaptionId);
        return TRUE;
      }
      break;
    }
    case WM_NOTIFY: {
      const auto* draw = reinterpret_cast<const NMCUSTOMDRAW*>(lParam);
      const auto id = static_cast<int>(draw->hdr.idFrom);
      if (draw->hdr.code == NM_CUSTOMDRAW && id >= kUseWrenfoldId && id <= kShowOnFocusStealId) {
        // The check boxes' captions are ours: they fit their boxes, and pictures sit in their gaps.
        if (draw->dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYPOSTPAINT;
        if (draw->dwDrawStage == CDDS_POSTPAINT) PaintCheckBoxCaption(draw->hdr.hwndFrom, draw->hdc, draw->rc);
        return CDRF_DODEFAULT;
      }
      break;
    }
    case WM_DPICHANGED:
      Layout(HIWORD(wParam));
      return 0;
    default:
      break;
  }
  return Window::OnMessage(message, wParam, lParam);
}

}  // namespace wrenfold::win32
