"""The keyboard shortcuts with the real program under Wine: put away the window in front, bring back
the one put away last, the held windows' list, a shortcut another program holds, the way out, and
the Shortcuts page of the settings window.

A shortcut's chord fires when its keys come through the desktop's own input (SendInput, by
wfkeys.exe), not from the X server."""

import re
import shutil
import unittest

import harness
from harness import E2ETestCase, holds, wait_for, windows_path
from program import MAIN_ICON_TIP, MENU_CLASS, ProgramCase, Wrenfold, data_folder, startup_shortcut, write_settings
import test_settings_window as sw

PUT_AWAY = "ctrl+alt+f9"
BRING_BACK = "ctrl+alt+f10"
HELD_LIST = "ctrl+alt+f11"
TEST_WINDOW = "WrenfoldTestWindow"
TEST_WINDOW_EXE = "wftestwindow.exe"
MOD_ALT, MOD_CONTROL = 0x1, 0x2
VK_F9, VK_F10 = 0x78, 0x79
# The test windows go behind an entry of the tray menu; every other program to the tray.
HIDE_TEST_WINDOWS = "[SpecApp0]\nAppName=wftestwindow.exe\nUseWrenfold=1\nRCMinDest=1\n"


def press(desk, *chords):
    """Presses key chords inside the desktop, to whatever has the keyboard there: through SendInput,
    so that a registered shortcut fires."""
    sw.press_chord(desk, *chords)


class ShortcutsCase(ProgramCase):
    def start_test_windows(self, count=1, *options):
        """Windows of one new wftestwindow process, stacked at one place; their states."""
        before = {w["hwnd"] for w in self.desk.windows(hidden=True) if w["class"] == TEST_WINDOW}
        args = ["60", "60"] + (["--count", str(count)] if count > 1 else []) + list(options)
        self.desk.start(harness.bin_dir() / TEST_WINDOW_EXE, *args)

        def shown():
            found = [w for w in self.desk.windows() if w["class"] == TEST_WINDOW and w["hwnd"] not in before]
            return found if len(found) == count else None
        return wait_for(shown, 30, 0.3, "the test windows did not show")

    def notepad(self):
        self.desk.start("notepad")
        return wait_for(lambda: next((w for w in self.desk.windows() if w["class"] == "Notepad"), None), 20, 0.3,
                        "notepad did not show")

    def visible(self, hwnd):
        state = self.desk.window(hwnd)
        return bool(state and state["visible"])

    def front_window(self, cls=None):
        """Clicks the middle of the topmost visible window of the class (any test window or notepad by
        default) and waits until it is in front; its state."""
        def topmost():
            # The probe lists windows top first.
            return next((w for w in self.desk.windows() if w["class"] == cls or
                         (cls is None and w["class"] in (TEST_WINDOW, "Notepad"))), None)
        window = wait_for(topmost, 10, 0.2, f"no visible window of class {cls}")
        left, top, right, bottom = window["rect"]
        self.desk.click((left + right) // 2, (top + bottom) // 2)
        wait_for(lambda: self.desk.foreground().get("hwnd") == window["hwnd"], 10, 0.2,
                 f"{window['title']} did not come to the front")
        return window

    def put_away_front(self, cls=None):
        """Puts the window in front away by the shortcut; waits until it is hidden; its state."""
        window = self.front_window(cls)
        before = len(self.program.trace())
        press(self.desk, PUT_AWAY)
        self.program.wait_trace(f"^put away window={window['hwnd']}$", after=before)
        self.assertTrue(self.desk.wait_visible(window["hwnd"], False, 10), f"{window['title']} stayed visible")
        return window

    def wait_shown(self, window):
        self.assertTrue(self.desk.wait_visible(window["hwnd"], True, 10), f"{window['title']} stayed hidden")

    def open_held_list(self):
        """Presses the held windows' shortcut; the list's lines as the program traced them, once the
        menu is on the screen with its program in front (where the keys go)."""
        before = len(self.program.trace())
        press(self.desk, HELD_LIST)
        _, _, text = self.program.wait_trace(r"^held list (?!closed)", after=before)
        menu = self.desk.find(MENU_CLASS, timeout=10, visible=True)
        self.assertIsNotNone(menu, "the list did not show")
        wait_for(lambda: self.desk.foreground().get("pid") == menu["pid"], 5, 0.2,
                 "the list's program is not in front: keys would go elsewhere")
        return text[len("held list "):].split("|")

    def list_closed(self, before):
        _, _, text = self.program.wait_trace(r"^held list closed command=", after=before)
        wait_for(lambda: not (self.desk.find(MENU_CLASS, timeout=0) or {}).get("visible"), 10, 0.2,
                 "the list stayed open")
        return text


class PutAwayAndBringBack(ShortcutsCase):
    def test_the_window_in_front_goes_away_and_comes_back(self):
        self.start_test_windows()
        window = self.put_away_front()
        # A right click on Minimize sends it to the tray: an icon of its own.
        self.assertTrue(self.program.trace_texts(r"^tray add id=1\d\d ok tip=Wrenfold test window$"))
        press(self.desk, BRING_BACK)
        self.wait_shown(window)
        wait_for(lambda: self.desk.foreground().get("hwnd") == window["hwnd"], 10, 0.2, "it is not in front")

    def test_three_put_away_the_last_comes_back(self):
        self.start_test_windows(3)
        away = [self.put_away_front() for _ in range(3)]
        self.assertEqual(len({w["hwnd"] for w in away}), 3)
        press(self.desk, BRING_BACK)
        self.wait_shown(away[2])
        self.assertTrue(holds(lambda: not self.visible(away[0]["hwnd"]) and not self.visible(away[1]["hwnd"]), 1),
                        "another window came back too")
        press(self.desk, BRING_BACK)
        self.wait_shown(away[1])
        self.assertFalse(self.visible(away[0]["hwnd"]))


class HeldList(ShortcutsCase):
    sections = HIDE_TEST_WINDOWS

    def test_the_list_opens_and_enter_brings_back_its_first_entry(self):
        self.notepad()
        notepad = self.put_away_front("Notepad")  # to the tray
        self.start_test_windows()
        window = self.put_away_front(TEST_WINDOW)  # hidden behind an entry
        self.assertEqual(self.open_held_list(), [window["title"], notepad["title"], "-", "Restore all windows"])
        before = len(self.program.trace())
        self.desk.keys("return")
        self.list_closed(before)
        self.wait_shown(window)
        self.assertFalse(self.visible(notepad["hwnd"]))

        # Esc closes it and nothing comes back.
        self.assertEqual(self.open_held_list(), [notepad["title"], "-", "Restore all windows"])
        before = len(self.program.trace())
        self.desk.keys("escape")
        self.assertEqual(self.list_closed(before), "held list closed command=0")
        self.assertTrue(holds(lambda: not self.visible(notepad["hwnd"]), 1), "notepad came back on Esc")

        # Down passes the line to "Restore all windows" at the foot.
        self.open_held_list()
        before = len(self.program.trace())
        self.desk.keys("down", "return")
        self.list_closed(before)
        self.wait_shown(notepad)

        # With nothing held: one disabled line.
        self.assertEqual(self.open_held_list(), ["No windows are put away[off]"])
        before = len(self.program.trace())
        self.desk.keys("escape")
        self.list_closed(before)


class HeldElsewhere(ShortcutsCase):
    """Another program holds Ctrl+Alt+F10 before Wrenfold starts."""

    def setUp(self):
        E2ETestCase.setUp(self)
        shutil.rmtree(data_folder(), ignore_errors=True)
        startup_shortcut().unlink(missing_ok=True)
        self.addCleanup(shutil.rmtree, data_folder(), True)
        write_settings()
        self.desk = self.desktop()
        self.holder_log = self.tmp / "holder.log"
        self.holder = self.start_test_windows(1, "--hotkey", f"{MOD_CONTROL | MOD_ALT}:{VK_F10}", "--log",
                                        windows_path(self.holder_log))[0]
        self.assertIn("hotkey registered=1", self.holder_log.read_text())
        self.program = Wrenfold(self, self.desk)
        self.program.start()

    def balloon_texts(self):
        """Texts of the balloons the shell shows now: the tools of its visible tooltip windows."""
        texts = []
        for window in self.desk.windows():
            if window["class"] == "tooltips_class32":
                texts += [tool["text"] for tool in self.desk.tools(window["hwnd"])]
        return texts

    def test_is_told_once_and_the_others_work(self):
        self.assertEqual(self.program.trace_texts(r"^shortcut "),
                         ["shortcut put-away on Ctrl+Alt+F9", "shortcut bring-back refused Ctrl+Alt+F10",
                          "shortcut held-list on Ctrl+Alt+F11"])
        self.assertEqual(self.program.trace_texts(r"^tray balloon "),
                         ["tray balloon id=1 ok title=Wrenfold shortcut not active"])
        expected = ("Ctrl+Alt+F10 (Bring back the window put away last)\n"
                    "Another program uses it. Choose other keys in Wrenfold Settings.")
        wait_for(lambda: expected in self.balloon_texts(), 10, 0.3, "the shell shows no such balloon")

        # The others work; the refused one is the holder's.
        self.put_away_front()
        self.assertEqual(self.open_held_list(), ["Wrenfold test window", "-", "Restore all windows"])
        before = len(self.program.trace())
        self.desk.keys("escape")
        self.list_closed(before)
        press(self.desk, BRING_BACK)
        wait_for(lambda: "hotkey pressed" in self.holder_log.read_text(), 10, 0.2, "the holder did not get its key")
        self.assertFalse(self.visible(self.holder["hwnd"]))
        self.assertEqual(len(self.program.trace_texts(r"^tray balloon ")), 1)


class WayOut(ShortcutsCase):
    def setUp(self):
        super().setUp()
        # A window of another program keeps the desktop, and what it holds, when Wrenfold is gone.
        self.start_test_windows()

    def others_can_take_them(self):
        """Whether another program can take each of the three shortcuts now."""
        for key in (VK_F9, VK_F10, VK_F10 + 1):
            log = self.tmp / f"holder-{key}.log"
            self.start_test_windows(1, "--hotkey", f"{MOD_CONTROL | MOD_ALT}:{key}", "--log", windows_path(log))
            if "hotkey registered=1" not in log.read_text():
                return False
        return True

    def test_exit_gives_the_shortcuts_back(self):
        self.program.exit_by_message()
        self.assertIn("shortcuts released", self.program.trace_texts())
        self.assertTrue(self.others_can_take_them())

    def test_the_system_gives_them_back_when_the_program_is_killed(self):
        self.program.process.kill()
        self.assertTrue(self.program.process.wait_exit(20), "the program was not killed")
        self.assertNotIn("shortcuts released", self.program.trace_texts())
        self.assertTrue(self.others_can_take_them())


class ShortcutsPageCase(sw.SettingsWindowCase, ShortcutsCase):
    def shortcuts_page(self, window):
        """Shows the page "Shortcuts" by a click on its tab; the page and its controls."""
        tabs = next(c for c in self.desk.children(window["hwnd"]) if c["class"] == "SysTabControl32")
        tab = wait_for(lambda: next((t for t in self.desk.items(tabs["hwnd"]) if t["index"] == 2), None), 5, 0.2,
                       "no third tab")
        self.desk.click(*sw.middle(tab["rect"]))
        page = next(c for c in self.desk.children(window["hwnd"])
                    if c["class"] == "TfrmOptionsPage" and c["text"] == "Shortcuts")
        self.assertTrue(self.desk.wait_visible(page["hwnd"], True, 10), "the page did not show")
        content = next(c for c in self.desk.children(page["hwnd"]) if c["class"] == "TShortcutsPage")
        return page, self.desk.children(content["hwnd"])

    def check_layout(self, window):
        page, controls = self.shortcuts_page(window)
        fields = [c for c in controls if c["class"] == "msctls_hotkey32"]
        boxes = [c for c in controls if c["class"] == "Button" and c["text"] == "Win"]
        self.assertEqual((len(fields), len(boxes)), (3, 3))
        # Everything lies within the page, which is as large as the other pages.
        left, top, right, bottom = page["rect"]
        for control in controls:
            c_left, c_top, c_right, c_bottom = control["rect"]
            self.assertTrue(left <= c_left and c_right <= right and top <= c_top and c_bottom <= bottom,
                            f"{control['class']} {control['text']!r} {control['rect']} is not within the page "
                            f"{page['rect']}")
        common = self.common_page(window)
        self.assertEqual(common["rect"], page["rect"])
        # Each box beside its field, on its row.
        for field, box in zip(sorted(fields, key=lambda c: c["rect"][1]), sorted(boxes, key=lambda c: c["rect"][1])):
            self.assertLess(field["rect"][2], box["rect"][0])
            self.assertTrue(field["rect"][1] <= (box["rect"][1] + box["rect"][3]) // 2 <= field["rect"][3])
        return sorted(fields, key=lambda c: c["rect"][1])


class ShortcutsPage(ShortcutsPageCase):
    def test_new_keys_saved_take_effect_at_once(self):
        window = self.open_settings()
        fields = self.check_layout(window)
        self.screenshot(window, "settings-shortcuts.png")

        # A click in the put-away field and new keys: the field takes them.
        self.desk.click(*sw.middle(fields[0]["rect"]))
        wait_for(lambda: sw.focus(self.desk).get("hwnd") == fields[0]["hwnd"], 10, 0.2, "the field has no keyboard")
        press(self.desk, "ctrl+alt+f8")
        before = len(self.program.trace())
        self.desk.click(*sw.middle(self.control(window, "Save")["rect"]))
        self.wait_hidden(window)
        self.program.wait_trace(r"^shortcut put-away on Ctrl\+Alt\+F8$", after=before)
        self.assertIn(b"HotkeyPutAway=Ctrl+Alt+F8\r\nHotkeyBringBack=Ctrl+Alt+F10\r\nHotkeyHeldList=Ctrl+Alt+F11\r\n",
                      self.ini().read_bytes())

        self.start_test_windows()
        window = self.front_window()
        press(self.desk, "ctrl+alt+f9")  # no longer ours
        self.assertTrue(holds(lambda: self.visible(window["hwnd"]), 1), "the old keys still put it away")
        press(self.desk, "ctrl+alt+f8")
        self.assertTrue(self.desk.wait_visible(window["hwnd"], False, 10), "the new keys did not put it away")


class ShortcutsPageAtHighDpi(ShortcutsPageCase):
    """At 144 DPI (Wine's LogPixels) the page still fits its place."""

    def setUp(self):
        harness.use_dpi(self, 144)
        super().setUp()

    def test_the_page_fits(self):
        window = self.open_settings()
        self.check_layout(window)
        self.screenshot(window, "settings-shortcuts-144dpi.png")


if __name__ == "__main__":
    unittest.main()
