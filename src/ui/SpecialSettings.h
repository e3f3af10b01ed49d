#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Text.h"
#include "settings/TraySettings.h"

namespace wrenfold {

// --- The per-application settings dialog ---------------------------------------------------------

inline constexpr int kSpecialSettingsFormHelpContext = 540;
inline constexpr std::u16string_view kSettingsForCaption = u"Settings for:";

// The dialog's check boxes.
enum class SpecialCheckBox {
  UseWrenfold,
  ReplMinWithTray,
  HideByRC,
  ShowOnFocusSteal,
  PutAwayOnOpen,  // "Put this application's windows away as soon as they open"
  CloseToTray,    // kCloseToTrayCaption
};

// The dialog's fields of the patterns a record may be narrowed to.
enum class SpecialPattern { WindowTitle, WindowClass };

// The default's box on the Advanced page and the per-application dialog's.
inline constexpr std::u16string_view kCloseToTrayCaption = u"Left click on Close sends the window to the tray";
inline constexpr std::u16string_view kPutAwayOnOpenCaption = u"Put this application's windows away as soon as they open";
inline constexpr std::u16string_view kPatternsHint =
    u"Only the windows whose title and class match take these settings (* and ? may be used; empty: any).";

// How the Special settings page tells an entry's rules, in its Rule column; empty for none.
[[nodiscard]] std::u16string RuleSummary(const AppSettings& record);

// What the dialog's logic asks of its window. Controls set from here run no handler.
class ISpecialSettingsView {
 public:
  virtual ~ISpecialSettingsView() = default;
  virtual void SetCaption(const std::u16string& caption) = 0;
  virtual void SetChecked(SpecialCheckBox box, bool checked) = 0;
  [[nodiscard]] virtual bool Checked(SpecialCheckBox box) const = 0;
  // The destination chosen: 0 "Minimize to tray", 1 "Hide".
  virtual void SetMinimizeDestination(int itemIndex) = 0;
  [[nodiscard]] virtual int MinimizeDestination() const = 0;
  virtual void SetDescription(const std::u16string& text) = 0;
  [[nodiscard]] virtual std::u16string Description() const = 0;
  // Every control of the hiding-options group but "Use Wrenfold for this application" itself (Close
  // to the tray among them), and the box that puts windows away as they open.
  virtual void SetHidingOptionsEnabled(bool enabled) = 0;
  virtual void SetPattern(SpecialPattern field, const std::u16string& text) = 0;
  [[nodiscard]] virtual std::u16string Pattern(SpecialPattern field) const = 0;
  // Shows the dialog modally; BecameVisible runs as it becomes visible. True when it ended with Ok.
  [[nodiscard]] virtual bool ShowModal() = 0;
};

// The dialog that edits one application's settings record and the description of its entry.
class AppSettingsEditor {
 public:
  AppSettingsEditor(ISpecialSettingsView& view, const ITextServices& text) : view_(view), text_(text) {}

  // Fills the dialog from `record` and `description` and shows it. On Ok the record and
  // `description` take the dialog's values and the answer is true; otherwise both stay as they were.
  [[nodiscard]] bool EditSettings(AppSettings& record, std::u16string& description);

  void UpdateHidingOptions();
  void UseWrenfoldToggled() { UpdateHidingOptions(); }
  void BecameVisible() { UpdateHidingOptions(); }
  // Help and F1.
  void OpenHelp() const {
    if (OnHelp) OnHelp(HelpContext);
  }

  const int HelpContext = kSpecialSettingsFormHelpContext;
  // Opens help at a context; set by whoever provides help.
  std::function<void(int)> OnHelp;

 private:
  ISpecialSettingsView& view_;
  const ITextServices& text_;
};

// --- The Special settings page of the settings window --------------------------------------------

// The page's buttons: New, Modify, Delete.
enum class SpecialButton { Add, Edit, Delete };

// One entry of the Special settings list as the sorting sees it.
struct SpecialEntry {
  std::u16string caption;      // the Name column
  std::u16string description;  // the Description column
  std::u16string rule;         // the Rule column
};
using EntryComparer = std::function<int(const SpecialEntry&, const SpecialEntry&)>;

enum class MessageKind { Information, Error };

// What the page's logic asks of its list of applications, the list's icons, the file dialog and the
// message boxes.
// Entries are addressed by their position in the list as it stands.
class ISpecialSettingsList {
 public:
  virtual ~ISpecialSettingsList() = default;
  [[nodiscard]] virtual int Count() const = 0;
  virtual void Clear() = 0;
  // Appends an entry; gives its position.
  virtual int AddEntry(const std::u16string& caption, int imageIndex) = 0;
  virtual void DeleteEntry(int index) = 0;
  [[nodiscard]] virtual std::u16string Caption(int index) const = 0;
  virtual void SetCaption(int index, const std::u16string& caption) = 0;
  [[nodiscard]] virtual std::u16string Description(int index) const = 0;
  virtual void SetDescription(int index, const std::u16string& text) = 0;
  virtual void SetRule(int index, const std::u16string& text) = 0;
  virtual void SetImage(int index, int imageIndex) = 0;
  // -1 for none. Selecting from here runs the selection handler, as the list view does.
  [[nodiscard]] virtual int Selected() const = 0;
  virtual void Select(int index) = 0;
  // The sorting mode: switched on here, the list is not sorted yet (Sort does that).
  [[nodiscard]] virtual bool SortType() const = 0;
  virtual void SetSortType(bool on) = 0;
  virtual void Sort(const EntryComparer& compare) = 0;
  virtual void EnableButton(SpecialButton button, bool enabled) = 0;
  // Appends the shell's icon for the file to the list's icons; gives its image index.
  virtual int AppendIcon(const std::string& path) = 0;
  // The file dialog of New; the chosen path, nothing when the user cancelled.
  [[nodiscard]] virtual std::optional<std::u16string> RunOpenDialog() = 0;
  virtual void ShowMessage(MessageKind kind, const std::u16string& text) = 0;
  // A warning with Yes and No, No the default; true unless the answer was No.
  [[nodiscard]] virtual bool AskWarning(const std::u16string& text) = 0;
};

inline constexpr std::u16string_view kOpenDialogTitle = u"Select program file";
inline constexpr std::u16string_view kOpenDialogFilter = u"Program files|*.COM;*.EXE|All files|*.*";
inline constexpr std::u16string_view kOpenDialogFolder = u"%ProgramFiles%";

}  // namespace wrenfold
