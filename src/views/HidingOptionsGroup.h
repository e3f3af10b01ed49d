#pragma once

#include <windows.h>

#include <array>
#include <string_view>

#include "views/Controls.h"

namespace wrenfold::win32 {

// The hiding options that both the settings window's Common page and the per-application dialog
// show: where a right click on Minimize sends a window (a radio group, its caption on the frame's
// top line), the left click on Minimize, the right click on Close, the pop-up option with the
// second line of its caption, and pictures of the caption buttons in the captions' gaps, each with
// its hint. The window that holds them says where they go, what the captions say and which ids the
// controls have; it hands the group its WM_DRAWITEM and paints the boxes' captions itself.
class HidingOptionsGroup {
 public:
  enum class CheckBox { ReplMinWithTray, HideByRC, ShowOnFocusSteal };

  struct Ids {
    int destinationCaption, destinationFrame, destinationTray, destinationHide;
    int replMinWithTray, hideByRC, showOnFocusSteal, popupsSecondLine;
    int destinationPicture, replMinWithTrayPicture, hideByRCPicture;
  };
  // What differs between the two windows. Places at 96 DPI, in the client area of the parent.
  struct Form {
    Place destination;  // the radio group's frame
    Place replMinWithTray, hideByRC, showOnFocusSteal, popupsSecondLine;
    std::wstring_view replMinWithTrayCaption, hideByRCCaption, showOnFocusStealCaption, popupsSecondLineCaption;
    bool popupsSecondLineCentred;
    Ids ids;
  };

  explicit HidingOptionsGroup(const Form& form) : form_(form) {}
  HidingOptionsGroup(const HidingOptionsGroup&) = delete;
  HidingOptionsGroup& operator=(const HidingOptionsGroup&) = delete;

  // Made in three steps, between which the parent makes its own controls: the order in which
  // controls are made is their z-order, which is also the tab order, and what lies on top is made
  // first. The pictures lie on everything; the frame lies under the radio group's caption and items.
  void CreatePictures(HWND parent);
  // The radio group's caption and items, the three check boxes and the pop-up option's second line.
  void CreateOptions();
  void CreateFrame();
  // Whether every control of the group was made.
  [[nodiscard]] bool Created() const;
  // The pictures' hints, in a tooltip window owned by `owner`, which goes with it.
  void AddHints(HWND owner);

  // Places and sizes the controls for `dpi` with `font`; the pictures go where the captions leave
  // room for them, as the font draws them.
  void Layout(UINT dpi, HFONT font);
  // Draws a picture or label of the group; false for any other control.
  [[nodiscard]] bool DrawItem(const DRAWITEMSTRUCT& item) const;

  [[nodiscard]] HWND Box(CheckBox box) const { return boxes_[static_cast<std::size_t>(box)]; }
  // The radio group: checks the item at `itemIndex` (none for an index out of range).
  void SetDestination(int itemIndex);
  // The checked item's index, or `none`.
  [[nodiscard]] int Destination(int none) const;
  // Every control of the group.
  void SetEnabled(bool enabled);

 private:
  void PlacePictures(HDC dc, UINT dpi);

  const Form form_;
  HWND parent_ = nullptr;
  // In the destination's caption and in those of the first two boxes: imgMin2, imgMin1, ImgClose1.
  std::array<HWND, 3> pictures_{};
  HWND destinationCaption_ = nullptr;
  std::array<HWND, 2> destinations_{};  // "Minimize to tray", "Hide"
  std::array<HWND, 3> boxes_{};         // by CheckBox
  HWND popupsSecondLine_ = nullptr;
  HWND destinationFrame_ = nullptr;
  HWND tooltips_ = nullptr;  // owned by the window that holds the group
};

}  // namespace wrenfold::win32
