"""The README's pictures of the tray menu with windows held and of the question before "Close all
windows", from the real program under Wine: into build/e2e-screenshots/, and into docs/ too with
WF_UPDATE_DOCS=1. Each picture is taken once the program shows what it is to show, and the test
checks that it does."""

import unittest

import harness
from harness import wait_for, windows_path
from program import MAIN_ICON_TIP, MENU_CLASS, ProgramCase

CLOSE_ALL = "Close all windows"
CLOSE_ALL_QUESTION = "Are you sure that you want to close all windows?"
MARGIN = 8  # pixels of the desktop around what a picture shows


class HeldWindows(ProgramCase):
    """Two letters hidden behind entries of the tray menu (a right click on Minimize, with "Hide" as
    its destination), and a game in the notification area (Shift and a right click on its title bar)."""
    settings = {"RCMinDest": 1}

    def open_documents(self, *names):
        """Notepad windows with these text files open; their states, in the order given."""
        windows = []
        for name in names:
            document = self.tmp / name
            document.write_text(f"{name}\r\n")
            known = {w["hwnd"] for w in self.desk.windows() if w["class"] == "Notepad"}
            self.desk.start("notepad", windows_path(document))
            windows.append(wait_for(lambda: next((w for w in self.desk.windows() if w["class"] == "Notepad"
                                                  and w["hwnd"] not in known and name in w["title"]), None),
                                    30, 0.3, f"notepad did not show {name}"))
        return windows

    def put_away(self, window, hit, modifiers=()):
        point = self.desk.hittest(window["hwnd"], hit)
        self.assertIsNotNone(point, f"no place to click on {window['title']}")
        before = len(self.program.trace())
        self.desk.click(*point, button=3, modifiers=modifiers)
        self.program.wait_trace(f"^put away window={window['hwnd']}$", after=before)
        self.assertTrue(self.desk.wait_visible(window["hwnd"], False, 10), f"{window['title']} stayed visible")

    def test_the_tray_menu_lists_hidden_windows_above_its_commands(self):
        letters = self.open_documents("Letter to Anna.txt", "Shopping list.txt")
        self.desk.start("winemine")
        game = self.desk.find("WineMine", timeout=30, visible=True)
        self.assertIsNotNone(game, "winemine did not show")
        # From the top window down, so that each click lands on the window meant.
        self.put_away(game, harness.HTCAPTION, modifiers=("shift",))
        for letter in reversed(letters):
            self.put_away(letter, harness.HTMINBUTTON)
        wait_for(lambda: any(icon["tip"] == game["title"] for icon in self.desk.tray_icons()), 10, 0.3,
                 "the game has no icon in the notification area")

        # Opened as a user opens it, with a right click on the program's icon.
        point = wait_for(lambda: self.desk.tray_icon_point(MAIN_ICON_TIP), 10, 0.3, "no tray icon")
        before = len(self.program.trace())
        self.desk.click(*point, button=3)
        items = self.program.menu_opened(after=before)
        # The newest entry first, then a separator, then the menu's own items.
        self.assertEqual(items[:3], [letters[0]["title"], letters[1]["title"], "-"])
        self.assertIn("Restore all windows", items)
        menu = self.desk.find(MENU_CLASS, timeout=10, visible=True)
        left, top, right, bottom = menu["rect"]
        # The pointer off the icon, beside the menu, and the icon's tip gone, so that it covers nothing.
        self.desk.move_to(max(left - 40, 0), top + 10)
        wait_for(lambda: not any(w["class"] == "tooltips_class32" for w in self.desk.windows()), 10, 0.3,
                 "a tooltip stayed on the screen")
        # The menu and the corner of the task bar below it, with the notification area's icons.
        icons = [icon["rect"] for icon in self.desk.tray_icons()]
        harness.picture(self.desk, (min([left] + [r[0] for r in icons]) - MARGIN, top - MARGIN,
                                   max([right] + [r[2] for r in icons]) + MARGIN,
                                   max([bottom] + [r[3] for r in icons]) + MARGIN), "tray-menu.png")
        self.program.close_menu()

    def test_close_all_asks_first(self):
        self.open_documents("Letter to Anna.txt", "Shopping list.txt")
        items = self.program.open_menu_by_message()
        self.program.choose_menu_item(items, CLOSE_ALL)
        dialog = self.desk.find("TfDlgDontShowAgain", "Confirmation", timeout=20, visible=True)
        self.assertIsNotNone(dialog, "no question")
        controls = {c["text"]: c for c in self.desk.children(dialog["hwnd"])}
        for text in (CLOSE_ALL_QUESTION, "Yes", "No", "Don't Show this message again"):
            self.assertIn(text, controls)
        left, top, right, bottom = dialog["rect"]
        harness.picture(self.desk, (left - MARGIN, top - MARGIN, right + MARGIN, bottom + MARGIN), "close-all-question.png")
        no = controls["No"]["rect"]
        self.desk.click((no[0] + no[2]) // 2, (no[1] + no[3]) // 2)
        self.assertTrue(self.desk.wait_visible(dialog["hwnd"], False, 10), "the question stayed")


if __name__ == "__main__":
    unittest.main()
