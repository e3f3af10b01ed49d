#include "views/HidingOptionsGroup.h"

#include <commctrl.h>

#include <utility>

#include "views/CaptionDrawing.h"
#include "views/Dpi.h"

namespace wrenfold::win32 {
namespace {

constexpr int kPictureSize = 10;
constexpr std::wstring_view kDestinationCaption = L"Right click on \"Minimize\" (    ) button will:";
constexpr DWORD kUnder = WS_CLIPSIBLINGS;  // leaves what lies on it out of its painting

}  // namespace

void HidingOptionsGroup::CreatePictures(HWND parent) {
  parent_ = parent;
  const auto& ids = form_.ids;
  pictures_[0] = CreateControl(parent_, WC_STATICW, L"", SS_OWNERDRAW | SS_NOTIFY, ids.destinationPicture);
  pictures_[1] = CreateControl(parent_, WC_STATICW, L"", SS_OWNERDRAW | SS_NOTIFY, ids.replMinWithTrayPicture);
  pictures_[2] = CreateControl(parent_, WC_STATICW, L"", SS_OWNERDRAW | SS_NOTIFY, ids.hideByRCPicture);
}

void HidingOptionsGroup::CreateOptions() {
  const auto& ids = form_.ids;
  destinationCaption_ =
      CreateControl(parent_, WC_STATICW, kDestinationCaption, SS_OWNERDRAW | kUnder, ids.destinationCaption);
  destinations_[0] = CreateControl(parent_, WC_BUTTONW, L"Minimize to tray",
                                   BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | kUnder, ids.destinationTray);
  destinations_[1] = CreateControl(parent_, WC_BUTTONW, L"Hide", BS_AUTORADIOBUTTON | kUnder, ids.destinationHide);
  const auto box = [&](CheckBox which, std::wstring_view caption, DWORD style, int id) {
    boxes_[static_cast<std::size_t>(which)] =
        CreateControl(parent_, WC_BUTTONW, caption, BS_AUTOCHECKBOX | WS_TABSTOP | kUnder | style, id);
  };
  box(CheckBox::ReplMinWithTray, form_.replMinWithTrayCaption, WS_GROUP, ids.replMinWithTray);
  box(CheckBox::HideByRC, form_.hideByRCCaption, 0, ids.hideByRC);
  box(CheckBox::ShowOnFocusSteal, form_.showOnFocusStealCaption, 0, ids.showOnFocusSteal);
  popupsSecondLine_ =
      CreateControl(parent_, WC_STATICW, form_.popupsSecondLineCaption, SS_OWNERDRAW | kUnder, ids.popupsSecondLine);
}

void HidingOptionsGroup::CreateFrame() {
  destinationFrame_ = CreateControl(parent_, WC_BUTTONW, L"", BS_GROUPBOX | kUnder, form_.ids.destinationFrame);
}

bool HidingOptionsGroup::Created() const {
  for (HWND control : {pictures_[0], pictures_[1], pictures_[2], destinationCaption_, destinations_[0],
                       destinations_[1], boxes_[0], boxes_[1], boxes_[2], popupsSecondLine_, destinationFrame_}) {
    if (!control) return false;
  }
  return true;
}

void HidingOptionsGroup::AddHints(HWND owner) {
  tooltips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0,
                                0, 0, owner, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  const wchar_t* const hints[] = {L"Windows Minimize button", L"Windows Minimize button", L"Windows Close button"};
  for (std::size_t i = 0; tooltips_ && i < pictures_.size(); ++i) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = parent_;
    tool.uId = reinterpret_cast<UINT_PTR>(pictures_[i]);
    tool.lpszText = const_cast<wchar_t*>(hints[i]);
    ::SendMessageW(tooltips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

void HidingOptionsGroup::Layout(UINT dpi, HFONT font) {
  PlaceControl(destinationFrame_, form_.destination, font, dpi);
  PlaceControl(Box(CheckBox::ReplMinWithTray), form_.replMinWithTray, font, dpi);
  PlaceControl(Box(CheckBox::HideByRC), form_.hideByRC, font, dpi);
  PlaceControl(Box(CheckBox::ShowOnFocusSteal), form_.showOnFocusSteal, font, dpi);
  PlaceControl(popupsSecondLine_, form_.popupsSecondLine, font, dpi);

  const ScopedGetDC dc(parent_);
  const ScopedSelectObject selected(dc.Get(), font);
  const auto scale = [dpi](int pixels) { return ScaleToDpi(pixels, dpi); };
  const Place& at = form_.destination;
  const RECT frame{scale(at.x), scale(at.y), scale(at.x) + scale(at.width), scale(at.y) + scale(at.height)};
  LayoutRadioGroup(dc.Get(), font, frame, destinationCaption_, kDestinationCaption, destinations_, dpi);
  PlacePictures(dc.Get(), dpi);
}

void HidingOptionsGroup::PlacePictures(HDC dc, UINT dpi) {
  const int size = ScaleToDpi(kPictureSize, dpi);
  const auto put = [&](HWND picture, int middleX, int middleY) {
    ::MoveWindow(picture, middleX - size / 2, middleY - size / 2, size, size, TRUE);
  };
  const auto rectOf = [&](HWND control) {
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  };
  // The radio group's caption is centred in its label.
  const RECT caption = rectOf(destinationCaption_);
  const int width = caption.right - caption.left;
  const int captionText = caption.left + (width - TextWidthIn(dc, kDestinationCaption)) / 2;
  put(pictures_[0], captionText + GapInCaption(dc, kDestinationCaption, width), (caption.top + caption.bottom) / 2);
  // Single-line check boxes centre their text vertically.
  const std::pair<CheckBox, std::wstring_view> boxes[] = {{CheckBox::ReplMinWithTray, form_.replMinWithTrayCaption},
                                                          {CheckBox::HideByRC, form_.hideByRCCaption}};
  for (std::size_t i = 0; i < 2; ++i) {
    const HWND box = Box(boxes[i].first);
    const RECT rect = rectOf(box);
    put(pictures_[i + 1], rect.left + GapInCheckBox(box, dc, boxes[i].second), (rect.top + rect.bottom) / 2);
  }
}

bool HidingOptionsGroup::DrawItem(const DRAWITEMSTRUCT& item) const {
  if (item.hwndItem == pictures_[0] || item.hwndItem == pictures_[1]) {
    DrawCaptionButton(item.hDC, item.rcItem, CaptionSign::Minimize);
    return true;
  }
  if (item.hwndItem == pictures_[2]) {
    DrawCaptionButton(item.hDC, item.rcItem, CaptionSign::Close);
    return true;
  }
  // The radio group's caption is centred over its frame's top line.
  if (item.hwndItem == destinationCaption_ || item.hwndItem == popupsSecondLine_) {
    PaintLabel(item, item.hwndItem == destinationCaption_ || form_.popupsSecondLineCentred);
    return true;
  }
  return false;
}

void HidingOptionsGroup::SetDestination(int itemIndex) { SetRadioIndex(destinations_, itemIndex); }

int HidingOptionsGroup::Destination(int none) const { return RadioIndex(destinations_, none); }

void HidingOptionsGroup::SetEnabled(bool enabled) {
  for (HWND control : {destinationCaption_, destinationFrame_, destinations_[0], destinations_[1],
                       Box(CheckBox::ReplMinWithTray), Box(CheckBox::HideByRC), Box(CheckBox::ShowOnFocusSteal),
                       popupsSecondLine_, pictures_[0], pictures_[1], pictures_[2]}) {
    ::EnableWindow(control, enabled ? TRUE : FALSE);
    ::InvalidateRect(control, nullptr, TRUE);
  }
}

}  // namespace wrenfold::win32
