"""A window brought back comes back as it went and where it can be seen: with the real program under
Wine, windows of another process (wftestwindow.exe), real clicks and the command line."""

import unittest

import harness
from harness import wait_for
from neverlose_support import TestWindows
from test_command_line import CommandLineCase

WM_SYSCOMMAND = 0x0112
SC_MINIMIZE = 0xF020
SC_MAXIMIZE = 0xF030


def intersects(a, b):
    return max(a[0], b[0]) < min(a[2], b[2]) and max(a[1], b[1]) < min(a[3], b[3])


def inside(rect, area):
    return area[0] <= rect[0] and area[1] <= rect[1] and rect[2] <= area[2] and rect[3] <= area[3]


def size(rect):
    return rect[2] - rect[0], rect[3] - rect[1]


class PlacementCase(CommandLineCase):
    """The program running; test windows put away and brought back by real clicks or its command line."""

    def setUp(self):
        super().setUp()
        self.program.start()

    def state(self, window):
        return self.desk.window(window["hwnd"])

    def settled(self, window, **wanted):
        """The window's state once every key of `wanted` is as asked."""
        def now():
            state = self.state(window)
            return state if state and all(state[key] == value for key, value in wanted.items()) else None
        return wait_for(now, 20, 0.2, f"{window['title']} never became {wanted}: {self.state(window)}")

    def syscommand(self, window, command, **wanted):
        """A window-menu command to the window, as its caption buttons send; its state once `wanted`."""
        self.desk.post(window["hwnd"], WM_SYSCOMMAND, command)
        return self.settled(window, **wanted)

    def put_away_by_click(self, window):
        """A real right click on its Minimize button: to the tray, with an icon of its own."""
        point = self.desk.hittest(window["hwnd"], harness.HTMINBUTTON)
        self.assertIsNotNone(point, f"no Minimize button on {window['title']}")
        self.desk.click(*point, button=3)
        self.settled(window, visible=False)

    def put_away_by_command(self, window):
        code, out, _ = self.wrenfold("/tray", f"0x{window['hwnd']:X}")
        self.assertEqual((code, out), (0, "Put away 1 window."))
        self.settled(window, visible=False)

    def bring_back_by_click(self, window):
        """A real click on the window's icon in the notification area; its state once it shows."""
        point = wait_for(lambda: self.desk.tray_icon_point(window["title"]), 10, 0.3, f"no icon for {window['title']}")
        self.desk.click(*point)
        return self.settled(window, visible=True)


class Maximized(PlacementCase):
    def test_a_maximized_window_comes_back_maximized_as_it_was(self):
        windows = TestWindows(self, self.desk, 120, 100)
        window, = windows.windows
        before = self.syscommand(window, SC_MAXIMIZE, maximized=True)
        restore_place = windows.placement(window["hwnd"])["normal"]
        self.put_away_by_click(before)
        after = self.bring_back_by_click(window)
        self.assertTrue(after["maximized"], after)
        self.assertEqual(after["rect"], before["rect"])
        self.assertEqual(windows.placement(window["hwnd"])["normal"], restore_place, "its restore place changed")

    def test_the_maximized_owner_of_a_dialog_put_away_comes_back_maximized(self):
        windows = TestWindows(self, self.desk, 60, 60, "--owned", expect=2)
        owner = windows.by_title("Wrenfold test owner")
        dialog = windows.by_title("Wrenfold test window")
        before = self.syscommand(owner, SC_MAXIMIZE, maximized=True)
        restore_place = windows.placement(owner["hwnd"])["normal"]
        # By its handle: this Wine lays the maximized owner over its dialog, out of a click's reach.
        self.put_away_by_command(dialog)
        self.settled(owner, visible=False)
        self.bring_back_by_click(dialog)
        after = self.settled(owner, visible=True)
        self.assertTrue(after["maximized"], f"the owner came back at {after['rect']}, not maximized")
        self.assertEqual(after["rect"], before["rect"])
        self.assertEqual(windows.placement(owner["hwnd"])["normal"], restore_place, "the owner's restore place changed")


class Minimized(PlacementCase):
    def test_a_minimized_window_put_away_by_the_command_line_comes_back_restored(self):
        for maximized_before in (False, True):
            with self.subTest(maximized_before=maximized_before):
                windows = TestWindows(self, self.desk, 100, 80, "--title", f"Minimized{int(maximized_before)}")
                window, = windows.windows
                before = self.state(window)
                if maximized_before:
                    before = self.syscommand(window, SC_MAXIMIZE, maximized=True)
                restore_place = windows.placement(window["hwnd"])["normal"]
                self.syscommand(window, SC_MINIMIZE, iconic=True)
                self.put_away_by_command(window)
                code, out, _ = self.wrenfold("/restore", f"0x{window['hwnd']:X}")
                self.assertEqual((code, out), (0, "Brought back 1 window."))
                # Restored as the system restores it: maximized when it was maximized before.
                after = self.settled(window, visible=True, iconic=False)
                self.assertEqual(after["maximized"], maximized_before, after)
                self.assertEqual(after["rect"], before["rect"])
                self.assertEqual(windows.placement(window["hwnd"])["normal"], restore_place)


class MovedOffWhileHeld(PlacementCase):
    def test_a_window_moved_off_every_monitor_while_held_comes_back_on_one(self):
        window, = TestWindows(self, self.desk, 200, 150).windows
        before = self.state(window)
        monitors = self.desk.monitors()
        self.assertTrue(monitors, "the system told of no monitor")
        self.put_away_by_click(before)
        # Its program moves it, hidden, beyond the right of every monitor.
        beyond = max(m["rect"][2] for m in monitors) + 500
        self.desk.move(window["hwnd"], beyond, before["rect"][1])
        moved = self.settled(window, visible=False)
        self.assertFalse(any(intersects(moved["rect"], m["rect"]) for m in monitors), moved)

        after = self.bring_back_by_click(window)
        self.assertFalse(after["maximized"] or after["iconic"], after)
        self.assertEqual(size(after["rect"]), size(before["rect"]), "its size was not kept")
        self.assertTrue(any(inside(after["rect"], m["work"]) for m in monitors),
                        f"{after['rect']} is not inside a work area of {monitors}")


if __name__ == "__main__":
    unittest.main()
