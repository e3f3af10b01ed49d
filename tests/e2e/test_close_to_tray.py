"""A left click on Close with the real program: to the tray where CloseToTray is set, closing as
usual with Shift or without the setting. And the settings window's Advanced page, where the default
is set and administrator rights at logon are chosen."""

import unittest

import harness
from harness import wait_for
import program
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


class AdministratorRightsAtLogon(AdvancedPageCase):
    """Save registers the logon task and removes it again, in the task scheduler Wine provides. Wine
    runs every program with administrator rights, so no consent prompt comes up, and its scheduler
    keeps neither the task's trigger nor its run level nor its program: the test reads back that
    the task is there and gone, and the Startup shortcut that stands in its place."""

    def tasks(self):
        """The logon tasks Wine's scheduler keeps, one file each."""
        folder = harness.wine_prefix() / "drive_c" / "windows" / "system32" / "tasks"
        return sorted(p.name for p in folder.glob("Wrenfold at logon (*)")) if folder.is_dir() else []

    def save(self, window):
        self.desk.click(*sw.middle(self.control(window, "Save")["rect"]))
        self.wait_hidden(window)

    def set_boxes(self, at_logon, elevated):
        window = self.open_settings()
        self.select_page(window, 0, "Common")
        if self.checked(self.control(window, sw.START_AT_LOGON)) != at_logon:
            self.toggle(window, sw.START_AT_LOGON)
        boxes = self.check_layout(window)
        self.assertEqual(boxes[START_ELEVATED]["enabled"], at_logon)
        if at_logon and self.checked(boxes[START_ELEVATED]) != elevated:
            box = boxes[START_ELEVATED]
            self.click_control(box)
            wait_for(lambda: self.checked(box) == elevated, 5, 0.2, "the box did not change")
        self.save(window)

    def test_save_registers_the_task_in_the_shortcuts_place_and_removes_it(self):
        shortcut = program.startup_shortcut()
        self.addCleanup(lambda: shortcut.unlink(missing_ok=True))
        folder = harness.wine_prefix() / "drive_c" / "windows" / "system32" / "tasks"
        self.addCleanup(lambda: [(folder / name).unlink(missing_ok=True) for name in self.tasks()])
        self.assertEqual(self.tasks(), [])

        self.set_boxes(at_logon=True, elevated=True)
        wait_for(lambda: self.tasks(), 20, 0.3, "no logon task after Save")
        self.assertEqual(len(self.tasks()), 1)
        self.assertFalse(shortcut.exists(), "the Startup shortcut stayed beside the task")

        # The next opening shows the task as the box's state.
        window = self.open_settings()
        self.assertTrue(self.checked(self.control(window, sw.START_AT_LOGON)))
        self.assertTrue(self.checked(self.check_layout(window)[START_ELEVATED]))
        self.save(window)

        self.set_boxes(at_logon=True, elevated=False)
        wait_for(lambda: not self.tasks(), 20, 0.3, "the logon task stayed after Save")
        self.assertTrue(shortcut.exists(), "the Startup shortcut did not come back")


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
