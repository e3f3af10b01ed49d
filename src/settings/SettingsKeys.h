#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "settings/Hotkey.h"
#include "settings/TraySettings.h"

namespace wrenfold {

// The sections of the settings file: [Default], and one [SpecApp<n>] per application.
enum class SettingsSection : std::uint8_t { Default, Application };

// How a key's value stands in the file.
enum class KeyForm : std::uint8_t {
  Flag,        // bool: "1" or "0"; read as a whole number, any but 0 being true
  Number,      // std::int32_t in decimal; read also as hexadecimal after "0x"
  IconNumber,  // a Number kept only without a full name, the icon then coming from the file; -1 otherwise
  Text,        // std::string as it stands, in the system's ANSI code page
  Utf8Text,    // std::u16string, as UTF-8
  Choice,      // the default destination as the settings window's choice: 0 tray, 1 hide, -1 none chosen
               // yet (Settings::DestinationChosen); a whole number, only 1 reading as hide
  HideFlag,    // an application's destination: "1" hides, "0" the tray; any text but "0" reads as hide
  Shortcut,    // a Hotkey, as FormatHotkey writes it; empty for none
};

// When a write puts the key in the file.
enum class Written : std::uint8_t {
  Always,
  WhenSet,        // only when it says more than a missing key would, so that a file that uses none
                  // stays as it always was
  WithShortcuts,  // by Save; the first run's file leaves it out, so that it reads as what a new user gets
  Never,          // read when present
};

// The value a key fills. In [Default], a record's field is the defaults'; in an application's
// section, the application's record's.
using SettingsField = std::variant<bool AppSettings::*, std::int32_t AppSettings::*, std::string AppSettings::*,
                                   std::u16string AppSettings::*, TrayingDestination AppSettings::*,
                                   bool DontShowFlags::*, ShortcutId>;

struct SettingsKey {
  SettingsSection section;
  std::string_view name;
  KeyForm form;
  // What a missing key (or, but for text, one that cannot be read) reads as, in the file's words;
  // nothing: the field keeps the value of a fresh Settings.
  std::optional<std::string_view> whenMissing;
  SettingsField field;
  Written written;
  // A name of the same key in older files, read when `name` is missing.
  std::string_view olderName = {};
};

// An application's section names it by this key first; a section without it is passed over.
inline constexpr std::string_view kAppNameKey = "AppName";

namespace settings_keys {

using enum SettingsSection;
using enum KeyForm;
using enum Written;
using R = AppSettings;
using D = DontShowFlags;

inline constexpr SettingsKey kDefaultKeys[] = {
    {Default, "RCMinDest", Choice, "0", &R::RClickMinDest, Always},
    {Default, "ReplMinWithTray", Flag, "0", &R::ReplMinWithTray, Always},
    {Default, "HideByRC", Flag, "1", &R::HideByRC, Always},
    {Default, "ShowOnFocusSteal", Flag, "0", &R::ShowOnFocusSteal, Always},
    {Default, "SkipAnimation", Flag, "1", &R::SkipAnimation, Always},
    {Default, "DontShowCancelConf", Flag, "0", &D::DontShowCancelConf, Always},
    {Default, "DontShowPopupsConf", Flag, "0", &D::DontShowPopupsConf, Always},
    {Default, "DontShowCloseAllConf", Flag, "0", &D::DontShowCloseAllConf, Always},
    {Default, "ShowInAltTab", Flag, "0", &R::ShowInAltTab, Never},
    {Default, "CloseToTray", Flag, "0", &R::CloseToTray, WhenSet},
    // The shortcuts follow, one key each, from their own table.
};

inline constexpr SettingsKey kApplicationKeys[] = {
    {Application, kAppNameKey, Text, "", &R::AppName, Always},
    {Application, "AppFullName", Text, "", &R::AppFullName, Always},
    {Application, "ImageIndex", IconNumber, "-1", &R::ImageIndex, Always},  // after AppFullName
    {Application, "AppDescription", Utf8Text, "", &R::AppDescription, Always},
    {Application, "UseWrenfold", Flag, "0", &R::UseWrenfold, Always},
    {Application, "RCMinDest", HideFlag, "0", &R::RClickMinDest, Always, "RClickMinDest"},
    {Application, "ShowInAltTab", Flag, "0", &R::ShowInAltTab, Always},
    {Application, "ReplMinWithTray", Flag, "0", &R::ReplMinWithTray, Always},
    {Application, "HideByRC", Flag, "1", &R::HideByRC, Always},
    {Application, "ShowOnFocusSteal", Flag, "0", &R::ShowOnFocusSteal, Always},
    // Keys of our own.
    {Application, "CloseToTray", Flag, "0", &R::CloseToTray, WhenSet},
    {Application, "PutAwayOnOpen", Flag, "0", &R::PutAwayOnOpen, WhenSet},
    {Application, "WindowTitle", Utf8Text, "", &R::WindowTitle, WhenSet},
    {Application, "WindowClass", Utf8Text, "", &R::WindowClass, WhenSet},
};

// Whether a row's form is one its field can hold.
[[nodiscard]] constexpr bool FormFits(const SettingsKey& key) {
  switch (key.form) {
    case Flag:
      return std::holds_alternative<bool R::*>(key.field) || std::holds_alternative<bool D::*>(key.field);
    case Number:
    case IconNumber: return std::holds_alternative<std::int32_t R::*>(key.field);
    case Text: return std::holds_alternative<std::string R::*>(key.field);
    case Utf8Text: return std::holds_alternative<std::u16string R::*>(key.field);
    case Choice:
    case HideFlag: return std::holds_alternative<TrayingDestination R::*>(key.field);
    case Shortcut: return std::holds_alternative<ShortcutId>(key.field);
  }
  return false;
}

[[nodiscard]] consteval auto Join() {
  constexpr std::size_t count = std::size(kDefaultKeys) + kShortcutCount + std::size(kApplicationKeys);
  std::array<SettingsKey, count> keys{};
  std::size_t n = 0;
  for (const auto& key : kDefaultKeys) keys[n++] = key;
  for (const auto& shortcut : kShortcuts) {
    keys[n++] = {Default, shortcut.key, Shortcut, std::nullopt, shortcut.id, WithShortcuts};
  }
  for (const auto& key : kApplicationKeys) keys[n++] = key;
  return keys;
}

}  // namespace settings_keys

// Every key of the settings file, one row each, section by section in the order they are written.
// Reading and writing both go by it: a new key is a row here (and its field in the record).
inline constexpr auto kSettingsKeys = settings_keys::Join();

static_assert([] {
  bool fullNameRead = false;
  for (std::size_t i = 0; i < kSettingsKeys.size(); ++i) {
    const auto& key = kSettingsKeys[i];
    if (!settings_keys::FormFits(key)) return false;
    // One key a field: a second would write it twice and read it from whichever comes last.
    for (std::size_t j = 0; j < i; ++j) {
      if (kSettingsKeys[j].section == key.section && kSettingsKeys[j].field == key.field) return false;
    }
    if (key.section == SettingsSection::Application) {
      // An application's section fills its record and nothing else.
      if (std::holds_alternative<bool DontShowFlags::*>(key.field) || std::holds_alternative<ShortcutId>(key.field) ||
          key.form == KeyForm::Choice) {
        return false;
      }
      // The icon's number is kept by what the full name, read before it, says.
      if (key.form == KeyForm::IconNumber && !fullNameRead) return false;
      fullNameRead = fullNameRead || key.field == SettingsField(&AppSettings::AppFullName);
    }
    // Whether a key says more than a missing one takes what a missing one says.
    if (key.written == Written::WhenSet && !key.whenMissing) return false;
  }
  return true;
}(), "every key fits a field of its own, and an application's keys fill only its record");

}  // namespace wrenfold
