#include "views/SpecialSettingsDialog.h"

#include <commctrl.h>

#include "platform/Error.h"
#include "platform/Trace.h"
#include "views/CaptionDrawing.h"
#include "views/Controls.h"
#include "views/Dpi.h"
#include "win32/Win32Text.h"

namespace wrenfold::win32 {
namespace {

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
  kDestinationPictureId,
  kReplMinWithTrayPictureId,
  kHideByRCPictureId,
  kRulesId,
  kPutAwayOnOpenId,
  kWindowTitleLabelId,
  kWindowTitleId,
  kWindowClassLabelId,
  kWindowClassId,
  kPatternsHintId,
  kCloseToTrayId,
};

// The dialog at 96 DPI. Places in the group box are relative to the box. The hiding options end
// with Close to the tray; the rules' group lies between them and the buttons.
constexpr int kCloseRow = 23;  // what the Close box adds to the group and below
constexpr int kHintRoom = 4;  // the hint's second line whole at any DPI
constexpr SIZE kClient{386, 366 + kCloseRow + kHintRoom};
constexpr Place kDescriptionLabel{8, 8, 111, 13};
constexpr Place kDescription{125, 5, 252, 21};
constexpr Place kGroup{8, 27, 370, 178 + kCloseRow};
constexpr POINT kInGroup{kGroup.x, kGroup.y};
constexpr Place kUseWrenfold = Within(kInGroup, {16, 17, 313, 17});
constexpr Place kCloseToTray = Within(kInGroup, {16, 171, 346, 17});
constexpr Place kRules{8, 208 + kCloseRow, 370, 119 + kHintRoom};
constexpr POINT kInRules{kRules.x, kRules.y};
constexpr Place kPutAwayOnOpen = Within(kInRules, {16, 17, 346, 17});
constexpr std::array<Place, 2> kPatternLabels{{Within(kInRules, {16, 45, 80, 13}), Within(kInRules, {16, 70, 80, 13})}};
constexpr std::array<Place, 2> kPatterns{{Within(kInRules, {98, 41, 262, 21}), Within(kInRules, {98, 66, 262, 21})}};
constexpr Place kPatternsHintPlace = Within(kInRules, {16, 91, 346, 26 + kHintRoom});
constexpr int kButtonsY = 333 + kCloseRow + kHintRoom;
constexpr std::array<Place, 3> kButtons{{{219, kButtonsY, 75, 25}, {300, kButtonsY, 75, 25}, {8, kButtonsY, 75, 25}}};
constexpr int kFontHeight = 11;

constexpr HidingOptionsGroup::Form kHidingOptions{
    .destination = Within(kInGroup, {16, 40, 313, 41}),
    .replMinWithTray = Within(kInGroup, {16, 87, 313, 17}),
    .hideByRC = Within(kInGroup, {16, 110, 313, 17}),
    .showOnFocusSteal = Within(kInGroup, {16, 133, 313, 17}),
    .popupsSecondLine = Within(kInGroup, {32, 150, 90, 13}),
    .replMinWithTrayCaption = L"Minimize to tray by left click on the Minimize (    ) button",
    .hideByRCCaption = L"Hide by right clicking on the Windows Close (    ) button",
    .showOnFocusStealCaption = L"Show pop up windows for programs that are minimized to the",
    .popupsSecondLineCaption = L" tray or are hidden",
    .popupsSecondLineCentred = false,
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

}  // namespace

SpecialSettingsDialog::SpecialSettingsDialog() : hidingOptions_(kHidingOptions) {}

bool SpecialSettingsDialog::Create(AppSettingsEditor& logic, HWND owner) {
  logic_ = &logic;
  return Window::Create(L"TSpecialSettingsForm", L"Settings for:", kStyle, kExStyle, kClient.cx, kClient.cy, owner);
}

void SpecialSettingsDialog::MakeContents() {
  // Made the first time the dialog is filled: most runs never open it.
  if (contentsMade_ || Handle() == nullptr) return;
  contentsMade_ = true;
  const HWND self = Handle();
  // What lies on top is made first; what lies beneath leaves it out of its painting. Tab order
  // is the order of the rest: description, the group's options, Ok, Cancel, Help.
  constexpr DWORD kUnder = WS_CLIPSIBLINGS;
  hidingOptions_.CreatePictures(self);
  descriptionLabel_ = CreateControl(self, WC_STATICW, L"Application description:", SS_OWNERDRAW, kDescriptionLabelId);
  description_ = CreateControl(self, WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, kDescriptionId);
  ::SetWindowLongPtrW(description_, GWL_EXSTYLE, WS_EX_CLIENTEDGE);
  useWrenfold_ = CreateControl(self, WC_BUTTONW, L"Use Wrenfold for this application",
                               BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP | kUnder, kUseWrenfoldId);
  hidingOptions_.CreateOptions();
  closeToTray_ = CreateControl(self, WC_BUTTONW, std::wstring(kCloseToTrayCaption.begin(), kCloseToTrayCaption.end()),
                               BS_AUTOCHECKBOX | WS_TABSTOP | kUnder, kCloseToTrayId);
  putAwayOnOpen_ = CreateControl(self, WC_BUTTONW, std::wstring(kPutAwayOnOpenCaption.begin(), kPutAwayOnOpenCaption.end()),
                                 BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP | kUnder, kPutAwayOnOpenId);
  constexpr const wchar_t* kPatternCaptions[] = {L"Window title:", L"Window class:"};
  constexpr int kPatternLabelIds[] = {kWindowTitleLabelId, kWindowClassLabelId};
  constexpr int kPatternIds[] = {kWindowTitleId, kWindowClassId};
  for (std::size_t i = 0; i < patterns_.size(); ++i) {
    patternLabels_[i] = CreateControl(self, WC_STATICW, kPatternCaptions[i], SS_LEFT | kUnder, kPatternLabelIds[i]);
    patterns_[i] = CreateControl(self, WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP | kUnder, kPatternIds[i]);
    ::SetWindowLongPtrW(patterns_[i], GWL_EXSTYLE, WS_EX_CLIENTEDGE);
  }
  patternsHint_ = CreateControl(self, WC_STATICW, std::wstring(kPatternsHint.begin(), kPatternsHint.end()),
                                SS_LEFT | kUnder, kPatternsHintId);
  buttons_[0] = CreateControl(self, WC_BUTTONW, L"Ok", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP,
                        static_cast<int>(SpecialSettingsCommand::Ok));
  buttons_[1] = CreateControl(self, WC_BUTTONW, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP,
                        static_cast<int>(SpecialSettingsCommand::Cancel));
  buttons_[2] = CreateControl(self, WC_BUTTONW, L"Help", BS_PUSHBUTTON | WS_TABSTOP,
                        static_cast<int>(SpecialSettingsCommand::Help));
  hidingOptions_.CreateFrame();
  group_ = CreateControl(self, WC_BUTTONW, L"Hiding options", BS_GROUPBOX | kUnder, kGroupId);
  rules_ = CreateControl(self, WC_BUTTONW, L"Rules", BS_GROUPBOX | kUnder, kRulesId);
  if (!hidingOptions_.Created()) throw Error("Unable to create the settings dialog");
  for (HWND control : {descriptionLabel_, description_, useWrenfold_, group_, rules_, closeToTray_, putAwayOnOpen_,
                       patternsHint_,
                       patternLabels_[0], patternLabels_[1], patterns_[0], patterns_[1]}) {
    if (!control) throw Error("Unable to create the settings dialog");
  }
  for (HWND control : buttons_) {
    if (!control) throw Error("Unable to create the settings dialog");
  }

  // As a new dialog is: the box unchecked, "Minimize to tray", the last two options ticked.
  SetChecked(SpecialCheckBox::HideByRC, true);
  SetChecked(SpecialCheckBox::ShowOnFocusSteal, true);
  SetMinimizeDestination(0);

  hidingOptions_.AddHints(self);
  Layout(DpiOf(self));
}

void SpecialSettingsDialog::Layout(UINT dpi) {
  if (!contentsMade_) return;
  font_ = CreateDialogFont(kFontHeight, dpi);
  const auto place = [&](HWND control, const Place& at) { PlaceControl(control, at, font_.Get(), dpi); };
  place(descriptionLabel_, kDescriptionLabel);
  place(description_, kDescription);
  place(group_, kGroup);
  place(useWrenfold_, kUseWrenfold);
  hidingOptions_.Layout(dpi, font_.Get());
  place(closeToTray_, kCloseToTray);
  place(rules_, kRules);
  place(putAwayOnOpen_, kPutAwayOnOpen);
  for (std::size_t i = 0; i < patterns_.size(); ++i) {
    place(patternLabels_[i], kPatternLabels[i]);
    place(patterns_[i], kPatterns[i]);
  }
  place(patternsHint_, kPatternsHintPlace);
  for (std::size_t i = 0; i < buttons_.size(); ++i) place(buttons_[i], kButtons[i]);

  constexpr ButtonGlyph kGlyphs[] = {ButtonGlyph::Ok, ButtonGlyph::Cancel, ButtonGlyph::Help};
  for (std::size_t i = 0; i < buttons_.size(); ++i) SetButtonGlyph(buttons_[i], kGlyphs[i], glyphs_[i], dpi);

  // The window around the client area, centred on its screen.
  CentreInWorkArea(Handle(), FrameSizeForClient({ScaleToDpi(kClient.cx, dpi), ScaleToDpi(kClient.cy, dpi)}, kStyle,
                                                kExStyle, dpi));
  ::InvalidateRect(Handle(), nullptr, TRUE);
}

void SpecialSettingsDialog::SetCaption(const std::u16string& caption) { ::SetWindowTextW(Handle(), AsWide(caption)); }

HWND SpecialSettingsDialog::Box(SpecialCheckBox box) const {
  switch (box) {
    case SpecialCheckBox::UseWrenfold: return useWrenfold_;
    case SpecialCheckBox::ReplMinWithTray: return hidingOptions_.Box(HidingOptionsGroup::CheckBox::ReplMinWithTray);
    case SpecialCheckBox::HideByRC: return hidingOptions_.Box(HidingOptionsGroup::CheckBox::HideByRC);
    case SpecialCheckBox::ShowOnFocusSteal: return hidingOptions_.Box(HidingOptionsGroup::CheckBox::ShowOnFocusSteal);
    case SpecialCheckBox::PutAwayOnOpen: return putAwayOnOpen_;
    case SpecialCheckBox::CloseToTray: return closeToTray_;
  }
  return nullptr;
}

void SpecialSettingsDialog::SetChecked(SpecialCheckBox box, bool checked) {
  MakeContents();
  SetButtonChecked(Box(box), checked);
}

bool SpecialSettingsDialog::Checked(SpecialCheckBox box) const {
  return ButtonChecked(Box(box));
}

void SpecialSettingsDialog::SetMinimizeDestination(int itemIndex) {
  MakeContents();
  hidingOptions_.SetDestination(itemIndex);
}

int SpecialSettingsDialog::MinimizeDestination() const { return hidingOptions_.Destination(0); }

void SpecialSettingsDialog::SetDescription(const std::u16string& text) {
  MakeContents();
  ::SetWindowTextW(description_, AsWide(text));
}

std::u16string SpecialSettingsDialog::Description() const {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(description_)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(description_, text.data(), static_cast<int>(text.size()))));
  return {text.begin(), text.end()};
}

void SpecialSettingsDialog::SetHidingOptionsEnabled(bool enabled) {
  MakeContents();
  hidingOptions_.SetEnabled(enabled);
  ::EnableWindow(closeToTray_, enabled);
  ::EnableWindow(putAwayOnOpen_, enabled);
}

void SpecialSettingsDialog::SetPattern(SpecialPattern field, const std::u16string& text) {
  MakeContents();
  ::SetWindowTextW(patterns_[static_cast<std::size_t>(field)], AsWide(text));
}

std::u16string SpecialSettingsDialog::Pattern(SpecialPattern field) const {
  const HWND edit = patterns_[static_cast<std::size_t>(field)];
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(edit)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
  return {text.begin(), text.end()};
}

bool SpecialSettingsDialog::ShowModal() {
  ended_ = false;
  ok_ = false;
  MakeContents();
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
      return MAKELRESULT(static_cast<WORD>(SpecialSettingsCommand::Ok), DC_HASDEFID);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case static_cast<int>(SpecialSettingsCommand::Ok):
          End(true);
          return 0;
        case static_cast<int>(SpecialSettingsCommand::Cancel):
          End(false);
          return 0;
        case static_cast<int>(SpecialSettingsCommand::Help):
          if (logic_) logic_->OpenHelp();
          return 0;
        case kUseWrenfoldId:
          if (HIWORD(wParam) == BN_CLICKED && logic_) logic_->UseWrenfoldToggled();
          return 0;
        default:
          return 0;  // IDCANCEL from Esc among them: Esc is no button here
      }
    case WM_CLOSE:  // the close box, Alt+F4
      End(false);
      return 0;
    case WM_HELP:  // F1
      if (logic_) logic_->OpenHelp();
      return TRUE;
    case WM_SHOWWINDOW:
      if (wParam && lParam == 0 && logic_) logic_->BecameVisible();
      break;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (hidingOptions_.DrawItem(item)) return TRUE;
      if (item.hwndItem == descriptionLabel_) {
        PaintLabel(item, false);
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
