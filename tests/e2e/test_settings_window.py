"""The settings window with the real program: opened from the tray icon, its Common page, Save and
Cancel, start at logon, and its keys. Controls are found by asking the system for the window's
children, never by where they are expected to be drawn."""

import json
import re
import stat
import subprocess
import unittest

import harness
from harness import holds, wait_for
from program import MAIN_ICON_TIP, ProgramCase, data_folder, startup_shortcut

TITLE = MAIN_ICON_TIP  # "Wrenfold v.1.0.0.0 (EN)", the window's title too
CANCEL_QUESTION = "Changes were made. Are you sure you want to cancel them?"
CLOSE_ALL_QUESTION = "Are you sure that you want to close all windows?"
POPUPS_QUESTION_START = "Deselecting this option will stop all pop-up windows"
HIDE_BY_RC = "Hide by right clicking on the Windows Close (   ) button"
POPUPS = "Show pop up windows for programs that are minimized to"
START_AT_LOGON = "Start Wrenfold at logon"
CAPTION_BOXES = {  # caption: control id of the caption-button picture in its gap
    "Right click on \"Minimize\" (    ) button will:": 240,
    "Minimize to tray by left clicking the Windows Minimize (   ) button": 241,
    HIDE_BY_RC: 242,
}

BM_GETCHECK = 0x00F0
TCM_GETCURSEL = 0x130B
CLOSE_RIGHT_CLICK = 0xD002


def press_chord(desk, *chords):
    """Presses key chords ("alt+f4") in the desktop, as its keyboard would: through the system's input,
    to whatever window has the keyboard there. The probe's keys go one at a time; a chord holds its
    modifiers. (Keys from the X server reach the settings window only while Wine itself holds the X
    focus, and are lost once it moves.)"""
    done = harness.run_wine(harness.bin_dir() / "wfkeys.exe", "--desktop", desk.name, "press", *chords,
                            check=False)
    if done.returncode != 0:
        raise harness.ProbeError(f"wfkeys press {chords}: exit {done.returncode}: {done.stderr.strip()}")


def focus(desk):
    """The control that has the keyboard in the desktop's active window (hwnd, class, text), or {}."""
    done = harness.run_wine(harness.bin_dir() / "wfkeys.exe", "--desktop", desk.name, "focus", check=False)
    return json.loads(done.stdout) if done.returncode == 0 else {}


def differing_pixels(first, second):
    """How many pixels of two equally sized RGB pictures differ."""
    return sum(first[i:i + 3] != second[i:i + 3] for i in range(0, min(len(first), len(second)), 3))


def middle(rect):
    left, top, right, bottom = rect
    return (left + right) // 2, (top + bottom) // 2


class SettingsWindowCase(ProgramCase):
    settings = {"HideByRC": 1, "ShowOnFocusSteal": 1, "ReplMinWithTray": 0}

    def ini(self):
        return data_folder() / "wrenfold.ini"

    def open_settings(self):
        """Double-clicks the main tray icon; returns the settings window once it shows."""
        point = wait_for(lambda: self.desk.tray_icon_point(MAIN_ICON_TIP), 10, 0.3, "no tray icon")
        self.desk.move_to(*point)
        harness.xdotool("click", "--repeat", "2", "--delay", "60", 1)
        window = self.program.options_window()
        self.assertTrue(self.desk.wait_visible(window["hwnd"], True, 10), "the settings window did not open")
        return self.desk.window(window["hwnd"])

    def common_page(self, window):
        page = next((c for c in self.desk.children(window["hwnd"]) if c["text"] == "Common"), None)
        self.assertIsNotNone(page, "no Common page")
        return page

    def control(self, window, text, cls="Button"):
        """A control of the Common page, or a button of the window, by its caption."""
        for parent in (self.common_page(window)["hwnd"], window["hwnd"]):
            found = next((c for c in self.desk.children(parent) if c["class"] == cls and c["text"] == text), None)
            if found:
                return found
        self.fail(f"no {cls} {text!r} in the settings window")

    def checked(self, control):
        return self.desk.send(control["hwnd"], BM_GETCHECK)["result"] == 1

    def click_control(self, control):
        """Clicks a control in the left part of its rectangle, away from the pictures in the captions."""
        left, top, right, bottom = control["rect"]
        self.desk.click(left + max(4, (right - left) // 5), (top + bottom) // 2)

    def toggle(self, window, caption):
        box = self.control(window, caption)
        before = self.checked(box)
        self.click_control(box)
        wait_for(lambda: self.checked(box) != before, 5, 0.2, f"{caption!r} did not change")
        return box

    def dialog(self, cls, visible=True, timeout=10):
        """The confirmation dialog of this class once it is shown (or hidden again)."""
        def seen():
            window = self.desk.find(cls, timeout=0)
            return window if window and window["visible"] == visible else None
        return wait_for(seen, timeout, 0.2, f"{cls} {'did not show' if visible else 'stayed'}")

    def question(self, dialog):
        return [c["text"] for c in self.desk.children(dialog["hwnd"]) if c["class"] == "Static" and c["text"]]

    def answer(self, dialog, caption):
        button = next(c for c in self.desk.children(dialog["hwnd"]) if c["class"] == "Button" and c["text"] == caption)
        self.desk.click(*middle(button["rect"]))
        self.dialog(dialog["class"], visible=False)

    def pixels(self, control):
        """The control's pixels on the screen, as raw RGB bytes."""
        left, top, right, bottom = control["rect"]
        x, y = self.desk.to_screen(left, top)
        return subprocess.run(["import", "-window", "root", "-crop", f"{right - left}x{bottom - top}+{x}+{y}",
                               "+repage", "-depth", "8", "rgb:-"], check=True, timeout=60, capture_output=True).stdout

    def wait_hidden(self, window):
        self.assertTrue(self.desk.wait_visible(window["hwnd"], False, 10), "the settings window stayed open")

    def screenshot(self, window, name):
        """The window alone, as the X screen shows it; into docs/ too with WF_UPDATE_DOCS=1."""
        return harness.picture(self.desk, window["rect"], name)


class Opening(SettingsWindowCase):
    def test_a_double_click_on_the_tray_icon_opens_the_common_page(self):
        # Until then the window is there, hidden, with its class and title, and nothing in it.
        hidden = self.program.options_window()
        self.assertEqual((hidden["title"], hidden["visible"]), (TITLE, False))
        self.assertEqual(self.desk.children(hidden["hwnd"]), [])
        window = self.open_settings()
        self.assertEqual(window["title"], TITLE)
        pages = {c["text"]: c for c in self.desk.children(window["hwnd"]) if c["class"] == "TfrmOptionsPage"}
        self.assertTrue(pages["Common"]["visible"])
        self.assertFalse(pages["Special settings"]["visible"])
        tabs = next(c for c in self.desk.children(window["hwnd"]) if c["class"] == "SysTabControl32")
        self.assertEqual(self.desk.send(tabs["hwnd"], TCM_GETCURSEL)["result"], 0)

        # The boxes show the settings file's defaults; start at logon shows the missing shortcut.
        self.assertTrue(self.checked(self.control(window, HIDE_BY_RC)))
        self.assertTrue(self.checked(self.control(window, POPUPS)))
        self.assertFalse(self.checked(self.control(window, START_AT_LOGON)))
        self.assertTrue(self.checked(self.control(window, "Minimize to tray")))
        self.assertFalse(self.checked(self.control(window, "Hide")))
        for caption in ("Help", "Save", "Cancel"):
            self.control(window, caption)

        # Each caption-button picture lies within the control of its caption.
        children = self.desk.children(self.common_page(window)["hwnd"])
        for caption, picture_id in CAPTION_BOXES.items():
            holder = next(c for c in children if c["text"] == caption)
            picture = next(c for c in children if c["id"] == picture_id)
            left, top, right, bottom = picture["rect"]
            h_left, h_top, h_right, h_bottom = holder["rect"]
            self.assertTrue(h_left < left and right < h_right and h_top <= top and bottom <= h_bottom,
                            f"the picture {picture['rect']} is not within {caption!r} {holder['rect']}")
        self.screenshot(window, "settings-common.png")

    def test_a_second_opening_brings_the_window_forward_and_keeps_the_edits(self):
        window = self.open_settings()
        self.toggle(window, HIDE_BY_RC)
        self.open_settings()
        self.assertFalse(self.checked(self.control(window, HIDE_BY_RC)))
        wait_for(lambda: self.desk.foreground().get("hwnd") == window["hwnd"], 5, 0.2, "the window is not in front")


class AtHighDpi(SettingsWindowCase):
    """At 144 DPI (Wine's LogPixels) every place and size of the window is half as large again."""

    def setUp(self):
        harness.use_dpi(self, 144)
        super().setUp()

    def test_places_and_sizes_scale(self):
        window = self.open_settings()
        children = {c["class"] + ":" + c["text"]: c for c in self.desk.children(window["hwnd"])}
        size = lambda c: (c["rect"][2] - c["rect"][0], c["rect"][3] - c["rect"][1])
        # 449 x 289 and 75 x 25 at 96 DPI.
        self.assertEqual(size(children["SysTabControl32:"]), (674, 434))
        for caption in ("Help", "Save", "Cancel"):
            self.assertEqual(size(children["Button:" + caption]), (113, 38))
        page = {c["id"]: c for c in self.desk.children(self.common_page(window)["hwnd"])}
        for picture_id in CAPTION_BOXES.values():
            self.assertEqual(size(page[picture_id]), (15, 15))
        self.screenshot(window, "settings-common-144dpi.png")


class Save(SettingsWindowCase):
    def notepad(self):
        self.desk.start("notepad")
        return wait_for(lambda: next((w for w in self.desk.windows() if w["class"] == "Notepad"), None), 20, 0.3,
                        "notepad did not show")

    def test_unticking_hide_by_right_click_takes_effect_at_once(self):
        window = self.open_settings()
        self.toggle(window, HIDE_BY_RC)
        self.desk.click(*middle(self.control(window, "Save")["rect"]))
        self.wait_hidden(window)
        text = self.ini().read_bytes()
        self.assertIn(b"HideByRC=0\r\n", text)
        self.assertIn(b"ShowOnFocusSteal=1\r\n", text)

        # A right click on Close is reported and left alone.
        notepad = self.notepad()
        before = len(self.program.trace())
        self.desk.click(*self.desk.hittest(notepad["hwnd"], harness.HTCLOSE), button=3)
        self.program.wait_trace(f"^hooks message window=0x{notepad['hwnd']:X} code=0x{CLOSE_RIGHT_CLICK:X}$",
                                after=before)
        self.assertTrue(holds(lambda: (self.desk.window(notepad["hwnd"]) or {}).get("visible"), 2),
                        "notepad went away")

    def test_unticking_start_at_logon_removes_the_shortcut_and_ticking_makes_it(self):
        shortcut = startup_shortcut()
        shortcut.parent.mkdir(parents=True, exist_ok=True)
        shortcut.write_bytes(b"")  # its existence is the setting
        window = self.open_settings()
        box = self.control(window, START_AT_LOGON)
        self.assertTrue(self.checked(box))
        self.toggle(window, START_AT_LOGON)
        self.desk.click(*middle(self.control(window, "Save")["rect"]))
        self.wait_hidden(window)
        self.assertFalse(shortcut.exists())

        window = self.open_settings()
        self.assertFalse(self.checked(self.control(window, START_AT_LOGON)))
        self.toggle(window, START_AT_LOGON)
        self.desk.click(*middle(self.control(window, "Save")["rect"]))
        self.wait_hidden(window)
        self.assertIn(harness.windows_path(self.program.exe).encode(), shortcut.read_bytes())

    def test_a_read_only_settings_file_is_left_as_it_was_and_the_window_stays_open(self):
        before = self.ini().read_bytes()
        window = self.open_settings()
        self.toggle(window, HIDE_BY_RC)
        mode = self.ini().stat().st_mode
        self.ini().chmod(stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)  # Wine: FILE_ATTRIBUTE_READONLY
        self.addCleanup(self.ini().chmod, mode)
        self.desk.click(*middle(self.control(window, "Save")["rect"]))

        def error_boxes():
            return [w for w in self.desk.windows() if w["class"] == "#32770" and w["title"] == "Wrenfold"]
        error = wait_for(lambda: next(iter(error_boxes()), None), 10, 0.3, "no error box")
        texts = [c["text"] for c in self.desk.children(error["hwnd"])]
        self.assertTrue(any(re.fullmatch(r"Unable to write to .*\\wrenfold\.ini\.", t) for t in texts), texts)
        # The box is modal to the settings window: Save cannot be pressed again behind it.
        self.assertEqual(error["owner"], window["hwnd"], "the error box has no owner")
        self.assertFalse(self.desk.window(window["hwnd"])["enabled"], "the settings window is usable behind the box")
        self.desk.click(*middle(self.control(window, "Save")["rect"]))
        self.assertTrue(holds(lambda: len(error_boxes()) == 1, 1.5), "Save again made another error box")
        ok = next(c for c in self.desk.children(error["hwnd"]) if c["class"] == "Button" and c["text"] == "OK")
        self.desk.click(*middle(ok["rect"]))
        self.assertTrue(self.desk.wait_gone(error["hwnd"], 10), "the error box stayed")
        wait_for(lambda: self.desk.window(window["hwnd"])["enabled"], 10, 0.2, "the settings window stayed disabled")
        self.assertEqual(self.ini().read_bytes(), before)
        self.assertEqual(sorted(p.name for p in data_folder().iterdir() if p.name.startswith("wrenfold.ini")),
                         ["wrenfold.ini"], "a half-written file was left beside it")
        self.assertTrue(self.desk.window(window["hwnd"])["visible"], "the window closed")


class Cancel(SettingsWindowCase):
    def test_cancel_after_a_change_asks_and_no_keeps_the_edits(self):
        before = self.ini().read_bytes()
        window = self.open_settings()
        self.toggle(window, HIDE_BY_RC)
        self.desk.click(*middle(self.control(window, "Cancel")["rect"]))
        dialog = self.dialog("TfDlgDontShowAgain")
        self.assertIn(CANCEL_QUESTION, self.question(dialog))
        self.answer(dialog, "No")
        self.assertTrue(self.desk.window(window["hwnd"])["visible"])
        self.assertFalse(self.checked(self.control(window, HIDE_BY_RC)))

        self.desk.click(*middle(self.control(window, "Cancel")["rect"]))
        self.answer(self.dialog("TfDlgDontShowAgain"), "Yes")
        self.wait_hidden(window)
        self.assertEqual(self.ini().read_bytes(), before)
        # The next opening shows the settings, not the abandoned edit.
        window = self.open_settings()
        self.assertTrue(self.checked(self.control(window, HIDE_BY_RC)))

    def test_alt_f4_is_cancel_and_the_program_goes_on(self):
        window = self.open_settings()
        self.toggle(window, HIDE_BY_RC)
        press_chord(self.desk, "alt+f4")
        dialog = self.dialog("TfDlgDontShowAgain")
        self.assertIn(CANCEL_QUESTION, self.question(dialog))
        self.answer(dialog, "Yes")
        self.wait_hidden(window)
        self.assertTrue(holds(self.program.process.running, 2), "the program ended")
        self.assertEqual(self.program.trace_texts(r"^tray delete id=1$"), [])
        self.open_settings()


class TwoQuestions(SettingsWindowCase):
    """A question asked while another is open: each has a dialog of its own, the newest in front and
    modal over the other, and each answer goes to its own question."""

    def confirmations(self):
        return [w for w in self.desk.windows() if w["class"] == "TfDlgDontShowAgain" and w["title"] == "Confirmation"]

    def second_confirmation(self, first):
        """The confirmation that is not `first`, once it shows."""
        return wait_for(lambda: next((w for w in self.confirmations() if w["hwnd"] != first["hwnd"]), None), 10, 0.3,
                        "the second question got no dialog of its own")

    def enabled(self, window):
        return self.desk.window(window["hwnd"])["enabled"]

    def check_second_over_first(self, first, first_question, second, second_question):
        self.assertEqual(len(self.confirmations()), 2)
        # The probe may look between the dialog's showing and its first painting.
        wait_for(lambda: second_question in self.question(second), 5, 0.2,
                 f"the second dialog does not ask its question: {self.question(second)}")
        self.assertIn(first_question, self.question(first), "the first question lost its text")
        self.assertFalse(self.enabled(first), "the first question is not behind the second one's modality")
        self.assertTrue(self.enabled(second), "the question in front cannot be answered")
        wait_for(lambda: self.desk.foreground().get("hwnd") == second["hwnd"], 5, 0.2, "the new question is not in front")

    def button(self, dialog, caption):
        return next(c for c in self.desk.children(dialog["hwnd"]) if c["class"] == "Button" and c["text"] == caption)

    def answers(self):
        return self.program.trace_texts(r"^confirm answer=")

    def test_close_all_asked_while_the_cancel_question_is_open_and_both_answered_by_mouse(self):
        window = self.open_settings()
        self.toggle(window, HIDE_BY_RC)
        self.desk.click(*middle(self.control(window, "Cancel")["rect"]))
        first = self.dialog("TfDlgDontShowAgain")
        self.assertIn(CANCEL_QUESTION, self.question(first))

        items = self.program.open_menu_by_message()
        before = len(self.program.trace())
        self.program.choose_menu_item(items, "Close all windows")
        second = self.second_confirmation(first)
        self.check_second_over_first(first, CANCEL_QUESTION, second, CLOSE_ALL_QUESTION)

        self.desk.click(*middle(self.button(second, "No")["rect"]))
        self.assertTrue(self.desk.wait_gone(second["hwnd"], 10), "the second dialog stayed")
        self.program.wait_trace(r"^command \d+ done$", after=before)
        wait_for(lambda: self.enabled(first), 10, 0.2, "the first question stayed disabled")
        self.assertTrue(self.desk.window(first["hwnd"])["visible"], "the first question went with the second")
        self.assertIn(CANCEL_QUESTION, self.question(first))
        self.assertTrue(self.desk.window(window["hwnd"])["visible"], "the No to closing all windows left the settings")

        self.desk.click(*middle(self.button(first, "Yes")["rect"]))
        self.wait_hidden(window)
        self.assertTrue(self.desk.wait_visible(first["hwnd"], False, 10))
        self.assertEqual(self.answers(), [f"confirm answer=no box=0 window={second['hwnd']}",
                                          f"confirm answer=yes box=0 window={first['hwnd']}"])

    def test_the_cancel_question_asked_while_close_all_asks_and_both_answered_by_keys(self):
        items = self.program.open_menu_by_message()
        self.program.choose_menu_item(items, "Close all windows")
        first = self.dialog("TfDlgDontShowAgain")
        self.assertIn(CLOSE_ALL_QUESTION, self.question(first))

        window = self.open_settings()
        self.toggle(window, HIDE_BY_RC)
        self.desk.click(*middle(self.control(window, "Cancel")["rect"]))
        second = self.second_confirmation(first)
        self.check_second_over_first(first, CLOSE_ALL_QUESTION, second, CANCEL_QUESTION)
        self.assertFalse(self.enabled(window), "the settings window is not behind the question's modality")

        self.desk.keys("escape")  # No: the settings window stays open with its edit
        self.assertTrue(self.desk.wait_gone(second["hwnd"], 10), "the second dialog stayed")
        wait_for(lambda: self.enabled(first), 10, 0.2, "the first question stayed disabled")
        wait_for(lambda: self.desk.foreground().get("hwnd") == first["hwnd"], 5, 0.2,
                 "the first question did not take the keyboard back")
        self.assertTrue(self.desk.window(window["hwnd"])["visible"])
        self.assertFalse(self.checked(self.control(window, HIDE_BY_RC)))

        self.desk.keys("tab", "space")  # from the box to Yes, and press it
        self.assertTrue(self.desk.wait_visible(first["hwnd"], False, 10), "the first question was not answered")
        self.assertTrue(self.desk.window(window["hwnd"])["visible"])
        self.assertEqual(self.answers(), [f"confirm answer=no box=0 window={second['hwnd']}",
                                          f"confirm answer=yes box=0 window={first['hwnd']}"])


class Keys(SettingsWindowCase):
    def test_tab_space_and_escape(self):
        window = self.open_settings()
        # The focus is asked of the window in front, which becomes the settings window a moment
        # after it shows.
        wait_for(lambda: focus(self.desk).get("text") == "Minimize to tray", 10, 0.3,
                 "the radio group's first item does not have the keyboard")
        # Tab goes through the options in their order on the page; the radio group is one stop.
        hide_by_rc = self.control(window, HIDE_BY_RC)
        unfocused = self.pixels(hide_by_rc)
        for expected in ("Minimize to tray by left clicking the Windows Minimize (   ) button", HIDE_BY_RC, POPUPS):
            self.desk.keys("tab")
            wait_for(lambda: focus(self.desk).get("text") == expected, 5, 0.2, f"Tab did not reach {expected!r}")
            if expected == HIDE_BY_RC:
                # The check boxes draw their captions themselves; the focus rectangle around the
                # caption must still show: more than a stray edge of it.
                focused = wait_for(lambda: (lambda now: now if now != unfocused else None)(self.pixels(hide_by_rc)),
                                   5, 0.2, "the focused box looks as it did without the focus")
                _, top, _, bottom = hide_by_rc["rect"]
                self.assertGreater(differing_pixels(focused, unfocused), 2 * (bottom - top),
                                   "no focus rectangle around the focused box's caption")

        # Space unchecks the pop-up option, and the question comes at once; Esc answers No.
        self.desk.keys("space")
        dialog = self.dialog("TfDlgDontShowAgainLarge")
        self.assertTrue(any(t.startswith(POPUPS_QUESTION_START) for t in self.question(dialog)))
        self.desk.keys("escape")
        self.dialog("TfDlgDontShowAgainLarge", visible=False)
        self.assertTrue(self.checked(self.control(window, POPUPS)), "No left the option unchecked")

        # Nothing changed: Esc closes the window without a question.
        self.desk.keys("escape")
        self.wait_hidden(window)
        self.assertEqual(len(self.program.trace_texts(r"^confirm shown ")), 1)


if __name__ == "__main__":
    unittest.main()
