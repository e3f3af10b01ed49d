#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "settings/Hotkey.h"

namespace wrenfold {

// Where a window goes when it is put away.
enum class TrayingDestination : std::uint8_t {
  Tray = 0,  // its own notification-area icon
  Hide = 1,  // hidden, with an entry at the top of the main tray menu
};

// One settings record: the defaults, or one application's special settings.
class AppSettings {
 public:
  std::string AppName;              // executable file name, no folder (ANSI); the lookup key
  std::string AppFullName;          // full path as the user picked it; may be empty (ANSI)
  std::u16string AppDescription;    // shown beside the name in the settings window
  std::int32_t ImageIndex = -1;     // icon in the settings window's image list; -1 = none
  bool UseWrenfold = true;
  TrayingDestination RClickMinDest = TrayingDestination::Tray;
  bool ShowInAltTab = true;
  bool ReplMinWithTray = false;
  bool HideByRC = true;
  bool ShowOnFocusSteal = true;
  bool SkipAnimation = false;
  // A plain left click on the Close button puts the window away as a right click on Minimize
  // would, instead of closing it.
  bool CloseToTray = false;
  // Rules, per application: its windows put away as they open; and the record narrowed to the
  // windows whose title and class match these patterns ('*' and '?', letter case aside; empty
  // for any). The application's other windows take the defaults.
  bool PutAwayOnOpen = false;
  std::u16string WindowTitle;
  std::u16string WindowClass;

  [[nodiscard]] bool Narrowed() const { return !WindowTitle.empty() || !WindowClass.empty(); }
  [[nodiscard]] std::unique_ptr<AppSettings> Clone() const;

  // Whether the user changed anything the settings window shows. AppFullName, ImageIndex and
  // SkipAnimation are not shown per application and take no part.
  [[nodiscard]] bool SameAs(const AppSettings& other) const;
  friend bool operator==(const AppSettings&, const AppSettings&) = default;
};

// Ordered list that owns its records. Records live on the heap, so a record borrowed from the
// list stays where it is while the list grows.
class AppSettingsList {
 public:
  AppSettingsList() = default;
  AppSettingsList(AppSettingsList&&) noexcept = default;
  AppSettingsList& operator=(AppSettingsList&&) noexcept = default;
  // Copies are explicit (Clone), so that no two owners ever share a list by accident.
  AppSettingsList(const AppSettingsList&) = delete;
  AppSettingsList& operator=(const AppSettingsList&) = delete;

  // Appends a record with the values at creation and the given name; the list keeps it.
  AppSettings& Add(std::string_view appName);
  void Delete(std::size_t index);
  void Clear();
  [[nodiscard]] AppSettingsList Clone() const;

  [[nodiscard]] std::size_t Count() const { return items_.size(); }
  [[nodiscard]] AppSettings& operator[](std::size_t index) { return *items_.at(index); }
  [[nodiscard]] const AppSettings& operator[](std::size_t index) const { return *items_.at(index); }
  // Record by record, in order, every field.
  friend bool operator==(const AppSettingsList& first, const AppSettingsList& second);

 private:
  std::vector<std::unique_ptr<AppSettings>> items_;
};

// The settings window's don't-ask-again answers.
struct DontShowFlags {
  bool DontShowCancelConf = false;
  bool DontShowPopupsConf = false;
  bool DontShowCloseAllConf = false;
  friend bool operator==(const DontShowFlags&, const DontShowFlags&) = default;
};

// Everything the settings file holds, as one value. A fresh one is what a new user gets; its keys
// are in settings/SettingsKeys.h.
struct Settings {
  AppSettings Defaults;
  // Whether the defaults' destination was ever chosen in the settings window. A new user's was not,
  // and the file says so; it goes to the tray all the same.
  bool DestinationChosen = false;
  AppSettingsList Special;
  DontShowFlags DontShow;
  ShortcutSettings Shortcuts;
  friend bool operator==(const Settings&, const Settings&) = default;
};

}  // namespace wrenfold
