#include "settings/Hotkey.h"

#include <cctype>

#include "platform/Text.h"

namespace wrenfold {
namespace {

struct NamedKey {
  std::string_view name;
  std::uint8_t key;
};

// Keys other than letters, digits and function keys, by the names Windows gives them in English
// (the punctuation keys as a US keyboard has them).
constexpr NamedKey kNamedKeys[] = {
    {"Backspace", 0x08}, {"Tab", 0x09},     {"Enter", 0x0D},  {"Pause", vk::Pause}, {"Esc", 0x1B},
    {"Space", 0x20},     {"PgUp", 0x21},    {"PgDn", 0x22},   {"End", 0x23},        {"Home", 0x24},
    {"Left", 0x25},      {"Up", 0x26},      {"Right", 0x27},  {"Down", 0x28},       {"Ins", 0x2D},
    {"Del", 0x2E},       {"Num 0", 0x60},   {"Num 1", 0x61},  {"Num 2", 0x62},      {"Num 3", 0x63},
    {"Num 4", 0x64},     {"Num 5", 0x65},   {"Num 6", 0x66},  {"Num 7", 0x67},      {"Num 8", 0x68},
    {"Num 9", 0x69},     {"Num *", 0x6A},   {"Num +", 0x6B},  {"Num -", 0x6D},      {"Num .", 0x6E},
    {"Num /", 0x6F},     {";", 0xBA},       {"=", 0xBB},      {",", 0xBC},          {"-", 0xBD},
    {".", 0xBE},         {"/", 0xBF},       {"`", 0xC0},      {"[", 0xDB},          {"\\", 0xDC},
    {"]", 0xDD},         {"'", 0xDE},
};

struct NamedModifier {
  std::string_view name;
  std::uint8_t bit;
};

// In the order they are written.
constexpr NamedModifier kModifiers[] = {
    {"Ctrl", modifier::Ctrl}, {"Shift", modifier::Shift}, {"Alt", modifier::Alt}, {"Win", modifier::Win}};

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool IsFunctionKey(std::uint8_t key) { return key >= vk::F1 && key <= vk::F24; }

std::optional<std::uint8_t> HexKey(std::string_view text) {
  if (text.size() != 4 || text[0] != '0' || Lower(text[1]) != 'x') return std::nullopt;
  unsigned value = 0;
  for (const char c : text.substr(2)) {
    const char d = Lower(c);
    if (d >= '0' && d <= '9') {
      value = value * 16 + static_cast<unsigned>(d - '0');
    } else if (d >= 'a' && d <= 'f') {
      value = value * 16 + static_cast<unsigned>(d - 'a' + 10);
    } else {
      return std::nullopt;
    }
  }
  if (value == 0) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

// The key a name stands for, as FormatHotkey writes it; nothing for an unknown name.
std::optional<std::uint8_t> KeyNamed(std::string_view name) {
  if (name.size() == 1) {
    const char c = name[0];
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c);
    if (Lower(c) >= 'a' && Lower(c) <= 'z') return static_cast<std::uint8_t>(Lower(c) - 'a' + 'A');
  }
  if (name.size() >= 2 && Lower(name[0]) == 'f') {
    int number = 0;
    for (const char c : name.substr(1)) {
      if (c < '0' || c > '9' || number > 24) return std::nullopt;
      number = number * 10 + (c - '0');
    }
    // "F09" is no name Windows gives.
    if (name[1] != '0' && number >= 1 && number <= 24) return static_cast<std::uint8_t>(vk::F1 + number - 1);
    return std::nullopt;
  }
  for (const auto& named : kNamedKeys) {
    if (EqualsIgnoringAsciiCase(named.name, name)) return named.key;
  }
  return HexKey(name);
}

std::string KeyName(std::uint8_t key) {
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, static_cast<char>(key));
  if (IsFunctionKey(key)) return "F" + std::to_string(key - vk::F1 + 1);
  for (const auto& named : kNamedKeys) {
    if (named.key == key) return std::string(named.name);
  }
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[key >> 4] + kDigits[key & 0xF];
}

// Whether a key, pressed alone or with Shift, does something in every program (types a character,
// moves the caret, ends a dialog): all but the function keys and Pause.
bool HasUseOfItsOwn(std::uint8_t key) { return !IsFunctionKey(key) && key != vk::Pause; }

}  // namespace

std::string FormatHotkey(Hotkey hotkey) {
  if (hotkey.Off()) return {};
  std::string text;
  for (const auto& named : kModifiers) {
    if (hotkey.modifiers & named.bit) text += std::string(named.name) + "+";
  }
  return text + KeyName(hotkey.key);
}

std::optional<Hotkey> ParseHotkey(std::string_view text) {
  text = Trimmed(text);
  if (text.empty()) return Hotkey{};
  Hotkey hotkey;
  // Modifiers are the parts before a "+"; what follows the last of them is the key, which may
  // itself hold a "+" ("Num +").
  for (;;) {
    const auto plus = text.find('+');
    if (plus == std::string_view::npos || plus == 0) break;
    const auto part = Trimmed(text.substr(0, plus));
    const NamedModifier* found = nullptr;
    for (const auto& named : kModifiers) {
      if (EqualsIgnoringAsciiCase(named.name, part)) found = &named;
    }
    if (!found) break;
    if (hotkey.modifiers & found->bit) return std::nullopt;  // named twice
    hotkey.modifiers |= found->bit;
    text = Trimmed(text.substr(plus + 1));
  }
  // A text of modifiers alone ("Ctrl+Alt+") leaves nothing for the key.
  const auto key = KeyNamed(text);
  if (!key) return std::nullopt;
  hotkey.key = *key;
  if (!IsUsableHotkey(hotkey)) return std::nullopt;
  return hotkey;
}

bool IsUsableHotkey(Hotkey hotkey) {
  if (hotkey.Off() || (hotkey.modifiers & ~modifier::All)) return false;
  return (hotkey.modifiers & (modifier::Ctrl | modifier::Alt | modifier::Win)) || !HasUseOfItsOwn(hotkey.key);
}

ShortcutSettings::ShortcutSettings() {
  for (const auto& shortcut : kShortcuts) (*this)[shortcut.id] = shortcut.defaultKeys;
}

}  // namespace wrenfold
