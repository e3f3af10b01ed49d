"""The splash and about windows, help without a help file, and the updater commands, with the real
program under Wine. Menus are driven by keys sent inside the desktop."""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

import harness
from harness import E2ETestCase, holds, wait_for, windows_path
from program import MAIN_ICON_TIP, UNINSTALL_KEY, ProgramCase, Wrenfold, data_folder, startup_shortcut, write_settings

ABOUT = "About Wrenfold"
HELP = "Wrenfold Help"
UPDATE = "Update Quillmoor Utilities"
AUTOMATIC_UPDATES = "Quillmoor Utilities Automatic Updates"
QUESTION = ("The Quillmoor Utilities Help file was not installed on your system. Would you like to visit the "
            "Quillmoor Utilities Help web page?")

WM_GETTEXTLENGTH = 0x000E

SCREENSHOTS = harness.REPO / "build" / "e2e-screenshots"
DOCS = harness.REPO / "docs"


def magick(*args):
    return subprocess.run(list(map(str, args)), capture_output=True, text=True, timeout=60)


def crop(shot, box, name):
    """The part of a screen picture inside box (x, y, width, height in screen pixels)."""
    x, y, width, height = box
    SCREENSHOTS.mkdir(parents=True, exist_ok=True)
    path = SCREENSHOTS / name
    magick("convert", shot, "-crop", f"{width}x{height}+{x}+{y}", "+repage", path).check_returncode()
    return path


def pixel(path, x, y):
    return magick("convert", path, "-format", f"%[pixel:p{{{x},{y}}}]", "info:").stdout.strip()


def difference(a, b):
    """How far two pictures of one size differ, 0 (same) to 1."""
    answer = magick("compare", "-metric", "RMSE", a, b, "null:").stderr
    return float(re.search(r"\(([\d.e+-]+)\)", answer).group(1))


def to_docs(path):
    """Pictures in the README come from the end-to-end run: copied into docs/ with WF_UPDATE_DOCS=1."""
    if os.environ.get("WF_UPDATE_DOCS") == "1":
        DOCS.mkdir(exist_ok=True)
        shutil.copy2(path, DOCS / path.name)


class Splash(E2ETestCase):
    def setUp(self):
        super().setUp()
        shutil.rmtree(data_folder(), ignore_errors=True)
        startup_shortcut().unlink(missing_ok=True)
        self.addCleanup(shutil.rmtree, data_folder(), True)
        write_settings()
        self.desk = self.desktop()
        self.program = Wrenfold(self, self.desk)

    def test_the_splash_shows_as_the_tray_icon_appears_and_is_gone_after_a_second(self):
        # The trace is a file, far quicker to watch than the shell's icon list; its ticks are the
        # program's own clock, so what it says about intervals does not depend on when we looked.
        last_miss = time.monotonic()
        self.program.start(wait=False)

        def icon_and_splash():
            nonlocal last_miss
            entries = self.program.trace()
            icon = next((e for e in entries if e[2].startswith("tray add id=1 ok")), None)
            splash = next((e for e in entries if e[2].startswith("splash shown ")), None)
            if icon and splash:
                return icon, splash
            last_miss = time.monotonic()
            return None
        (_, icon_tick, _), (_, shown_tick, shown) = wait_for(icon_and_splash, 60, 0.02,
                                                             "the tray icon or the splash never came")
        first = harness.screenshot(SCREENSHOTS / "splash-screen.png")
        # The splash came after the last look that missed it, and the picture was taken before the
        # screenshot returned.
        shot_after_splash = time.monotonic() - last_miss
        icon_to_splash = (shown_tick - icon_tick) / 1000
        self.assertGreaterEqual(icon_to_splash, 0, "the splash came before the tray icon")
        self.assertLess(icon_to_splash + shot_after_splash, 0.5,
                        f"the screenshot came too late after the tray icon: the splash {icon_to_splash:.3f} s after "
                        f"it, the picture at most {shot_after_splash:.3f} s after the splash")
        self.assertEqual(self.program.trace_texts(r"^splash gone$"), [], "the splash went before the screenshot")

        left, top, right, bottom = map(int, shown.split(" ")[2].split(","))
        x, y = self.desk.to_screen(left, top)
        box = (x, y, right - left, bottom - top)
        splash = crop(first, box, "splash.png")

        _, gone_tick, _ = self.program.wait_trace(r"^splash gone$", timeout=10, interval=0.05)
        # About a second on the screen, and gone two seconds after the tray icon came.
        self.assertGreaterEqual(gone_tick - shown_tick, 990, "the splash went early")
        self.assertLess(gone_tick - shown_tick, 1500, "the splash stayed well over a second")
        self.assertLessEqual(gone_tick - icon_tick, 2000, "the splash was there two seconds after the tray icon")
        self.assertEqual(len(self.program.trace_texts(r"^splash gone$")), 1)
        self.assertIsNone(self.desk.find("TfSplash", timeout=0), "the splash window still exists")
        after = crop(harness.screenshot(SCREENSHOTS / "splash-gone-screen.png"), box, "splash-gone.png")

        # The picture was on the screen, and it is not any more.
        self.assertGreater(difference(splash, after), 0.1, "the screenshot does not show the splash")
        middle = ((right - left) // 2, (bottom - top) // 2)
        self.assertNotEqual(pixel(splash, *middle), pixel(after, *middle))
        # Its rounded corners are pure black in the picture: the desktop shows through them.
        self.assertEqual(pixel(splash, 1, 1), pixel(after, 1, 1), "the black corner is not see-through")
        to_docs(splash)


class About(ProgramCase):
    def test_about_opens_with_the_version_and_a_click_on_the_artwork_closes_it(self):
        items = self.program.open_menu_by_message()
        self.program.choose_menu_item(items, ABOUT)
        about = self.desk.find("TfAbout", timeout=10, visible=True)
        self.assertIsNotNone(about, "the about window did not open")
        self.assertEqual(about["title"], MAIN_ICON_TIP)  # "Wrenfold v.1.0.0.0 (EN)"

        # While it is open its menu item is disabled; the menu itself still works.
        items = self.program.open_menu_by_message()
        self.assertIn(ABOUT + "[off]", items)
        self.program.close_menu()
        self.assertTrue(self.desk.window(about["hwnd"])["visible"])
        # The menu's opening brought the open window forward, and it stays in front after.
        wait_for(lambda: self.desk.foreground().get("hwnd") == about["hwnd"], 10, 0.2,
                 "the menu did not bring the about window forward")

        # The splash is topmost, over the same middle of the screen.
        self.program.wait_trace(r"^splash gone$")
        left, top, right, bottom = about["rect"]
        shot = harness.screenshot(SCREENSHOTS / "about-screen.png")
        x, y = self.desk.to_screen(left, top)
        to_docs(crop(shot, (x, y, right - left, bottom - top), "about.png"))

        # The maker's logo has a tooltip: its place is the tooltip control's tool over the about window.
        tooltip = next((w for w in self.desk.windows(hidden=True) if w["class"] == "tooltips_class32"
                        and w["owner"] == about["hwnd"]), None)
        self.assertIsNotNone(tooltip, "the about window has no tooltip")
        tools = self.desk.tools(tooltip["hwnd"])
        self.assertEqual([(t["window"], t["text"]) for t in tools], [(about["hwnd"], "Visit our website")])
        logo_left, logo_top, logo_right, logo_bottom = tools[0]["rect"]
        client_left, client_top, client_right, client_bottom = about["client"]
        self.assertTrue((client_left + client_right) / 2 < logo_left < logo_right <= client_right
                        and (client_top + client_bottom) / 2 < logo_top < logo_bottom <= client_bottom,
                        f"the logo's tip {tools[0]['rect']} is not in the bottom right corner of {about['client']}")

        # The pointer resting on the logo brings the tip. A tip goes by itself after some seconds, and a
        # look can take that long on a busy machine: each try moves the pointer again, which brings it back.
        def tip_shows(attempt):
            self.desk.move_to((logo_left + logo_right) // 2 + attempt, (logo_top + logo_bottom) // 2)
            try:
                return wait_for(lambda: self.desk.window(tooltip["hwnd"])["visible"], 4, 0.1)
            except harness.WaitTimeout:
                return False
        self.assertTrue(any(tip_shows(attempt) for attempt in range(3)), "no tooltip over the logo")
        # Another process cannot read the shown tip's text; the tooltip control tells its length.
        self.assertEqual(self.desk.send(tooltip["hwnd"], WM_GETTEXTLENGTH)["result"], len("Visit our website"))

        # Esc and Enter do nothing: the window has no button. The keys go to the window in front.
        wait_for(lambda: self.desk.foreground().get("hwnd") == about["hwnd"], 10, 0.2,
                 "the about window is not in front: the keys would go elsewhere")
        self.desk.keys("escape", "return")
        self.assertTrue(holds(lambda: self.desk.window(about["hwnd"])["visible"], 1.0), "a key closed the window")

        # A click on the artwork, well away from the maker's logo in the bottom right corner.
        before = len(self.program.trace())
        self.desk.click(left + (right - left) // 4, top + (bottom - top) // 2)
        self.program.wait_trace(r"^about artwork click$", after=before)
        self.assertTrue(self.desk.wait_visible(about["hwnd"], False, 10), "the about window stayed open")
        self.program.wait_trace(r"^about closed$", after=before)
        self.assertEqual(self.program.trace_texts(r"^shell open"), [])

        items = self.program.open_menu_by_message()
        self.assertIn(ABOUT, items)
        self.program.close_menu()


class HelpWithoutTheFile(ProgramCase):
    def question_boxes(self):
        return [w for w in self.desk.windows() if w["class"] == "#32770" and w["title"] == "Error"]

    def test_the_menu_item_asks_once_and_no_leaves_everything_as_it_was(self):
        help_file = (Path(harness.wine_prefix()) / "drive_c" / "ProgramData" / "Application Data" / "Pellbrook"
                     / "Quillmoor" / "QuillmoorUtilities.chm")
        self.assertFalse(help_file.exists())
        self.program.wait_trace(r"^splash gone$")
        pid = self.program.app_window()["pid"]

        def our_windows():
            return sorted((w["class"], w["title"]) for w in self.desk.windows() if w["pid"] == pid)
        windows_before = our_windows()

        items = self.program.open_menu_by_message()
        before = len(self.program.trace())
        self.program.choose_menu_item(items, HELP)
        boxes = wait_for(self.question_boxes, 10, 0.3, "the question did not show")
        self.assertEqual(len(boxes), 1)
        texts = [c["text"] for c in self.desk.children(boxes[0]["hwnd"])]
        self.assertIn(QUESTION, texts)
        self.assertIn("&Yes", texts)
        self.assertIn("&No", texts)

        # Esc answers No.
        wait_for(lambda: self.desk.foreground().get("hwnd") == boxes[0]["hwnd"], 10, 0.2,
                 "the question is not in front")
        self.desk.keys("escape")
        self.assertTrue(self.desk.wait_gone(boxes[0]["hwnd"], 10), "the question stayed")
        self.program.wait_trace(r"^help question no$", after=before)
        self.assertTrue(holds(lambda: not self.question_boxes(), 1.5), "a second question came")
        traced = self.program.trace_texts()[before:]
        self.assertEqual([t for t in traced if t.startswith("help question")], ["help question", "help question no"])
        self.assertEqual([t for t in traced if t.startswith(("shell open", "help topic"))], [])
        self.assertEqual(our_windows(), windows_before)

        # And the program goes on as before.
        items = self.program.open_menu_by_message()
        self.assertIn(HELP, items)
        self.program.close_menu()


class SettingsWindowHelp(ProgramCase):
    def question_boxes(self):
        return [w for w in self.desk.windows() if w["class"] == "#32770" and w["title"] == "Error"]

    def question_box(self):
        boxes = self.question_boxes()
        return boxes[0] if len(boxes) == 1 else None

    def answer_no(self, box):
        wait_for(lambda: self.desk.foreground().get("hwnd") == box["hwnd"], 10, 0.2, "the question is not in front")
        self.desk.keys("escape")
        self.assertTrue(self.desk.wait_gone(box["hwnd"], 10), "the question stayed")

    def test_f1_and_the_help_button_each_ask_once_for_the_page_shown(self):
        point = wait_for(lambda: self.desk.tray_icon_point(MAIN_ICON_TIP), 10, 0.3, "no tray icon")
        self.desk.move_to(*point)
        harness.xdotool("click", "--repeat", "2", "--delay", "60", 1)
        window = self.program.options_window()
        self.assertTrue(self.desk.wait_visible(window["hwnd"], True, 10), "the settings window did not open")
        wait_for(lambda: self.desk.foreground().get("hwnd") == window["hwnd"], 10, 0.2, "the window is not in front")
        help_button = next(c for c in self.desk.children(window["hwnd"]) if c["class"] == "Button"
                           and c["text"] == "Help")
        left, top, right, bottom = help_button["rect"]
        help_point = ((left + right) // 2, (top + bottom) // 2)

        # F1, with the keyboard on the Common page's first option: that control has no topic of its
        # own, the page it lies on has.
        before = len(self.program.trace())
        self.desk.keys("0x70")  # VK_F1
        box = wait_for(self.question_box, 10, 0.3, "F1 asked nothing")
        wait_for(lambda: self.desk.foreground().get("hwnd") == box["hwnd"], 10, 0.2, "the question is not in front")

        # The question is modal to all of the program's windows: the settings window behind it takes
        # no input, its Help button asks nothing more, and it does not come in front of the question.
        self.assertFalse(self.desk.window(window["hwnd"])["enabled"], "the settings window takes input")
        self.desk.click(*help_point)
        self.assertTrue(holds(lambda: len(self.question_boxes()) == 1, 1.5), "a second question came")
        self.assertEqual(self.desk.foreground().get("hwnd"), box["hwnd"], "the question went behind")

        self.answer_no(box)
        self.program.wait_trace(r"^help question no$", after=before)
        # Answered: the settings window takes input again, and has the keyboard back.
        self.assertTrue(self.desk.window(window["hwnd"])["enabled"], "the settings window stayed disabled")
        wait_for(lambda: self.desk.foreground().get("hwnd") == window["hwnd"], 10, 0.2,
                 "the settings window did not get the keyboard back")
        self.assertEqual(self.program.trace_texts()[before:].count("context help 530"), 1)

        # The Help button.
        self.desk.click(*help_point)
        self.answer_no(wait_for(self.question_box, 10, 0.3, "the Help button asked nothing"))
        self.assertTrue(holds(lambda: self.question_box() is None, 1.5), "a second question came")
        traced = self.program.trace_texts()[before:]
        self.assertIn("help 530", traced)
        self.assertEqual(traced.count("help question"), 2)
        self.assertTrue(self.desk.window(window["hwnd"])["visible"], "the settings window went")


class UpdateCommands(ProgramCase):
    def setUp(self):
        # The updater is registered before the program starts: start-up reads it once.
        self.updater_folder = Path(tempfile.mkdtemp(prefix="wf-updater-")) / "Quillmoor Updater"
        self.updater_folder.mkdir()
        self.addCleanup(shutil.rmtree, self.updater_folder.parent, True)
        shutil.copy2(harness.bin_dir() / "wfupdater.exe", self.updater_folder / "wfupdater.exe")
        # A path with a space, stored without quotes: opened exactly as stored, it still runs.
        harness.reg_add(UNINSTALL_KEY, "ModifyPath", windows_path(self.updater_folder / "wfupdater.exe"))
        self.addCleanup(harness.reg_delete, UNINSTALL_KEY)
        super().setUp()

    def calls(self):
        path = self.updater_folder / "calls.txt"
        return path.read_text(encoding="utf-8").splitlines() if path.exists() else []

    def test_each_item_starts_the_updater_with_its_parameters(self):
        for caption, expected in ((UPDATE, ["/update /byshortcut"]),
                                  (AUTOMATIC_UPDATES, ["/update /byshortcut", "/updatesetup"])):
            with self.subTest(caption):
                items = self.program.open_menu_by_message()
                self.program.choose_menu_item(items, caption)
                wait_for(lambda: len(self.calls()) == len(expected), 30, 0.3, f"{caption}: the updater never ran")
                self.assertEqual(self.calls(), expected)
        # The items stay as they were: usable again at once.
        items = self.program.open_menu_by_message()
        self.assertIn(UPDATE, items)
        self.assertIn(AUTOMATIC_UPDATES, items)
        self.program.close_menu()


if __name__ == "__main__":
    unittest.main()
