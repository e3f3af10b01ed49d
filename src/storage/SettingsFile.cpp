#include "storage/SettingsFile.h"

#include <type_traits>
#include <utility>
#include <variant>

#include "platform/Error.h"
#include "platform/Trace.h"
#include "settings/SettingsIndex.h"
#include "settings/SettingsKeys.h"
#include "storage/IniFile.h"

namespace wrenfold {
namespace {

// Settings files are a few kilobytes; anything past this is not ours to read.
constexpr std::size_t kMaxFileSize = 64u << 20;

constexpr std::string_view kDefault = "Default";
constexpr std::string_view kSpecApp = "SpecApp";
constexpr std::string_view kUnableToWrite = "Unable to write to %s";

std::string SpecAppSection(std::size_t n) { return std::string(kSpecApp) + std::to_string(n); }

// What one section's keys fill: a record, and for [Default] the rest of the settings too (null for
// an application's section, whose keys fill only its record). Const for writing.
template <typename SettingsValue>
struct Fields {
  using Record = std::conditional_t<std::is_const_v<SettingsValue>, const AppSettings, AppSettings>;
  Record& record;
  SettingsValue* settings;
};

template <typename F, typename Value>
auto& FieldOf(F& fields, Value AppSettings::*field) { return fields.record.*field; }
template <typename F>
auto& FieldOf(F& fields, bool DontShowFlags::*field) { return fields.settings->DontShow.*field; }
template <typename F>
auto& FieldOf(F& fields, ShortcutId id) { return fields.settings->Shortcuts[id]; }

// A whole number, or what a missing key reads as when the text is none.
std::int32_t NumberOf(std::string_view text, const SettingsKey& key) {
  if (const auto number = ParseInteger(text)) return *number;
  const auto fallback = key.whenMissing ? ParseInteger(*key.whenMissing) : std::nullopt;
  return fallback.value_or(0);
}

template <typename F>
void ReadKey(const IniDocument& doc, std::string_view section, const SettingsKey& key, F& fields) {
  auto text = doc.ReadString(section, key.name);
  if (!text && !key.olderName.empty()) text = doc.ReadString(section, key.olderName);
  if (!text) {
    if (!key.whenMissing) return;
    text = std::string(*key.whenMissing);
  }
  std::visit(
      [&](auto field) {
        auto& value = FieldOf(fields, field);
        using Value = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<Value, bool>) {
          value = NumberOf(*text, key) != 0;
        } else if constexpr (std::is_same_v<Value, std::int32_t>) {
          const auto number = NumberOf(*text, key);
          value = key.form == KeyForm::IconNumber && !fields.record.AppFullName.empty() ? -1 : number;
        } else if constexpr (std::is_same_v<Value, std::string>) {
          value = std::move(*text);
        } else if constexpr (std::is_same_v<Value, std::u16string>) {
          value = Utf8ToUtf16(*text);
        } else if constexpr (std::is_same_v<Value, TrayingDestination>) {
          if (key.form == KeyForm::Choice) {
            const auto choice = NumberOf(*text, key);
            value = choice == 1 ? TrayingDestination::Hide : TrayingDestination::Tray;
            fields.settings->DestinationChosen = choice == 0 || choice == 1;
          } else {
            value = *text != "0" ? TrayingDestination::Hide : TrayingDestination::Tray;
          }
        } else {
          static_assert(std::is_same_v<Value, Hotkey>);
          // Text that cannot be read is no shortcut, and the trace says so.
          const auto hotkey = ParseHotkey(*text);
          if (!hotkey) Trace([&] { return "shortcut " + std::string(key.name) + "=" + *text + " cannot be read; off"; });
          value = hotkey.value_or(Hotkey{});
        }
      },
      key.field);
}

template <typename F>
std::string TextOf(const SettingsKey& key, const F& fields) {
  return std::visit(
      [&](auto field) -> std::string {
        const auto& value = FieldOf(fields, field);
        using Value = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<Value, bool>) {
          return value ? "1" : "0";
        } else if constexpr (std::is_same_v<Value, std::int32_t>) {
          return std::to_string(key.form == KeyForm::IconNumber && !fields.record.AppFullName.empty() ? -1 : value);
        } else if constexpr (std::is_same_v<Value, std::string>) {
          return value;
        } else if constexpr (std::is_same_v<Value, std::u16string>) {
          return Utf16ToUtf8(value);
        } else if constexpr (std::is_same_v<Value, TrayingDestination>) {
          if (value == TrayingDestination::Hide) return "1";
          return key.form == KeyForm::Choice && !fields.settings->DestinationChosen ? "-1" : "0";
        } else {
          static_assert(std::is_same_v<Value, Hotkey>);
          return FormatHotkey(value);
        }
      },
      key.field);
}

template <typename F>
void ReadSection(const IniDocument& doc, std::string_view section, SettingsSection which, F& fields) {
  for (const auto& key : kSettingsKeys) {
    if (key.section == which) ReadKey(doc, section, key, fields);
  }
}

template <typename F>
void WriteSection(IniDocument& doc, std::string_view section, SettingsSection which, const F& fields,
                  WithShortcuts shortcuts) {
  for (const auto& key : kSettingsKeys) {
    if (key.section != which || key.written == Written::Never) continue;
    if (key.written == Written::WithShortcuts && shortcuts == WithShortcuts::No) continue;
    const auto text = TextOf(key, fields);
    if (key.written == Written::WhenSet && text == *key.whenMissing) continue;
    doc.WriteString(section, key.name, text);
  }
}

IniDocument LoadForWriting(IFileSystem& files, const std::string& path) {
  auto read = files.ReadFile(path, kMaxFileSize + 1);
  if (read.status == IFileSystem::ReadStatus::Missing) return {};
  // Rewriting a file we could not read whole would lose what we did not see.
  if (read.status != IFileSystem::ReadStatus::Ok || read.contents.size() > kMaxFileSize) {
    throw Error(Substitute(kUnableToWrite, path));
  }
  return IniDocument::Parse(read.contents);
}

void Store(IFileSystem& files, const std::string& path, const IniDocument& doc) {
  if (!files.ReplaceContents(path, doc.Serialize(), IFileSystem::Durability::Disk)) throw Error(Substitute(kUnableToWrite, path));
}

void WriteDefaultKey(IFileSystem& files, const std::string& path, std::string_view key) {
  auto doc = LoadForWriting(files, path);
  doc.WriteString(kDefault, key, "1");
  Store(files, path, doc);
}

}  // namespace

Settings ReadSettingsFile(IFileSystem& files, const std::string& path, const ITextServices& text) {
  Settings settings;
  auto read = files.ReadFile(path, kMaxFileSize);
  const auto doc = read.status == IFileSystem::ReadStatus::Ok ? IniDocument::Parse(read.contents) : IniDocument{};
  read.contents.clear();

  Fields<Settings> defaults{settings.Defaults, &settings};
  ReadSection(doc, kDefault, SettingsSection::Default, defaults);
  // Not stored: the defaults are for every application without settings of its own.
  settings.Defaults.UseWrenfold = true;

  auto& list = settings.Special;
  SettingsIndex index(text);
  for (std::size_t n = 0;; ++n) {
    const auto section = SpecAppSection(n);
    if (!doc.SectionHasKeys(section)) break;
    const auto appName = doc.ReadString(section, kAppNameKey).value_or("");
    // A section without a name can match no window; it is passed over.
    if (appName.empty()) continue;

    AppSettings* target;
    if (const auto position = index.Find(appName)) {
      target = &list[*position];
      index.Renamed(*position, target->AppName, appName);
    } else {
      index.Appended(list.Count(), appName);
      target = &list.Add(appName);
    }
    Fields<Settings> record{*target, nullptr};
    ReadSection(doc, section, SettingsSection::Application, record);
  }
  return settings;
}

void StoreSettingsFile(IFileSystem& files, const std::string& path, const Settings& settings,
                       WithShortcuts shortcuts) {
  IniDocument doc;
  const Fields<const Settings> defaults{settings.Defaults, &settings};
  WriteSection(doc, kDefault, SettingsSection::Default, defaults, shortcuts);
  for (std::size_t i = 0; i < settings.Special.Count(); ++i) {
    const Fields<const Settings> record{settings.Special[i], nullptr};
    WriteSection(doc, SpecAppSection(i), SettingsSection::Application, record, shortcuts);
  }
  Store(files, path, doc);
}

void WriteDontShowCancelConf(IFileSystem& files, const std::string& path) {
  WriteDefaultKey(files, path, "DontShowCancelConf");
}

void WriteDontShowCloseAllConf(IFileSystem& files, const std::string& path) {
  WriteDefaultKey(files, path, "DontShowCloseAllConf");
}

std::int64_t FileSizeOf(IFileSystem& files, const std::string& path) {
  const auto size = files.FileSize(path);
  return size ? *size : -1;
}

}  // namespace wrenfold
