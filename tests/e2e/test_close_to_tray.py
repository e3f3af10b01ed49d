"""A left click on Close with the real program: to the tray where CloseToTray is set, closing as
usual with Shift or without the setting. And the settings window's Advanced page, where the default
is set and administrator rights at logon are chosen."""

import unittest

import harness
from harness import wait_for
import test_settings_window as sw
from test_trayer import NOTEPAD_TITLE, TrayerCase

CLOSE_TO_TRAY = "Left click on Close sends the window to the tray"
START_ELEVATED = "Start with administrator rights"


class CloseToTray(TrayerCase):
    settings = {"CloseToTray": 1}

    def test_a_left_click_on_close_puts_the_window_away_and_shift_closes_it(self):
        notepad = self.notepad()
        self.desk.click(*self.button(notepad, harness.HTCLOSE))
        self.wait_hidden(notepad)
        self.assertEqual(list(self.icon_tips().values()), [NOTEPAD_TITLE])
        self.assertIsNotNone(self.desk.window(notepad["hwnd"]), "notepad was closed")

        point = wait_for(lambda: self.desk.tray_icon_point(NOTEPAD_TITLE), 10, 0.3, "no icon for notepad")
        self.desk.click(*point)
        self.wait_shown(notepad)

        self.desk.click(*self.button(self.desk.window(notepad["hwnd"]), harness.HTCLOSE), modifiers=("shift",))
        self.assertTrue(self.desk.wait_gone(notepad["hwnd"], 20), "Shift and a click on Close left notepad open")


class CloseWithoutTheSetting(TrayerCase):
    def test_a_left_click_on_close_closes_the_window(self):
        notepad = self.notepad()
        self.desk.click(*self.button(notepad, harness.HTCLOSE))
        self.assertTrue(self.desk.wait_gone(notepad["hwnd"], 20), "a click on Close left notepad open")
        self.assertEqual(self.icon_tips(), {})


class AdvancedPageCase(sw.SettingsWindowCase):
    def select_page(self, window, index, name):
        """Shows a page by a click on its tab; the page."""
        tabs = next(c for c in self.desk.children(window["hwnd"]) if c["class"] == "SysTabControl32")
        tab = wait_for(lambda: next((t for t in self.desk.items(tabs["hwnd"]) if t["index"] == index), None), 5, 0.2,
                       f"no tab {index}")
        self.desk.click(*sw.middle(tab["rect"]))
        page = next(c for c in self.desk.children(window["hwnd"])
                    if c["class"] == "TfrmOptionsPage" and c["text"] == name)
        self.assertTrue(self.desk.wait_visible(page["hwnd"], True, 10), f"the page {name} did not show")
        return page

    def advanced_page(self, window):
        """Shows the page "Advanced"; the page and its controls."""
        page = self.select_page(window, 3, "Advanced")
        self.assertTrue(self.desk.wait_visible(page["hwnd"], True, 10), "the page did not show")
        return page, self.desk.children(page["hwnd"])

    def check_layout(self, window):
        page, controls = self.advanced_page(window)
        left, top, right, bottom = page["rect"]
        for control in controls:
            c_left, c_top, c_right, c_bottom = control["rect"]
            self.assertTrue(left <= c_left and c_right <= right and top <= c_top and c_bottom <= bottom,
                            f"{control['class']} {control['text']!r} {control['rect']} is not within the page "
                            f"{page['rect']}")
        self.assertEqual(self.common_page(window)["rect"], page["rect"])
        return {c["text"]: c for c in controls if c["class"] == "Button"}


class AdvancedPage(AdvancedPageCase):
    def test_close_to_the_tray_is_saved_and_administrator_rights_follow_start_at_logon(self):
        window = self.open_settings()
        at_logon = self.checked(self.control(window, sw.START_AT_LOGON))
        boxes = self.check_layout(window)
        self.screenshot(window, "settings-advanced.png")
        self.assertFalse(self.checked(boxes[CLOSE_TO_TRAY]))
        self.assertEqual(boxes[START_ELEVATED]["enabled"], at_logon)

        # "Start Wrenfold at logon" on the Common page enables the box, and clearing it disables it.
        for expected in (not at_logon, at_logon):
            self.select_page(window, 0, "Common")
            self.toggle(window, sw.START_AT_LOGON)
            boxes = self.check_layout(window)
            self.assertEqual(boxes[START_ELEVATED]["enabled"], expected)

        box = boxes[CLOSE_TO_TRAY]
        self.click_control(box)
        wait_for(lambda: self.checked(box), 5, 0.2, "the box did not tick")
        self.desk.click(*sw.middle(self.control(window, "Save")["rect"]))
        self.wait_hidden(window)
        self.assertIn(b"\r\nCloseToTray=1\r\n", self.ini().read_bytes())


class AdvancedPageAtHighDpi(AdvancedPageCase):
    """At 144 DPI (Wine's LogPixels) the page still fits its place."""

    def setUp(self):
        harness.use_dpi(self, 144)
        super().setUp()

    def test_the_page_fits(self):
        window = self.open_settings()
        self.check_layout(window)
        self.screenshot(window, "settings-advanced-144dpi.png")


if __name__ == "__main__":
    unittest.main()
