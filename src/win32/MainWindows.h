#pragma once

#include <windows.h>

#include <memory>

#include "app/Program.h"
#include "ui/Options.h"
#include "win32/AboutWindow.h"
#include "win32/ConfirmDialog.h"
#include "win32/OptionsControls.h"
#include "win32/SpecialSettingsDialog.h"
#include "win32/TrayIcon.h"
#include "win32/UniqueHandle.h"
#include "win32/WaysBack.h"
#include "win32/Window.h"

namespace wrenfold::win32 {

// The hidden application window that a second start looks for and brings forward. The hooks
// library posts to it; a message loop of the system's (a message box, a common dialog) dispatches
// the hooks message here instead of through our filter, so it is handed to the same handler.
class AppWindow final : public Window {
 public:
  [[nodiscard]] bool Create();
  void Attach(Program* program) { program_ = program; }

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  Program* program_ = nullptr;
};

// The splash window: borderless, on top, black shows through.
class SplashWindow final : public Window {
 public:
  [[nodiscard]] bool Create(HWND owner);

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The settings window: main window of the program, owner of the main tray icon, its menu and
// the two timers. Hidden but for when the user opens it to change the settings.
class OptionsWindow final : public Window, public IOptionsView {
 public:
  explicit OptionsWindow(AppWindow& app) : app_(app) {}
  [[nodiscard]] bool Create();
  // The program, and the window's own logic within it; null before and after the program runs.
  void Attach(Program* program) {
    program_ = program;
    logic_ = program ? &program->Options() : nullptr;
    controls_.SpecialPage().Attach(logic_);
    if (specialDialog_) specialDialog_->Attach(logic_ ? &logic_->SpecialSettingsForm() : nullptr);
  }
  void AttachSpecialSettingsDialog(win32::SpecialSettingsDialog* dialog) { specialDialog_ = dialog; }
  void AttachDialogs(ConfirmDialog* small, ConfirmDialog* large) {
    dlgDontShowAgain_ = small;
    dlgDontShowAgainLarge_ = large;
  }
  void AttachAbout(win32::AboutWindow* about) { about_ = about; }
  // The icons and menu entries of the windows put away; they live in this window's tray and menu.
  [[nodiscard]] IWaysBack& WaysBack() { return *waysBack_; }

  // IOptionsView
  void SetCaption(const std::u16string& caption) override;
  void SetStatusText(const std::u16string& text) override { controls_.SetStatusText(text); }
  void SelectPage(int index) override { controls_.SelectPage(index); }
  [[nodiscard]] int ActivePage() const override { return controls_.ActivePage(); }
  void SetChecked(OptionsCheckBox box, bool checked) override { controls_.SetChecked(box, checked); }
  [[nodiscard]] bool Checked(OptionsCheckBox box) const override { return controls_.Checked(box); }
  void SetTrayingDestination(int itemIndex) override { controls_.SetTrayingDestination(itemIndex); }
  [[nodiscard]] int TrayingDestination() const override { return controls_.TrayingDestination(); }
  [[nodiscard]] bool IsVisible() const override;
  void Hide() override;
  void ShowNormal() override;
  void RemoveMenuItem(MenuItemId id) override;
  void EnableMenuItem(MenuItemId id, bool enabled) override;
  [[nodiscard]] bool MenuItemEnabled(MenuItemId id) const override;
  void BringLastActivePopupForward() override;
  [[nodiscard]] IConfirmDialog& DlgDontShowAgain() override { return *dlgDontShowAgain_; }
  [[nodiscard]] IConfirmDialog& DlgDontShowAgainLarge() override { return *dlgDontShowAgainLarge_; }
  void ShowTrayIcon(const std::u16string& tooltip) override;
  [[nodiscard]] bool TrayIconShown() const override { return trayIcon_.Shown(); }
  void RemoveTrayIcon() override;
  void SetTimerEnabled(TimerId timer, bool enabled) override;
  void ShowSplash() override;
  void DestroySplash() override;
  void CloseAsMainWindow() override;
  [[nodiscard]] IAboutView& AboutWindow() override { return *about_; }
  [[nodiscard]] ISpecialSettingsList& SpecialSettingsList() override { return controls_.SpecialPage(); }
  [[nodiscard]] ISpecialSettingsView& SpecialSettingsDialog() override { return *specialDialog_; }

  static constexpr UINT kTrayCallback = WM_APP + 1;

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OpenMenuAtCursor();
  // The menu as it is shown: separators reduced, access keys given. The caller destroys it.
  [[nodiscard]] HMENU PresentedMenu() const;
  void RunCommand(MenuItemId id);
  // Sizes the window and its controls for its DPI; centred on its screen when asked.
  void Layout(UINT dpi, const RECT* suggested);

  AppWindow& app_;
  Program* program_ = nullptr;
  TfrmOptions* logic_ = nullptr;
  UniqueMenu menu_;
  std::unique_ptr<Win32WaysBack> waysBack_;
  UniqueIcon smallIcon_;
  TrayIcon trayIcon_{1, kTrayCallback};
  std::unique_ptr<SplashWindow> splash_;
  ConfirmDialog* dlgDontShowAgain_ = nullptr;
  ConfirmDialog* dlgDontShowAgainLarge_ = nullptr;
  win32::AboutWindow* about_ = nullptr;
  UINT taskbarCreated_ = 0;
  OptionsControls controls_;
  HWND lastFocus_ = nullptr;  // where the keyboard was when the window was last left
  // The pop-up last active as the tray menu was asked for, before the menu's opening puts the
  // application window in front.
  HWND popupBeforeMenu_ = nullptr;
  win32::SpecialSettingsDialog* specialDialog_ = nullptr;
};

}  // namespace wrenfold::win32
