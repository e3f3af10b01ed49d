#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <string>

#include "ui/Options.h"
#include "views/HidingOptionsGroup.h"
#include "views/ShortcutFields.h"
#include "views/SpecialSettingsPage.h"
#include "win32/UniqueHandle.h"
#include "views/Window.h"

namespace wrenfold::win32 {

// Command ids of the settings window's buttons. Cancel is IDCANCEL: the Esc key presses it.
enum class OptionsCommand : int {
  Help = 1001,
  Ok = 1002,  // Save
  Cancel = IDCANCEL,
};

// A page of the settings window's page control: a plain container in the dialog colour that
// draws the hiding options placed on it, if any, and the captions of its check boxes.
class OptionsPageWindow final : public Window {
 public:
  [[nodiscard]] bool Create(HWND parent, const wchar_t* caption, const HidingOptionsGroup* hidingOptions = nullptr);

  // The commands of the page's controls (control id, notification code).
  std::function<void(int, int)> onCommand;

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  const HidingOptionsGroup* hidingOptions_ = nullptr;
};

// The settings window's controls: the page control with its pages "Common", "Special settings",
// "Shortcuts" and "Advanced", the Common and Advanced pages' options, the buttons Help, Save and
// Cancel, and the status bar.
// Places and sizes are those of a window at 96 DPI, scaled to the window's DPI; the pictures of
// the caption buttons are put where the captions leave room for them, as the font draws them.
class OptionsControls {
 public:
  OptionsControls();
  OptionsControls(const OptionsControls&) = delete;
  OptionsControls& operator=(const OptionsControls&) = delete;

  // Creates the controls in `window` as a new settings window has them: the boxes checked or
  // not, no destination chosen, the status bar empty.
  [[nodiscard]] bool Create(HWND window, SettingsEditor& logic);
  // Places and sizes the window and every control for `dpi`, with the font and pictures to match.
  void Layout(UINT dpi);
  // The size of the window's client area at the DPI of the last layout.
  [[nodiscard]] SIZE ClientSize() const;

  void SelectPage(int index);
  [[nodiscard]] int ActivePage() const;
  // After the user picked a tab: the page goes with it.
  void ShowActivePage();
  void SetChecked(OptionsCheckBox box, bool checked);
  [[nodiscard]] bool Checked(OptionsCheckBox box) const;
  void SetEnabled(OptionsCheckBox box, bool enabled);
  void SetTrayingDestination(int itemIndex);
  [[nodiscard]] int TrayingDestination() const;
  void SetStatusText(const std::u16string& text);
  [[nodiscard]] HWND PageControl() const { return pageControl_; }
  [[nodiscard]] SpecialSettingsPage& SpecialPage() { return specialPage_; }
  [[nodiscard]] ShortcutFields& Shortcuts() { return shortcutFields_; }

  // The user released a mouse button over the pop-up option's box, or typed a character key on
  // it; Space is reported once the box has taken it, so that the box is seen as the key left it.
  std::function<void()> onPopupsMouseUp;
  std::function<void()> onPopupsKeyPress;
  // The user ticked or cleared "Start Wrenfold at logon".
  std::function<void()> onStartAtLogonToggled;

 private:
  static LRESULT CALLBACK PopupsBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                        DWORD_PTR self) noexcept;
  [[nodiscard]] HWND Box(OptionsCheckBox box) const;

  HWND window_ = nullptr;
  HWND pageControl_ = nullptr;
  HidingOptionsGroup hidingOptions_;  // on the page "Common", which draws it; its radio group is the destination
  OptionsPageWindow common_;
  OptionsPageWindow special_;
  OptionsPageWindow shortcuts_;
  OptionsPageWindow advanced_;
  HWND statusBar_ = nullptr;
  HWND startAtLogon_ = nullptr;
  HWND skipAnimation_ = nullptr;
  HWND hideOptions_ = nullptr;     // the group of hiding options
  HWND miscellaneous_ = nullptr;   // the group of the other options
  // The Advanced page.
  HWND closeGroup_ = nullptr;
  HWND closeToTray_ = nullptr;
  HWND logonGroup_ = nullptr;
  HWND startElevated_ = nullptr;
  HWND startElevatedNote_ = nullptr;
  std::array<HWND, 3> buttons_{};  // Help, Ok, Cancel
  std::array<UniqueIcon, 3> glyphs_;
  UniqueFont font_;
  UINT dpi_ = 96;
  bool spacePending_ = false;
  SpecialSettingsPage specialPage_;  // the content of the page "Special settings"
  ShortcutFields shortcutFields_;    // the content of the page "Shortcuts"
};

}  // namespace wrenfold::win32
