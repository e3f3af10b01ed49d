#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace wrenfold {

// Modifier keys of a shortcut, as bits.
namespace modifier {
inline constexpr std::uint8_t Ctrl = 1;
inline constexpr std::uint8_t Shift = 2;
inline constexpr std::uint8_t Alt = 4;
inline constexpr std::uint8_t Win = 8;
inline constexpr std::uint8_t All = Ctrl | Shift | Alt | Win;
}  // namespace modifier

// A key combination for the whole desktop: modifiers and a key, the key being the number Windows
// gives it (its virtual-key code). Key 0 is no shortcut at all.
struct Hotkey {
  std::uint8_t modifiers = 0;
  std::uint8_t key = 0;

  [[nodiscard]] bool Off() const { return key == 0; }
  friend bool operator==(const Hotkey&, const Hotkey&) = default;
};

// Virtual-key codes the program itself uses.
namespace vk {
inline constexpr std::uint8_t F1 = 0x70;
inline constexpr std::uint8_t F9 = 0x78;
inline constexpr std::uint8_t F10 = 0x79;
inline constexpr std::uint8_t F11 = 0x7A;
inline constexpr std::uint8_t F24 = 0x87;
inline constexpr std::uint8_t Pause = 0x13;
}  // namespace vk

// A shortcut's text in the settings file: the modifiers Ctrl, Shift, Alt and Win joined by "+",
// then the key as Windows names it in English ("Ctrl+Alt+F9", "Win+Shift+PgDn", "Alt+Num +");
// empty for none. A key without an English name is written "0x" and its number in hexadecimal.
[[nodiscard]] std::string FormatHotkey(Hotkey hotkey);

// Reads such a text, without regard to letter case and with blanks allowed around each part; the
// modifiers in any order, each at most once. Empty text is no shortcut. Nothing when the text
// cannot be read, and also for a combination IsUsableHotkey refuses.
[[nodiscard]] std::optional<Hotkey> ParseHotkey(std::string_view text);

// Whether a combination can serve as a shortcut: with Ctrl, Alt or Win, any key; without them only
// a key that has no use of its own in every program (F1 to F24, Pause). "A" or "Shift+Up" would
// take a character or a caret move away from every program.
[[nodiscard]] bool IsUsableHotkey(Hotkey hotkey);

// The program's shortcuts. The number is also the id the shortcut is registered with: 1 up, in the
// order of the table below.
enum class ShortcutId : std::uint8_t {
  PutAway = 1,    // the window in front goes away, as a right click on its Minimize button sends it
  BringBack = 2,  // the window put away last comes back
  HeldList = 3,   // a menu of every held window at the pointer
};

// Everything the program knows of one shortcut but what it does (the program's ShortcutPressed).
struct ShortcutRow {
  ShortcutId id;
  std::string_view key;         // its key in [Default] of the settings file
  Hotkey defaultKeys;           // what a new user gets
  std::u16string_view purpose;  // as the Shortcuts page and the messages about it say
  std::string_view traceName;
};

// One row a shortcut, in their order on the Shortcuts page and in the file; a new shortcut is a
// row here and its action. The keys a new user gets: no shortcut of Windows itself uses Ctrl+Alt
// with a function key, and AltGr (Ctrl+Alt on many keyboards outside the US) types nothing with
// one, so no character is taken from those keyboards either.
inline constexpr ShortcutRow kShortcuts[] = {
    {ShortcutId::PutAway, "HotkeyPutAway", {modifier::Ctrl | modifier::Alt, vk::F9}, u"Put away the window in front",
     "put-away"},
    {ShortcutId::BringBack, "HotkeyBringBack", {modifier::Ctrl | modifier::Alt, vk::F10},
     u"Bring back the window put away last", "bring-back"},
    {ShortcutId::HeldList, "HotkeyHeldList", {modifier::Ctrl | modifier::Alt, vk::F11},
     u"Choose a window to bring back", "held-list"},
};
inline constexpr std::size_t kShortcutCount = std::size(kShortcuts);
inline constexpr auto kShortcutIds = [] {
  std::array<ShortcutId, kShortcutCount> ids{};
  for (std::size_t i = 0; i < kShortcutCount; ++i) ids[i] = kShortcuts[i].id;
  return ids;
}();

// Where a shortcut stands in the table (and in every array sized by it).
[[nodiscard]] constexpr std::size_t ShortcutIndex(ShortcutId id) { return static_cast<std::size_t>(id) - 1; }
[[nodiscard]] constexpr const ShortcutRow& ShortcutOf(ShortcutId id) { return kShortcuts[ShortcutIndex(id)]; }
// Whether a number (a hotkey message's) is one of our shortcuts' ids.
[[nodiscard]] constexpr bool IsShortcutNumber(std::uintptr_t number) { return number >= 1 && number <= kShortcutCount; }
static_assert([] {
  for (std::size_t i = 0; i < kShortcutCount; ++i) {
    if (ShortcutIndex(kShortcuts[i].id) != i) return false;
  }
  return true;
}(), "the shortcuts' ids count up from 1 in the order of their rows");

// The key combination of each shortcut; one that is off has key 0.
class ShortcutSettings {
 public:
  // The shortcuts a new user gets.
  ShortcutSettings();

  [[nodiscard]] Hotkey& operator[](ShortcutId id) { return keys_[ShortcutIndex(id)]; }
  [[nodiscard]] const Hotkey& operator[](ShortcutId id) const { return keys_[ShortcutIndex(id)]; }
  friend bool operator==(const ShortcutSettings&, const ShortcutSettings&) = default;

 private:
  std::array<Hotkey, kShortcutCount> keys_;
};

}  // namespace wrenfold
