#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/ProgramState.h"
#include "platform/FileSystem.h"
#include "platform/LogonTask.h"
#include "platform/UserInterface.h"
#include "platform/VersionResources.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "storage/SettingsFile.h"
#include "platform/Shell.h"
#include "trayer/Trayer.h"
#include "ui/Confirm.h"
#include "ui/Help.h"
#include "ui/Shortcuts.h"
#include "ui/ShortcutsPage.h"
#include "ui/SpecialSettings.h"

namespace wrenfold {

// The settings window's check boxes.
enum class OptionsCheckBox {
  ReplMinWithTray,
  HideByRC,
  ShowOnFocusSteal,
  SkipAnimation,
  StartAtLogon,  // "Start Wrenfold at logon"
  // The Advanced page's.
  CloseToTray,    // kCloseToTrayCaption, the default
  StartElevated,  // kStartElevatedCaption; only while StartAtLogon is ticked
};

// The pages of the page control, in their order.
enum class OptionsPage { Common = 0, SpecialSettings = 1, Shortcuts = 2, Advanced = 3 };

inline constexpr std::u16string_view kAdvancedPageName = u"Advanced";
inline constexpr std::u16string_view kStartElevatedCaption = u"Start with administrator rights";
inline constexpr std::u16string_view kStartElevatedNote =
    u"At logon, a scheduled task starts Wrenfold with your administrator rights, without asking each time, so "
    u"that it can put away the windows of programs that run as administrator. Saving this asks for the rights once.";
// Told after Save when the logon start could not change.
inline constexpr std::string_view kElevationRefused =
    "Wrenfold was not given administrator rights, so it starts at logon as it did before.";
inline constexpr std::string_view kElevationFailed =
    "Wrenfold could not change the scheduled task that starts it at logon, so it starts at logon as it did before.";

// Help topics of the pages; the window's help context follows the active page. The help file has
// no topic of the Shortcuts page: it opens at the window's.
inline constexpr int kCommonHelpContext = 530;
inline constexpr int kSpecialSettingsHelpContext = 540;

inline constexpr std::u16string_view kCopyrightNotice = u"Copyright \u00A9 Pellbrook. All rights reserved.";

// What the settings window's logic asks of its window: the form with its pages.
class IOptionsView {
 public:
  virtual ~IOptionsView() = default;

  virtual void SetCaption(const std::u16string& caption) = 0;
  virtual void SetStatusText(const std::u16string& text) = 0;
  // Page changes made here run no handler; the user's do (PageChanged).
  virtual void SelectPage(int index) = 0;
  [[nodiscard]] virtual int ActivePage() const = 0;
  // Check boxes and the radio group set from here run no handler.
  virtual void SetChecked(OptionsCheckBox box, bool checked) = 0;
  [[nodiscard]] virtual bool Checked(OptionsCheckBox box) const = 0;
  virtual void SetEnabled(OptionsCheckBox box, bool enabled) = 0;
  // The destination chosen: 0 "Minimize to tray" or 1 "Hide"; -1 for none.
  virtual void SetTrayingDestination(int itemIndex) = 0;
  [[nodiscard]] virtual int TrayingDestination() const = 0;
  [[nodiscard]] virtual bool IsVisible() const = 0;
  virtual void Hide() = 0;
  // Shows the window, not modally, in front; BecameVisible runs as it becomes visible.
  virtual void ShowNormal() = 0;
  // The list of applications on the Special settings page, with its icons, file dialog and messages.
  [[nodiscard]] virtual ISpecialSettingsList& SpecialSettingsList() = 0;
  // The per-application settings dialog, AppEditor.
  [[nodiscard]] virtual ISpecialSettingsView& SpecialSettingsDialog() = 0;
  // The fields of the Shortcuts page.
  [[nodiscard]] virtual IShortcutsPageView& ShortcutsPage() = 0;
};

struct OptionsServices {
  ISystem& system;
  IFileSystem& files;
  ITextServices& text;
  IShell& shell;
  // The descriptions of new entries come from here; without it they stay empty.
  const IVersionResources* versions = nullptr;
  // The logon task with administrator rights; without it, the logon start is the shortcut alone.
  ILogonTask* logonTask = nullptr;
  // Tells what Save could not do; without it, only the trace does.
  IUserInterface* ui = nullptr;
};

// The confirmations the settings window asks, and what it tells the program.
struct OptionsPeers {
  IConfirmDialog& dialog;       // the confirmation of short questions
  IConfirmDialog& largeDialog;  // the confirmation of long ones
  // The window went after Save or Cancel.
  std::function<void()> closed;
  // A close request while the window is hidden: the program ends.
  std::function<void()> endProgram;
  // The shortcuts in effect, which the Shortcuts page shows and Save changes; none: the page
  // shows the shortcuts a new user gets, and Save only writes them.
  ShortcutKeys* shortcuts = nullptr;
};

// The settings window: hidden but while the user changes the settings. Its handlers act on the
// trayer and the settings file; it edits copies, and nothing reaches the trayer before Save.
class SettingsEditor {
 public:
  SettingsEditor(OptionsServices services, IOptionsView& view, OptionsPeers peers, const ProgramState& state,
              HeldWindows& trayer);

  // A fresh window, as start-up leaves it: first page, nothing being edited.
  void Reset();
  // The version in the caption and the copyright in the status bar, once the version is known.
  void ShowVersion();
  // The window's don't-ask-again answers, as the settings file has them.
  void TakeDontShow(const DontShowFlags& flags) { Working.DontShow = flags; }
  [[nodiscard]] DontShowFlags& DontShowAnswers() { return Working.DontShow; }
  [[nodiscard]] const DontShowFlags& DontShowAnswers() const { return Working.DontShow; }

  // Fills the window from the trayer and shows it (the tray menu's Settings item).
  void ShowSettings();
  // Each time the window becomes visible: what it shows now is what Cancel compares with.
  void BecameVisible();
  void Save();      // Save
  void Cancel();  // Cancel, the Esc key
  // WM_CLOSE: a visible window acts as Cancel; a hidden one ends the program.
  void CloseRequested();
  void PageChanged();  // the user picked another page
  void PopupsBoxClicked() { ConfirmPopupsOption(); }
  // The user ticked or cleared "Start Wrenfold at logon": administrator rights go with it.
  void StartAtLogonToggled();
  void PopupsBoxKeyTyped() { ConfirmPopupsOption(); }

  [[nodiscard]] bool HasUnsavedChanges() const;
  // Asks before the pop-up option is left unchecked by the user; No checks it again.
  void ConfirmPopupsOption();

  // The settings as the window shows them: its copy, with the Common page's controls and the
  // Shortcuts page's keys. Save hands them to the program and writes them.
  [[nodiscard]] Settings EditedSettings() const;
  [[nodiscard]] std::u16string VersionCaption() const;

  // Help for the program's windows; the per-application dialog and the tray menu ask it too.
  [[nodiscard]] HelpViewer& Help() { return help_; }
  void OpenHelp();
  // F1 in the settings window: the help contexts from the focused control out to the page
  // control (the window's own, which follows the page, is added here).
  void ContextHelp(std::vector<int> contexts);
  // The Special settings page.
  void AddEntry();               // New
  void EditSelected();   // a double click, and Modify
  void DeleteSelected();            // Delete
  // An entry's name edited in place; `text` comes back as the caption the entry keeps.
  void EntryRenamed(int entry, std::u16string& text);
  void ColumnClicked(int column);
  [[nodiscard]] int CompareForSort(const SpecialEntry& first, const SpecialEntry& second);
  void EntrySelected(int entry);
  // The window was hidden: its list's sorting mode is kept for the next showing.
  void BecameHidden();
  // Position of the record of this application in the working list, letter case aside; -1 if none.
  [[nodiscard]] int IndexOfAppName(std::string_view name) const;
  // Removes the record at `index` and the selected entry.
  void DeleteSpecialEntry(int index);
  [[nodiscard]] int CompareEntries(const SpecialEntry& first, const SpecialEntry& second) const;
  // The selected entry's record in the per-application dialog; true when it ended with Ok.
  bool EditAppSettings();
  [[nodiscard]] AppSettingsEditor& AppEditor() { return specialSettingsForm_; }
  [[nodiscard]] ShortcutsEditor& ShortcutsPage() { return shortcutsPage_; }

 private:
  OptionsServices services_;
  IOptionsView& view_;
  OptionsPeers peers_;
  const ProgramState& state_;
  HeldWindows& trayer_;

  // The settings the window edits: a copy of those in effect, taken as it opens (the don't-ask-again
  // answers at start-up); the Common and Shortcuts pages hold their part in their controls.
  Settings Working;
  // The defaults and the per-application list as the window showed them, to tell whether anything
  // changed since (the Shortcuts page keeps its own).
  Settings Shown;
  int SortColumn = 0;
  int PreviousSortColumn = 0;
  bool SortAscending = true;
  bool SavedSortType = false;  // the list's sorting mode while the window is hidden
  AppSettingsEditor specialSettingsForm_;
  ShortcutsEditor shortcutsPage_;
  int helpContext_ = kCommonHelpContext;
  HelpViewer help_;
  // Save is under way: its logon step may wait on the system's consent prompt while the window's
  // messages go on, and a second Save or a Cancel meanwhile would act on a window being saved.
  bool saving_ = false;

  // The defaults as the Common and Advanced pages show them, over the copy's; nothing else.
  [[nodiscard]] Settings CommonPage() const;
  // Rebuilds the Special settings page's list from the working list.
  void RefillSpecialSettings();
  // Switching sorting on sorts the list at once.
  void SetSortType(bool on);
  [[nodiscard]] ISpecialSettingsList& List() { return view_.SpecialSettingsList(); }
};

}  // namespace wrenfold
