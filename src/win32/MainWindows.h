#pragma once

#include <windows.h>

#include "ui/Options.h"
#include "win32/OptionsControls.h"
#include "win32/SpecialSettingsDialog.h"
#include "win32/TrayHost.h"
#include "win32/Window.h"

namespace wrenfold {
class Program;
}

namespace wrenfold::win32 {

class CommandPipeServer;

// The hidden application window that a second start looks for and brings forward. The hooks
// library posts to it; a message loop of the system's (a message box, a common dialog) dispatches
// the hooks message here instead of through our filter, so it is handed to the same handler. The
// tray menu is shown with it, so the tray host draws the pictures of the menu's entries here.
class AppWindow final : public Window {
 public:
  // The program and the tray host are used once the window exists.
  AppWindow(Program& program, TrayHost& tray) : program_(program), tray_(tray) {}
  [[nodiscard]] bool Create();
  // The command pipe whose requests this window's thread carries out; null for none.
  void ServeCommands(CommandPipeServer* commands) { commands_ = commands; }

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  Program& program_;
  TrayHost& tray_;
  CommandPipeServer* commands_ = nullptr;
};

// The settings window, hidden but while the user changes the settings. Its window is also where
// the program's tray presence lives: the tray host hears its messages first.
class OptionsWindow final : public Window, public IOptionsView {
 public:
  // The program, the tray host and the per-application dialog are used once the window exists.
  OptionsWindow(Program& program, TrayHost& tray, win32::SpecialSettingsDialog& specialDialog)
      : program_(program), tray_(tray), specialDialog_(specialDialog) {}
  [[nodiscard]] bool Create(HWND owner);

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
  [[nodiscard]] ISpecialSettingsList& SpecialSettingsList() override { return controls_.SpecialPage(); }
  [[nodiscard]] ISpecialSettingsView& SpecialSettingsDialog() override { return specialDialog_; }
  [[nodiscard]] IShortcutsPageView& ShortcutsPage() override { return controls_.Shortcuts(); }

  // The Special settings page's list, for the program's logic to reach.
  [[nodiscard]] SpecialSettingsPage& SpecialPage() { return controls_.SpecialPage(); }

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Sizes the window and its controls for its DPI; centred on its screen when asked.
  void Layout(UINT dpi, const RECT* suggested);
  [[nodiscard]] TfrmOptions& Logic();

  Program& program_;
  TrayHost& tray_;
  win32::SpecialSettingsDialog& specialDialog_;
  OptionsControls controls_;
  HWND lastFocus_ = nullptr;  // where the keyboard was when the window was last left
};

}  // namespace wrenfold::win32
