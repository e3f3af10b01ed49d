#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "settings/Hotkey.h"

namespace wrenfold {
namespace {

using namespace modifier;

constexpr std::uint8_t kCtrlAlt = Ctrl | Alt;

TEST(HotkeyText, ReadsAsTheSettingsFileWritesIt) {
  struct Case {
    const char* text;
    std::optional<Hotkey> read;  // nothing: cannot be read
    const char* written;         // how it is written back; null when it cannot be read
  };
  const Case cases[] = {
      {"Ctrl+Alt+F9", Hotkey{kCtrlAlt, 0x78}, "Ctrl+Alt+F9"},
      {"", Hotkey{}, ""},  // no shortcut
      {"   ", Hotkey{}, ""},
      // Letter case, blanks and the modifiers' order are the writer's own: read, then written its way.
      {"ctrl+ALT+f9", Hotkey{kCtrlAlt, 0x78}, "Ctrl+Alt+F9"},
      {" Alt + Ctrl + F9 ", Hotkey{kCtrlAlt, 0x78}, "Ctrl+Alt+F9"},
      {"Win+Shift+Alt+Ctrl+PgDn", Hotkey{All, 0x22}, "Ctrl+Shift+Alt+Win+PgDn"},
      {"Win+Z", Hotkey{Win, 'Z'}, "Win+Z"},
      {"Ctrl+Alt+z", Hotkey{kCtrlAlt, 'Z'}, "Ctrl+Alt+Z"},
      {"Alt+0", Hotkey{Alt, '0'}, "Alt+0"},
      {"Ctrl+Shift+F24", Hotkey{Ctrl | Shift, 0x87}, "Ctrl+Shift+F24"},
      {"Ctrl+Alt+Up", Hotkey{kCtrlAlt, 0x26}, "Ctrl+Alt+Up"},
      {"Ctrl+Home", Hotkey{Ctrl, 0x24}, "Ctrl+Home"},
      {"Ctrl+Alt+Space", Hotkey{kCtrlAlt, 0x20}, "Ctrl+Alt+Space"},
      {"Ctrl+Del", Hotkey{Ctrl, 0x2E}, "Ctrl+Del"},
      // A key whose name holds the separator, and punctuation.
      {"Ctrl+Alt+Num +", Hotkey{kCtrlAlt, 0x6B}, "Ctrl+Alt+Num +"},
      {"Ctrl+Alt+Num -", Hotkey{kCtrlAlt, 0x6D}, "Ctrl+Alt+Num -"},
      {"Ctrl+-", Hotkey{Ctrl, 0xBD}, "Ctrl+-"},
      {"Ctrl+=", Hotkey{Ctrl, 0xBB}, "Ctrl+="},
      {"Alt+\\", Hotkey{Alt, 0xDC}, "Alt+\\"},
      // A key without a name, by its number.
      {"Ctrl+0xE2", Hotkey{Ctrl, 0xE2}, "Ctrl+0xE2"},
      {"Ctrl+0x78", Hotkey{Ctrl, 0x78}, "Ctrl+F9"},
      // Function keys and Pause have no use of their own: alone they make a shortcut.
      {"F9", Hotkey{0, 0x78}, "F9"},
      {"Shift+Pause", Hotkey{Shift, 0x13}, "Shift+Pause"},
      // What cannot be read.
      {"Ctrl+Alt+", std::nullopt, nullptr},
      {"Ctrl+Alt", std::nullopt, nullptr},
      {"+F9", std::nullopt, nullptr},
      {"Ctrl++F9", std::nullopt, nullptr},
      {"Ctrl+Ctrl+F9", std::nullopt, nullptr},
      {"Control+Alt+F9", std::nullopt, nullptr},
      {"Ctrl+Alt+F25", std::nullopt, nullptr},
      {"Ctrl+Alt+F0", std::nullopt, nullptr},
      {"Ctrl+Alt+F09", std::nullopt, nullptr},
      {"Ctrl+Alt+F9+", std::nullopt, nullptr},
      {"Ctrl+Alt+F9 F10", std::nullopt, nullptr},
      {"Ctrl+Alt+Page Down", std::nullopt, nullptr},
      {"Ctrl+0x00", std::nullopt, nullptr},
      {"Ctrl+0xG1", std::nullopt, nullptr},
      {"Ctrl+0x123", std::nullopt, nullptr},
      {"Ctrl+Alt+\xC3\xA9", std::nullopt, nullptr},
      // Keys that would be taken from every program: a character, a caret move, Enter.
      {"A", std::nullopt, nullptr},
      {"Shift+A", std::nullopt, nullptr},
      {"Shift+Up", std::nullopt, nullptr},
      {"Enter", std::nullopt, nullptr},
      {"Space", std::nullopt, nullptr},
  };
  for (const auto& c : cases) {
    const auto read = ParseHotkey(c.text);
    EXPECT_EQ(read, c.read) << c.text;
    if (read && c.written) EXPECT_EQ(FormatHotkey(*read), c.written) << c.text;
  }
}

TEST(HotkeyText, EveryKeyThatCanBeWrittenReadsBack) {
  for (unsigned key = 1; key <= 0xFF; ++key) {
    for (const std::uint8_t modifiers : {std::uint8_t{Ctrl}, std::uint8_t{Alt | Shift}, std::uint8_t{Win}}) {
      const Hotkey hotkey{modifiers, static_cast<std::uint8_t>(key)};
      const auto text = FormatHotkey(hotkey);
      EXPECT_EQ(ParseHotkey(text), hotkey) << text;
    }
  }
}

}  // namespace
}  // namespace wrenfold
