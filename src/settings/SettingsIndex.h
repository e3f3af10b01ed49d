#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Text.h"
#include "settings/TraySettings.h"

namespace wrenfold {

// The file-name part of a path: everything after the last backslash or colon.
[[nodiscard]] std::string_view FileNamePart(std::string_view path);

// Finds the first record of a list whose AppName equals a file name without regard to letter
// case (the system's ANSI lower-casing). Each name is lower-cased once, when it enters the
// index, so a lookup costs one lower-casing and one hash probe however long the list is.
// The owner reports every change of the list it indexes.
class SettingsIndex {
 public:
  explicit SettingsIndex(const ITextServices& text) : text_(&text) {}

  void Rebuild(const AppSettingsList& list);
  // A record named `appName` now stands at `position`, after every record indexed so far.
  void Appended(std::size_t position, std::string_view appName);
  void Renamed(std::size_t position, std::string_view oldName, std::string_view newName);

  // Position of the first record matching the file-name part of `path`.
  [[nodiscard]] std::optional<std::size_t> Find(std::string_view path) const;

 private:
  const ITextServices* text_;
  // Lower-cased name -> positions of the records with that name, ascending.
  std::unordered_map<std::string, std::vector<std::size_t>> positions_;
};

// The defaults and the per-application records, with the index that finds an application's
// record. The list is only ever replaced whole, so the index always matches it.
class SettingsLookup {
 public:
  explicit SettingsLookup(const ITextServices& text) : index_(text), text_(&text) {}

  // Takes the defaults and the per-application list over; the list held before is destroyed.
  void Take(AppSettings defaults, AppSettingsList special);
  void SetSpecial(AppSettingsList special);

  [[nodiscard]] AppSettings& Defaults() { return defaults_; }
  [[nodiscard]] const AppSettings& Defaults() const { return defaults_; }
  [[nodiscard]] const AppSettingsList& Special() const { return special_; }

  // The record of the executable at `exePath` (only its file name counts, without regard to
  // letter case; the first match wins), or null. Borrowed until the list is replaced.
  [[nodiscard]] const AppSettings* Find(std::string_view exePath) const;

  // What a record narrowed to some windows looks at; asked only of such a record's windows.
  struct WindowNames {
    std::u16string title;
    std::u16string className;
  };
  // The record of one window of the executable at `exePath`: as Find, but a record narrowed to
  // some windows only when this one's title and class match. `names` is asked only then.
  [[nodiscard]] const AppSettings* FindFor(std::string_view exePath,
                                             const std::function<WindowNames()>& names) const;
  [[nodiscard]] const AppSettings& EffectiveFor(std::string_view exePath,
                                                  const std::function<WindowNames()>& names) const;
  // Whether the record's patterns take this window.
  [[nodiscard]] bool Takes(const AppSettings& record, const WindowNames& names) const;
  // Whether any application's windows are to be put away as they open.
  [[nodiscard]] bool AnyPutAwayOnOpen() const { return anyPutAwayOnOpen_; }

 private:
  AppSettings defaults_;
  AppSettingsList special_;
  SettingsIndex index_;
  const ITextServices* text_;
  bool anyPutAwayOnOpen_ = false;
};

// A lookup that owns the text services it compares with: one thread may hold it, and read through
// it, after the thread that made it (and everything on that thread's stack) is gone.
template <typename Text>
[[nodiscard]] std::shared_ptr<const SettingsLookup> MakeSelfContainedLookup(AppSettings defaults,
                                                                           AppSettingsList special) {
  struct Owned {
    Text text;
    SettingsLookup lookup{text};
  };
  auto owned = std::make_shared<Owned>();
  owned->lookup.Take(std::move(defaults), std::move(special));
  return std::shared_ptr<const SettingsLookup>(owned, &owned->lookup);
}

}  // namespace wrenfold
