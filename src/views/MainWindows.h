#pragma once

#include <windows.h>

#include "ui/Options.h"
#include "views/OptionsControls.h"
#include "views/SpecialSettingsDialog.h"
#include "views/TrayHost.h"
#include "views/Window.h"

namespace wrenfold {
class Program;
}

namespace wrenfold::win32 {

class CommandPipeServer;

// The program's one hidden window, which a second start looks for and brings forward. It takes
// every message meant for the program: the hooks library's reports, commands from the pipe, and
// through the tray host that lives on it the icons' callbacks, "TaskbarCreated", the shortcuts,
// the timers and the session's end. A message loop of the system's (a message box, a common
// dialog) dispatches the hooks message here instead of through our filter, so it is handed to the
// same handler. The tray menu is shown with it, so the pictures of the menu's entries are drawn here.
class AppWindow final : public Window {
 public:
  explicit AppWindow(TrayHost& tray) : tray_(tray) {}
  // Made for the program, which hears its messages from then on; the tray host goes on it.
  [[nodiscard]] bool Create(Program& program);
  // The command pipe whose requests this window's thread carries out; null for none.
  void ServeCommands(CommandPipeServer* commands) { commands_ = commands; }

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  Program* program_ = nullptr;
  TrayHost& tray_;
  CommandPipeServer* commands_ = nullptr;
};

// The settings window, hidden but while the user changes the settings. The window itself is made
// at start-up, since other programs look for it and a close request to it ends the program; its
// pages and their controls are made the first time anything asks for them, which is its first
// opening, and cost nothing before.
class OptionsWindow final : public Window, public IOptionsView {
 public:
  explicit OptionsWindow(win32::SpecialSettingsDialog& specialDialog) : specialDialog_(specialDialog) {}
  // Made for the settings window's logic, which hears its messages from then on.
  [[nodiscard]] bool Create(SettingsEditor& logic, HWND owner);

  // IOptionsView
  void SetCaption(const std::u16string& caption) override;
  void SetStatusText(const std::u16string& text) override;
  void SelectPage(int index) override;
  [[nodiscard]] int ActivePage() const override;
  void SetChecked(OptionsCheckBox box, bool checked) override { Contents().SetChecked(box, checked); }
  [[nodiscard]] bool Checked(OptionsCheckBox box) const override;
  void SetEnabled(OptionsCheckBox box, bool enabled) override { Contents().SetEnabled(box, enabled); }
  void SetTrayingDestination(int itemIndex) override { Contents().SetTrayingDestination(itemIndex); }
  [[nodiscard]] int TrayingDestination() const override;
  [[nodiscard]] bool IsVisible() const override;
  void Hide() override;
  void ShowNormal() override;
  [[nodiscard]] ISpecialSettingsList& SpecialSettingsList() override { return Contents().SpecialPage(); }
  [[nodiscard]] ISpecialSettingsView& SpecialSettingsDialog() override { return specialDialog_; }
  [[nodiscard]] IShortcutsPageView& ShortcutsPage() override { return Contents().Shortcuts(); }

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Sizes the window and its controls for its DPI; centred on its screen when asked.
  void Layout(UINT dpi, const RECT* suggested);
  // The pages and their controls, made on first use once the window exists, with the page and
  // the status text asked for before. Before the window exists, the controls' objects only.
  OptionsControls& Contents();
  void OnDestroyed() override { contentsMade_ = false; }

  SettingsEditor* logic_ = nullptr;
  win32::SpecialSettingsDialog& specialDialog_;
  OptionsControls controls_;
  bool contentsMade_ = false;
  // Asked for while there are no controls yet.
  int page_ = 0;
  std::u16string statusText_;
  HWND lastFocus_ = nullptr;  // where the keyboard was when the window was last left
};

}  // namespace wrenfold::win32
