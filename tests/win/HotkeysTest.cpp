// Shortcuts against the real API: the combinations as RegisterHotKey and the hotkey field take them.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "WinTestSupport.h"
#include "win32/Hotkeys.h"

namespace wrenfold {
namespace {

using win32::FromHotkeyControl;
using win32::RegisterHotkey;
using win32::ToHotkeyControl;
using wintest::ForeignWindow;
using wintest::PumpUntil;

constexpr std::uint8_t kCtrlAlt = modifier::Ctrl | modifier::Alt;

// A hidden top-level window of this thread that hears WM_HOTKEY.
class HotkeyWindow {
 public:
  HotkeyWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &HotkeyWindow::Procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"WrenfoldHotkeyTest";
    ::RegisterClassW(&windowClass);
    window_ = ::CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
  }
  ~HotkeyWindow() { ::DestroyWindow(window_); }
  HotkeyWindow(const HotkeyWindow&) = delete;
  HotkeyWindow& operator=(const HotkeyWindow&) = delete;
  [[nodiscard]] HWND Handle() const { return window_; }

  static inline std::vector<std::pair<WPARAM, LPARAM>> heard;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HOTKEY) heard.emplace_back(wParam, lParam);
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  HWND window_ = nullptr;
};

INPUT Key(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

TEST(Win32Hotkeys, ARegisteredCombinationFiresWithItsIdAndCannotBeTakenTwice) {
  HotkeyWindow ours;
  ASSERT_NE(ours.Handle(), nullptr);
  const Hotkey hotkey{kCtrlAlt, VK_F9};
  ASSERT_TRUE(RegisterHotkey(ours.Handle(), 2, hotkey));
  EXPECT_FALSE(RegisterHotkey(ours.Handle(), 3, hotkey));  // held already
  EXPECT_FALSE(RegisterHotkey(ours.Handle(), 3, Hotkey{}));  // no shortcut at all

  // Pressed through the system's input, as a keyboard does.
  HotkeyWindow::heard.clear();
  INPUT keys[] = {Key(VK_CONTROL, false), Key(VK_MENU, false), Key(VK_F9, false),
                  Key(VK_F9, true),       Key(VK_MENU, true),  Key(VK_CONTROL, true)};
  ASSERT_EQ(::SendInput(6, keys, sizeof(INPUT)), 6u);
  ASSERT_TRUE(PumpUntil([] { return !HotkeyWindow::heard.empty(); }, 5000)) << "no WM_HOTKEY";
  EXPECT_EQ(HotkeyWindow::heard[0].first, 2u);
  EXPECT_EQ(LOWORD(HotkeyWindow::heard[0].second) & ~MOD_NOREPEAT, MOD_CONTROL | MOD_ALT);
  EXPECT_EQ(HIWORD(HotkeyWindow::heard[0].second), VK_F9);

  ASSERT_TRUE(::UnregisterHotKey(ours.Handle(), 2));
  EXPECT_TRUE(RegisterHotkey(ours.Handle(), 3, hotkey));
  ::UnregisterHotKey(ours.Handle(), 3);
}

TEST(Win32Hotkeys, ACombinationAnotherProgramHoldsIsRefusedUntilItEnds) {
  HotkeyWindow ours;
  const Hotkey hotkey{kCtrlAlt, VK_F10};
  {
    // The helper takes Ctrl+Alt+F10 before its window shows.
    ForeignWindow holder(600, 400, "--hotkey " + std::to_string(MOD_CONTROL | MOD_ALT) + ":" + std::to_string(VK_F10));
    ASSERT_NE(holder.Window(), nullptr);
    EXPECT_FALSE(RegisterHotkey(ours.Handle(), 1, hotkey));
    EXPECT_TRUE(RegisterHotkey(ours.Handle(), 2, Hotkey{kCtrlAlt | modifier::Shift, VK_F10}));  // another one
  }
  // The system gives a process's shortcuts back when it ends, however it ends.
  EXPECT_TRUE(PumpUntil([&] { return RegisterHotkey(ours.Handle(), 1, hotkey); }, 5000));
  ::UnregisterHotKey(ours.Handle(), 1);
  ::UnregisterHotKey(ours.Handle(), 2);
}

// The settings window's field for one shortcut, with the rules it has there.
class HotkeyField {
 public:
  HotkeyField() {
    const INITCOMMONCONTROLSEX classes{sizeof classes, ICC_HOTKEY_CLASS};
    ::InitCommonControlsEx(&classes);
    parent_ = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 50, nullptr, nullptr, nullptr, nullptr);
    field_ = ::CreateWindowExW(0, HOTKEY_CLASSW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 150, 20, parent_, nullptr, nullptr,
                               nullptr);
    ::SendMessageW(field_, HKM_SETRULES, HKCOMB_NONE | HKCOMB_S, MAKELPARAM(HOTKEYF_CONTROL | HOTKEYF_ALT, 0));
  }
  ~HotkeyField() { ::DestroyWindow(parent_); }
  HotkeyField(const HotkeyField&) = delete;
  HotkeyField& operator=(const HotkeyField&) = delete;
  [[nodiscard]] HWND Handle() const { return field_; }
  [[nodiscard]] WORD Value() const { return static_cast<WORD>(::SendMessageW(field_, HKM_GETHOTKEY, 0, 0)); }
  // A key pressed in the field, as its window procedure gets it.
  void Press(WORD key) const {
    ::SendMessageW(field_, WM_KEYDOWN, key, 1);
    ::SendMessageW(field_, WM_KEYUP, key, 0xC0000001);
  }

 private:
  HWND parent_ = nullptr;
  HWND field_ = nullptr;
};

TEST(Win32Hotkeys, TheFieldHoldsEveryCombinationButTheWinKeyWhichIsABoxOfItsOwn) {
  HotkeyField field;
  ASSERT_NE(field.Handle(), nullptr);
  const Hotkey cases[] = {
      {kCtrlAlt, VK_F9},
      {modifier::Ctrl | modifier::Shift, VK_DOWN},  // extended: the field shows it as an arrow
      {modifier::Alt, VK_DIVIDE},
      {modifier::Win, 'Z'},
      {modifier::All, VK_NEXT},
      {0, VK_F5},
      {},
  };
  for (const Hotkey& hotkey : cases) {
    ::SendMessageW(field.Handle(), HKM_SETHOTKEY, ToHotkeyControl(hotkey), 0);
    const bool win = (hotkey.modifiers & modifier::Win) != 0;
    EXPECT_EQ(FromHotkeyControl(field.Value(), win), hotkey) << FormatHotkey(hotkey);
  }
  EXPECT_EQ(HIBYTE(ToHotkeyControl({modifier::Ctrl, VK_DOWN})) & HOTKEYF_EXT, HOTKEYF_EXT);
  EXPECT_EQ(HIBYTE(ToHotkeyControl({modifier::Ctrl, 'A'})) & HOTKEYF_EXT, 0);
}

TEST(Win32Hotkeys, TheFieldGivesAPlainKeyCtrlAltAndBackspaceEmptiesIt) {
  HotkeyField field;
  field.Press('Q');
  EXPECT_EQ(FromHotkeyControl(field.Value(), false), (Hotkey{kCtrlAlt, 'Q'}));
  field.Press(VK_BACK);
  EXPECT_TRUE(FromHotkeyControl(field.Value(), true).Off());
}

}  // namespace
}  // namespace wrenfold
