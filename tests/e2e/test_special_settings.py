"""Per-application settings with the real program: the Special settings page, the file dialog of New
(the path typed into it), the per-application dialog, the settings file Save writes and what the
hooks then do with a right click on Minimize. Screenshots of the page and the dialog go to docs/
with WF_UPDATE_DOCS=1."""

import configparser
import subprocess
import unittest

import harness
import test_settings_window as sw
import test_trayer as tr
from harness import holds, wait_for

NOTEPAD = r"C:\windows\system32\notepad.exe"
REGEDIT = r"C:\windows\regedit.exe"
USE_WRENFOLD = "Use Wrenfold for this application"
DIALOG_CLASS = "TSpecialSettingsForm"
BM_GETCHECK = 0x00F0
LVM_EDITLABELW = 0x1076
CAPTION_PICTURES = {  # caption: control id of the caption-button picture in its gap
    "Right click on \"Minimize\" (    ) button will:": 1212,
    "Minimize to tray by left click on the Minimize (    ) button": 1213,
    "Hide by right clicking on the Windows Close (    ) button": 1214,
}
NOTEPAD_ENTRY = f"""AppName=notepad.exe
AppFullName={NOTEPAD}
AppDescription=Text editor
UseWrenfold=1
RCMinDest=1"""
REGEDIT_ENTRY = f"""AppName=regedit.exe
AppFullName={REGEDIT}
AppDescription=Registry editor
UseWrenfold=0
WindowTitle=Registry*"""


def special_sections(*entries):
    return "\n".join(f"[SpecApp{i}]\n{entry}" for i, entry in enumerate(entries))


TWO_ENTRIES = special_sections(NOTEPAD_ENTRY, REGEDIT_ENTRY)


def middle(rect):
    return sw.middle(rect)


def file_description(windows_path):
    """The "FileDescription" text of a file in the Wine prefix, read straight from its bytes (the
    first one, as the first translation's table comes first); "" without one."""
    relative = windows_path.split(":", 1)[1].lstrip("\\").replace("\\", "/")
    data = (harness.wine_prefix() / "drive_c" / relative).read_bytes()
    key = "FileDescription\0".encode("utf-16-le")
    at = data.find(key)
    if at < 0:
        return ""
    at += len(key)
    while data[at:at + 2] == b"\0\0":
        at += 2
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le")


def mismatch(picture, width, reference, side):
    """How far a side x side picture is from the place that matches it best within a larger one
    `width` pixels wide (both raw RGB): the mean difference of a colour channel there, 0 to 255."""
    height = len(picture) // (3 * width)
    best = None
    for dy in range(height - side + 1):
        for dx in range(width - side + 1):
            total = 0
            for y in range(side):
                at = ((dy + y) * width + dx) * 3
                row = reference[y * side * 3:(y + 1) * side * 3]
                total += sum(abs(a - b) for a, b in zip(picture[at:at + side * 3], row))
            best = total if best is None else min(best, total)
    return best / (side * side * 3)


class SpecialSettingsCase(sw.SettingsWindowCase):
    def special_page(self, window):
        """Shows the page "Special settings" by a click on its tab; returns its list view and buttons."""
        tabs = next(c for c in self.desk.children(window["hwnd"]) if c["class"] == "SysTabControl32")
        tab = wait_for(lambda: next((t for t in self.desk.items(tabs["hwnd"]) if t["index"] == 1), None), 5, 0.2,
                       "no second tab")
        self.desk.click(*middle(tab["rect"]))
        page = next(c for c in self.desk.children(window["hwnd"])
                    if c["class"] == "TfrmOptionsPage" and c["text"] == "Special settings")
        self.assertTrue(self.desk.wait_visible(page["hwnd"], True, 10), "the page did not show")
        content = next(c for c in self.desk.children(page["hwnd"]) if c["class"] == "TSpecialSettingsPage")
        controls = {c["class"] + ":" + c["text"]: c for c in self.desk.children(content["hwnd"])}
        listview = next(c for c in controls.values() if c["class"] == "SysListView32")
        return listview, controls

    def entries(self, listview):
        return self.desk.items(listview["hwnd"])

    def shown_picture(self, entry):
        """The entry's picture as the screen shows it, raw RGB with 8 bits a channel."""
        left, top, right, bottom = entry["icon"]
        x, y = self.desk.to_screen(left, top)
        return subprocess.run(["import", "-window", "root", "-crop", f"{right - left}x{bottom - top}+{x}+{y}",
                               "+repage", "-depth", "8", "rgb:-"], check=True, timeout=60, capture_output=True).stdout

    def assert_own_icons(self, entries, programs):
        """Each entry shows its program's own icon: of the icons it could show (every program's, the
        system's generic one), the picture on the screen is nearest its own by far."""
        left, top, right, bottom = entries[0]["icon"]
        width, side = right - left, min(right - left, bottom - top)
        self.assertGreater(side, 0, f"no picture for {entries[0]['text']}")
        icons = self.desk.icon_pixels(side, entries[0]["background"], *programs, "application")
        for entry, own in zip(entries, programs):
            mismatches = {}

            def shows_own():
                shown = self.shown_picture(entry)
                mismatches.update({source: mismatch(shown, width, icon, side) for source, icon in icons.items()})
                return all(2 * mismatches[own] < value for source, value in mismatches.items() if source != own)
            try:
                wait_for(shows_own, 10, 0.5)
            except harness.WaitTimeout:
                self.fail(f"{entry['text']} does not show the icon of {own}: mismatches {mismatches}")

    def dialog_window(self, visible=True):
        return self.dialog(DIALOG_CLASS, visible=visible)

    def dialog_control(self, dialog, text, cls="Button"):
        found = next((c for c in self.desk.children(dialog["hwnd"]) if c["class"] == cls and c["text"] == text), None)
        self.assertIsNotNone(found, f"no {cls} {text!r} in the dialog")
        return found

    def pick_in_file_dialog(self, controls, path):
        """New, then the path typed into the system's file dialog and Enter."""
        self.desk.click(*middle(controls["Button:New"]["rect"]))
        picker = wait_for(lambda: self.desk.find("#32770", title="Select program file", timeout=0, visible=True),
                          20, 0.3, "the file dialog did not show")
        wait_for(lambda: sw.focus(self.desk).get("class") in ("Edit", "ComboBox"), 10, 0.3,
                 "the file name box has no keyboard")
        self.desk.type_text(path)
        self.desk.keys("return")
        self.assertTrue(self.desk.wait_gone(picker["hwnd"], 10) or not self.desk.window(picker["hwnd"])["visible"],
                        "the file dialog stayed")

    def click_until_checked(self, control):
        self.click_control(control)
        wait_for(lambda: self.checked(control), 5, 0.2, f"{control['text']!r} did not get checked")


class AddingNotepad(SpecialSettingsCase, tr.TrayerCase):
    def test_new_through_the_file_dialog_then_save_and_the_hooks_follow(self):
        window = self.open_settings()
        listview, controls = self.special_page(window)
        self.assertEqual(self.entries(listview), [])
        self.pick_in_file_dialog(controls, NOTEPAD)

        # The per-application dialog opens for the new entry, switched off.
        dialog = self.dialog_window()
        self.assertEqual(dialog["title"], "Settings for: notepad.exe")
        use = self.dialog_control(dialog, USE_WRENFOLD)
        self.assertFalse(self.checked(use))
        self.click_until_checked(use)
        self.click_until_checked(self.dialog_control(dialog, "Hide"))
        self.desk.click(*middle(self.dialog_control(dialog, "Ok")["rect"]))
        self.dialog_window(visible=False)

        entries = self.entries(listview)
        self.assertEqual([e["text"] for e in entries], ["notepad.exe"])
        self.assertTrue(entries[0]["selected"])
        # Wine's notepad may come without version information; then the description is empty.
        description = entries[0]["description"]
        self.assertEqual(description, file_description(NOTEPAD))

        # A second program, with a description of its own; Ok leaves it switched off.
        self.pick_in_file_dialog(controls, REGEDIT)
        dialog = self.dialog_window()
        self.assertEqual(dialog["title"], "Settings for: regedit.exe")
        self.assertFalse(self.checked(self.dialog_control(dialog, USE_WRENFOLD)))
        self.desk.click(*middle(self.dialog_control(dialog, "Ok")["rect"]))
        self.dialog_window(visible=False)
        entries = self.entries(listview)
        self.assertEqual([(e["text"], e["selected"]) for e in entries], [("notepad.exe", False), ("regedit.exe", True)])
        self.assertEqual(entries[1]["description"], file_description(REGEDIT))
        self.assertNotEqual(entries[1]["description"], "")

        self.desk.click(*middle(self.control(window, "Save")["rect"]))
        self.wait_hidden(window)
        ini = configparser.ConfigParser(interpolation=None)
        ini.optionxform = str
        ini.read_string(self.ini().read_text(encoding="utf-8"))
        section = ini["SpecApp0"]
        self.assertEqual(section["AppName"], "notepad.exe")
        self.assertEqual(section["AppFullName"].lower(), NOTEPAD.lower())
        self.assertEqual(section["AppDescription"], description)
        self.assertEqual(section["UseWrenfold"], "1")
        self.assertEqual(section["RCMinDest"], "1")
        self.assertEqual((ini["SpecApp1"]["AppName"], ini["SpecApp1"]["UseWrenfold"]), ("regedit.exe", "0"))
        self.assertEqual(ini["SpecApp1"]["AppDescription"], file_description(REGEDIT))

        # A right click on notepad's Minimize now hides it behind an entry of the menu...
        notepad = self.notepad()
        self.desk.click(*self.button(notepad, harness.HTMINBUTTON), button=3)
        tr.TrayerCase.wait_hidden(self, notepad)
        self.assertEqual(self.icon_tips(), {})
        items = self.program.open_menu_by_message()
        self.assertEqual(items[:2], [tr.NOTEPAD_TITLE, "-"])
        self.program.close_menu()

        # ...while another program's window still goes to the tray.
        self.desk.start(harness.bin_dir() / "wftestwindow.exe")
        other = wait_for(lambda: next((w for w in self.desk.windows() if w["class"] == "WrenfoldTestWindow"), None),
                         30, 0.3, "the test window did not show")
        self.desk.click(*self.button(other, harness.HTMINBUTTON), button=3)
        tr.TrayerCase.wait_hidden(self, other)
        wait_for(lambda: other["title"] in self.icon_tips().values(), 10, 0.3, "no tray icon for the test window")


class TwoEntries(SpecialSettingsCase):
    sections = TWO_ENTRIES
    suffix = ""

    def check_dialog(self, dialog):
        """Each caption-button picture lies within the control of its caption."""
        children = self.desk.children(dialog["hwnd"])
        for caption, picture_id in CAPTION_PICTURES.items():
            holder = next(c for c in children if c["text"] == caption)
            picture = next(c for c in children if c["id"] == picture_id)
            left, top, right, bottom = picture["rect"]
            h_left, h_top, h_right, h_bottom = holder["rect"]
            self.assertTrue(h_left < left and right < h_right and h_top <= top and bottom <= h_bottom,
                            f"the picture {picture['rect']} is not within {caption!r} {holder['rect']}")

    def test_the_page_lists_both_with_their_own_icons_and_modify_opens_the_dialog(self):
        window = self.open_settings()
        listview, controls = self.special_page(window)
        entries = self.entries(listview)
        self.assertEqual([(e["text"], e["description"]) for e in entries],
                         [("notepad.exe", "Text editor"), ("regedit.exe", "Registry editor")])
        header = next(c for c in self.desk.children(listview["hwnd"]) if c["class"] == "SysHeader32")
        self.assertEqual(len(self.desk.items(header["hwnd"])), 3, "no Rule column beside the entries")
        self.assert_own_icons(entries, (NOTEPAD, REGEDIT))
        self.desk.click(*middle(entries[1]["rect"]))
        wait_for(lambda: self.entries(listview)[1]["selected"], 5, 0.2, "the entry was not selected")
        self.screenshot(window, f"settings-special{self.suffix}.png")

        self.desk.click(*middle(controls["Button:Modify"]["rect"]))
        dialog = self.dialog_window()
        self.assertEqual(dialog["title"], "Settings for: regedit.exe")
        self.assertFalse(self.checked(self.dialog_control(dialog, USE_WRENFOLD)))
        self.dialog_control(dialog, "Registry*", cls="Edit")  # the title its settings are narrowed to
        self.check_dialog(dialog)
        self.screenshot(dialog, f"special-settings-dialog{self.suffix}.png")
        # Esc is no button here; Enter in the description box is Ok.
        self.desk.keys("escape")
        self.assertTrue(holds(lambda: self.desk.window(dialog["hwnd"])["visible"], 1), "Esc closed the dialog")
        self.desk.keys("return")
        self.dialog_window(visible=False)

        # The close box is Cancel: the box ticked before it stays unticked in the record.
        self.desk.click(*middle(controls["Button:Modify"]["rect"]))
        dialog = self.dialog_window()
        self.click_until_checked(self.dialog_control(dialog, USE_WRENFOLD))
        self.desk.click(*self.desk.hittest(dialog["hwnd"], harness.HTCLOSE))
        self.dialog_window(visible=False)
        self.desk.click(*middle(controls["Button:Modify"]["rect"]))
        dialog = self.dialog_window()
        self.assertFalse(self.checked(self.dialog_control(dialog, USE_WRENFOLD)))
        self.desk.keys("return")
        self.dialog_window(visible=False)

        # Nothing was changed, so Cancel asks nothing.
        self.desk.click(*middle(self.control(window, "Cancel")["rect"]))
        self.assertTrue(self.desk.wait_visible(window["hwnd"], False, 20), "the settings window stayed open")
        self.assertEqual(self.program.trace_texts(r"^confirm shown "), [])

class TwoEntriesAtHighDpi(TwoEntries):
    """At 144 DPI (Wine's LogPixels) the page and the dialog are half as large again."""
    suffix = "-144dpi"

    def setUp(self):
        harness.use_dpi(self, 144)
        super().setUp()

    def check_dialog(self, dialog):
        super().check_dialog(dialog)
        size = lambda c: (c["rect"][2] - c["rect"][0], c["rect"][3] - c["rect"][1])
        for caption in ("Ok", "Cancel", "Help"):
            self.assertEqual(size(self.dialog_control(dialog, caption)), (113, 38))


class SortingAndDeleting(SpecialSettingsCase):
    sections = special_sections(REGEDIT_ENTRY, NOTEPAD_ENTRY)

    def test_header_clicks_sort_and_delete_asks(self):
        window = self.open_settings()
        listview, controls = self.special_page(window)
        header = next(c for c in self.desk.children(listview["hwnd"]) if c["class"] == "SysHeader32")
        columns = self.desk.items(header["hwnd"])
        order = lambda: [e["text"] for e in self.entries(listview)]

        def click_header(column, at):
            # Two clicks on one spot of a header in quick succession would be a double click.
            left, top, right, bottom = columns[column]["rect"]
            self.desk.click(left + (right - left) * at // 4, (top + bottom) // 2)

        self.assertEqual(order(), ["regedit.exe", "notepad.exe"])  # as the file lists them
        click_header(0, 1)
        wait_for(lambda: order() == ["notepad.exe", "regedit.exe"], 5, 0.2, "not sorted by name")
        click_header(0, 3)
        wait_for(lambda: order() == ["regedit.exe", "notepad.exe"], 5, 0.2, "not sorted by name, descending")
        click_header(1, 2)  # by description, ascending: "registry editor" before "text editor"
        wait_for(lambda: order() == ["regedit.exe", "notepad.exe"], 5, 0.2, "not sorted by description")
        click_header(1, 1)
        wait_for(lambda: order() == ["notepad.exe", "regedit.exe"], 5, 0.2, "not sorted by description, descending")

        entry = next(e for e in self.entries(listview) if e["text"] == "regedit.exe")
        self.desk.click(*middle(entry["rect"]))
        wait_for(lambda: next(e for e in self.entries(listview) if e["text"] == "regedit.exe")["selected"], 5, 0.2,
                 "the entry was not selected")
        self.desk.click(*middle(controls["Button:Delete"]["rect"]))
        box = wait_for(lambda: next((w for w in self.desk.windows() if w["class"] == "#32770"
                                     and w["title"] == "Wrenfold"), None), 10, 0.3, "no question")
        texts = [c["text"] for c in self.desk.children(box["hwnd"])]
        self.assertIn("Are you sure that you want to delete special settings for \"regedit.exe\"?", texts)
        yes = next(c for c in self.desk.children(box["hwnd"])
                   if c["class"] == "Button" and c["text"].replace("&", "") == "Yes")
        self.desk.click(*middle(yes["rect"]))
        wait_for(lambda: order() == ["notepad.exe"], 5, 0.2, "the entry stayed")
        self.assertTrue(self.entries(listview)[0]["selected"], "the entry above was not selected")

    def test_rename_in_place_refuses_bad_and_listed_names_and_takes_a_plain_one(self):
        window = self.open_settings()
        listview, _ = self.special_page(window)
        order = lambda: [e["text"] for e in self.entries(listview)]

        def rename(index, text):
            entry = self.entries(listview)[index]
            if not entry["selected"]:  # a click on the selected entry would start an edit of its own
                self.desk.click(*middle(entry["rect"]))
            wait_for(lambda: self.entries(listview)[index]["selected"], 5, 0.2, "the entry was not selected")
            self.desk.send(listview["hwnd"], LVM_EDITLABELW, index, 0)
            wait_for(lambda: sw.focus(self.desk).get("class") == "Edit", 5, 0.2, "no edit box on the entry")
            self.desk.type_text(text)  # over the old name, which the edit box starts with selected
            self.desk.keys("return")

        refusals = [("tools\\notepad.exe", "Invalid file name - \"tools\\notepad.exe\"!"),
                    ("REGEDIT.EXE", "File name \"REGEDIT.EXE\" already exists!")]
        for text, message in refusals:
            rename(1, text)
            box = wait_for(lambda: next((w for w in self.desk.windows() if w["class"] == "#32770"
                                         and w["title"] == "Wrenfold"), None), 10, 0.3, "no error box")
            self.assertIn(message, [c["text"] for c in self.desk.children(box["hwnd"])])
            ok = next(c for c in self.desk.children(box["hwnd"]) if c["class"] == "Button")
            self.desk.click(*middle(ok["rect"]))
            self.assertTrue(self.desk.wait_gone(box["hwnd"], 10), "the error box stayed")
            self.assertEqual(order(), ["regedit.exe", "notepad.exe"])

        rename(1, "Editor.exe")
        wait_for(lambda: order() == ["regedit.exe", "Editor.exe"], 5, 0.2, "the entry kept its name")
        self.desk.click(*middle(self.control(window, "Save")["rect"]))
        self.wait_hidden(window)
        text = self.ini().read_bytes()
        self.assertIn(b"AppName=Editor.exe\r\n", text)
        self.assertNotIn(b"AppName=notepad.exe", text)


if __name__ == "__main__":
    unittest.main()
