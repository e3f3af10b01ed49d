"""Rules: a program's windows put away as they open, narrowed by title, with the real program under
Wine. The system tells of a window as it is made (under Wine, only then, and often before its
title): the program looks at it again until it shows with its title."""

import shutil
import unittest

import harness
from harness import E2ETestCase, wait_for
from neverlose_support import TestWindows, copy_as, exit_from_menu, now_ms, settings_file
from program import MAIN_ICON_TIP, Wrenfold, data_folder, startup_shortcut

OPEN_ANOTHER = 0x8004  # WM_APP + 4: the test program opens another window


class PutAwayOnOpen(E2ETestCase):
    def setUp(self):
        super().setUp()
        shutil.rmtree(data_folder(), ignore_errors=True)
        startup_shortcut().unlink(missing_ok=True)
        self.addCleanup(shutil.rmtree, data_folder(), True)
        # Its windows titled "Ruled..." go away as they open; its others stay.
        # A right click on Minimize hides, by default; the rule's windows go to the tray.
        settings_file({"ShowOnFocusSteal": 1, "RCMinDest": 1},
                      [{"AppName": "wfruled.exe", "UseWrenfold": 1, "RCMinDest": 0, "PutAwayOnOpen": 1,
                        "WindowTitle": "ruled*"}])
        self.desk = self.desktop()
        self.exe = copy_as(harness.bin_dir() / "wftestwindow.exe", self.tmp / "ruled", "wfruled.exe")

    def tips(self):
        return [icon["tip"] for icon in self.desk.tray_icons()]

    def visible(self, window):
        state = self.desk.window(window["hwnd"])
        return bool(state and state["visible"])

    def in_tray(self, window):
        """Hidden, with its own icon in the shell's list."""
        return not self.visible(window) and window["title"] in self.tips()

    def test_matching_windows_go_as_they_open_and_the_user_decides_last(self):
        ruled = TestWindows(self, self.desk, 40, 40, "--title", "Ruled", exe=self.exe)
        kept = TestWindows(self, self.desk, 460, 40, "--title", "Kept", exe=self.exe)
        first, = ruled.windows
        other, = kept.windows

        # Open before the program starts: put away right after start-up; the other window stays.
        program = Wrenfold(self, self.desk)
        program.start()
        wait_for(lambda: self.in_tray(first), 10, 0.2, f"the open window was not put away: {self.tips()}")
        self.assertTrue(harness.holds(lambda: self.visible(other), 1.5), "a window the rule does not take went")

        # A new matching window: in the tray with no click.
        before = len(program.trace())
        opened_at = now_ms()
        self.desk.post(first["hwnd"], OPEN_ANOTHER)
        _, put_away, text = program.wait_trace(r"^rule puts away window=", after=before, timeout=10)
        second = self.desk.window(int(text.split("=")[1]))
        self.assertIsNotNone(second)
        self.assertTrue(second["title"].startswith("Ruled "), second)
        wait_for(lambda: self.in_tray(second), 10, 0.2, f"the new window is not in the tray: {self.tips()}")
        print(f"\nfrom the request to open a window to its put-away: {put_away - opened_at:.0f} ms")
        self.assertLess(put_away - opened_at, 2000, "the new window was put away late")

        # A new window of the same program that the rule does not take stays.
        self.desk.post(other["hwnd"], OPEN_ANOTHER)
        third = wait_for(lambda: next((w for w in self.desk.windows() if w["title"].startswith("Kept ")), None), 10,
                         0.2, "the other new window did not show")
        self.assertTrue(harness.holds(lambda: self.visible(third), 1.5), "a window the rule does not take went")

        # The user brings the first one back: it stays, whatever the rule says.
        self.desk.click(*wait_for(lambda: self.desk.tray_icon_point(first["title"]), 10, 0.2, "no icon"))
        self.assertTrue(self.desk.wait_visible(first["hwnd"], True, 10), "its icon did not bring it back")
        self.assertTrue(harness.holds(lambda: self.visible(first), 3.0), "the rule put it away again")

        # A click takes the record as narrowed, the hooks library's choice of destination too: the
        # rule's window to the tray, the program's other window hidden, by the defaults.
        for window, to_tray in ((other, False), (first, True)):
            before = len(program.trace())
            self.desk.click(*self.desk.hittest(window["hwnd"], harness.HTMINBUTTON), button=3)
            program.wait_trace(f"^put away window={window['hwnd']}$", after=before)
            self.assertTrue(self.desk.wait_visible(window["hwnd"], False, 10), f"{window['title']} stayed visible")
            self.assertTrue(harness.holds(lambda: (window["title"] in self.tips()) == to_tray, 1.0),
                            f"{window['title']}: icons {self.tips()}")

        events = sorted({t.rsplit(" ", 1)[1] for t in program.trace_texts(r"^rule looks at window=")})
        print(f"the system told of the rule's windows as they were: {events}")

        # Exit shows every window.
        exit_from_menu(self, program)
        for window in (first, second, other, third):
            self.assertTrue(self.desk.wait_visible(window["hwnd"], True, 10), f"{window['title']} stayed hidden")
        self.assertNotIn(MAIN_ICON_TIP, self.tips())


if __name__ == "__main__":
    unittest.main()
