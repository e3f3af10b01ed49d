#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

// The program's shortcuts, in their order on the Shortcuts page. The number is also the id the
// shortcut is registered with.
enum class ShortcutId : std::uint8_t {
  PutAway = 1,    // the window in front goes away, as a right click on its Minimize button sends it
  BringBack = 2,  // the window put away last comes back
  HeldList = 3,   // a menu of every held window at the pointer
};
inline constexpr std::array<ShortcutId, 3> kShortcutIds{ShortcutId::PutAway, ShortcutId::BringBack,
                                                        ShortcutId::HeldList};

// The key combination of each shortcut; one that is off has key 0.
class ShortcutSettings {
 public:
  // The shortcuts a new user gets.
  ShortcutSettings();

  [[nodiscard]] Hotkey& operator[](ShortcutId id) { return keys_[Index(id)]; }
  [[nodiscard]] const Hotkey& operator[](ShortcutId id) const { return keys_[Index(id)]; }
  friend bool operator==(const ShortcutSettings&, const ShortcutSettings&) = default;

 private:
  [[nodiscard]] static std::size_t Index(ShortcutId id) { return static_cast<std::size_t>(id) - 1; }
  std::array<Hotkey, 3> keys_;
};

// The shortcut a new user gets: Ctrl+Alt+F9, Ctrl+Alt+F10 and Ctrl+Alt+F11. No shortcut of Windows
// itself uses Ctrl+Alt with a function key, and AltGr (Ctrl+Alt on many keyboards outside the
// US) types nothing with one, so no character is taken from those keyboards either.
[[nodiscard]] Hotkey DefaultHotkey(ShortcutId id);

}  // namespace wrenfold
