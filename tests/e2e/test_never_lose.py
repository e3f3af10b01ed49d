"""The program never loses a window: whatever happens to the window, to the program or to the
shell, a window put away is visible again or still has its way back (its tray icon or its menu
entry). With the real program under Wine, windows of another process, and real input."""

import re
import shutil
import time
import unittest

import harness
from harness import E2ETestCase, wait_for
from neverlose_support import (BUSY_AFTER_HITTEST, BUSY_NOW, GATHER_MS, HANG, HIDE_ALL, HIDE_ALL_COMMAND,
                               MINIMIZE_ALL, MINIMIZE_ALL_COMMAND, WM_CLOSE, TestWindows, choose,
                               copy_as, drive, exit_from_menu, journal_path, open_menu_by_click, per_window_icons,
                               settings_file, stable)
from program import MAIN_ICON_TIP, MENU_CLASS, Wrenfold, data_folder, plain, startup_shortcut

# How quickly the tray menu must open, and a click reach its window, while something else is stuck.
MENU_WITHIN_MS = 1000
CLICK_WITHIN_MS = 100


class NeverLoseCase(E2ETestCase):
    """A test with the program running in a desktop of its own, on the class's [Default] `settings`
    and `special` application sections."""
    settings = {}
    special = ()

    def setUp(self):
        super().setUp()
        shutil.rmtree(data_folder(), ignore_errors=True)
        startup_shortcut().unlink(missing_ok=True)
        self.addCleanup(shutil.rmtree, data_folder(), True)
        settings_file(self.settings, self.special)
        self.desk = self.desktop()
        self.program = Wrenfold(self, self.desk)
        self.program.start()

    def visible(self, hwnd):
        state = self.desk.window(hwnd)
        return bool(state and state["visible"])

    def still_hidden(self, windows, timeout=20):
        """The names of the windows ({name: window}) that are not visible within the timeout."""
        def hidden():
            shown = {w["hwnd"] for w in self.desk.windows()}
            return [name for name, w in windows.items() if w["hwnd"] not in shown]
        try:
            wait_for(lambda: not hidden(), timeout, 0.3)
        except harness.WaitTimeout:
            pass
        return hidden()

    def button(self, window, code):
        point = self.desk.hittest(window["hwnd"], code)
        self.assertIsNotNone(point, f"no hit-test {code} on {window['title']}")
        return point

    def put_away_by_click(self, window, code):
        """A real right click on a caption button; waits until the program has put the window away."""
        before = len(self.program.trace())
        self.desk.click(*self.button(window, code), button=3)
        self.program.wait_trace(f"^put away window={window['hwnd']}$", after=before)
        self.assertTrue(self.desk.wait_visible(window["hwnd"], False, 20), f"{window['title']} stayed visible")

    def trace_excerpt(self, after=0):
        return "\n".join(f"  {tick} {text}" for _, tick, text in self.program.trace()[after:]
                         if not text.startswith("watch hid again"))

    def held_state(self, windows):
        """What the desktop shows of the windows, and the tips of the notification area's icons:
        settles as a whole."""
        shown = {w["hwnd"] for w in self.desk.windows()}
        return tuple(w["hwnd"] in shown for w in windows), tuple(sorted(i["tip"] for i in self.desk.tray_icons()))

    def assert_kept_then_exit(self, windows, trace_from):
        """Once things settle, each window is visible, or hidden with its icon or menu entry; after
        Exit Wrenfold every one is visible."""
        shown, tips = stable(lambda: self.held_state(windows))
        items = exit_from_menu(self, self.program)
        captions = [plain(item) for item in items]
        lost = [w["title"] for w, visible in zip(windows, shown)
                if not visible and w["title"] not in tips and w["title"] not in captions]
        still_hidden = self.still_hidden({w["title"]: w for w in windows}, 10)
        self.assertFalse(lost or still_hidden,
                         f"hidden with no icon and no entry: {lost} (icons {list(tips)}, menu {items}); "
                         f"hidden after Exit: {still_hidden}\ntrace:\n{self.trace_excerpt(trace_from)}")

    def assert_within_spell(self, test_windows, ticks):
        """The program asked while the window was busy, or the test proved nothing."""
        spells = wait_for(test_windows.busy_spells, 30, 0.3, "the busy spell never ended")
        start, end = spells[0]
        for tick in ticks:
            self.assertTrue(start <= tick < end, f"put away at {tick}, outside the busy spell {start}..{end}")


class Busy(NeverLoseCase):
    """The window's thread sleeps three seconds right when it is put away: the program's request to
    hide it lands only afterwards. Here the watch lets back a window that shows itself..."""
    settings = {"ShowOnFocusSteal": 1}

    def test_right_click_on_minimize(self):
        test = TestWindows(self, self.desk, 40, 40, "--busy", 3000)
        window, = test.windows
        self.desk.move_to(*self.button(window, harness.HTMINBUTTON))
        # The window stops reading input for a moment first, so that the click's press and release
        # reach it together.
        self.desk.post(window["hwnd"], BUSY_AFTER_HITTEST, GATHER_MS)
        before = len(self.program.trace())
        self.desk.click_here(3)
        _, tick, _ = self.program.wait_trace(f"^put away window={window['hwnd']}$", after=before)
        self.assert_within_spell(test, [tick])
        self.assert_kept_then_exit([window], before)

    def test_hide_all_windows_to_tray(self):
        test = TestWindows(self, self.desk, 40, 40, "--count", 2, "--busy", 3000, expect=2)
        items = self.program.open_menu_by_message()
        before = len(self.program.trace())
        # The spell starts as the command is chosen: both follow each other within milliseconds.
        choose(self.program, items, HIDE_ALL, first=("post", test.windows[0]["hwnd"], BUSY_NOW, 0, 0))
        self.program.wait_trace(r"^command \d+ done$", after=before, timeout=30)
        ticks = [tick for _, tick, text in self.program.trace()[before:] if text.startswith("put away window=")]
        self.assertEqual(len(ticks), 2, "not both windows were put away")
        self.assert_within_spell(test, ticks)
        self.assert_kept_then_exit(test.windows, before)


class BusyHiddenAgain(Busy):
    """... or hides it again."""
    settings = {"ShowOnFocusSteal": 0}


class ShowsItselfAgain(NeverLoseCase):
    """A program that shows its window again 100 ms after every hide: the watch, twice a second,
    never sees it hidden, and still knows that our hide landed."""
    RESHOW_MS = 100

    def put_away(self):
        test = TestWindows(self, self.desk, 40, 40, "--reshow", self.RESHOW_MS)
        window, = test.windows
        before = len(self.program.trace())
        self.desk.click(*self.button(window, harness.HTMINBUTTON), button=3)
        self.program.wait_trace(f"^put away window={window['hwnd']}$", after=before)
        wait_for(lambda: test.log_lines(f"^hidden window={window['hwnd']} "), 10, 0.2, "the window was never hidden")
        return test, window, before

    def icon_tips(self):
        return [icon["tip"] for icon in self.desk.tray_icons()]


class ShowsItselfAgainLetBack(ShowsItselfAgain):
    """The watch lets the window back..."""
    settings = {"ShowOnFocusSteal": 1}

    def test_let_back_with_no_icon_left(self):
        test, window, before = self.put_away()
        self.program.wait_trace(f"^watch let back window={window['hwnd']}$", after=before, timeout=10)
        # The shell's own list of icons, not the screen: the window's icon is gone from it for good.
        wait_for(lambda: window["title"] not in self.icon_tips(), 10, 0.3, "the window's icon stayed")
        self.assertTrue(harness.holds(lambda: window["title"] not in self.icon_tips() and self.visible(window["hwnd"]),
                                      1.5), f"icons {self.icon_tips()}")
        self.assertIn(MAIN_ICON_TIP, self.icon_tips())


class ShowsItselfAgainHiddenAgain(ShowsItselfAgain):
    """... or hides it again, each time within the watch's half second."""
    settings = {"ShowOnFocusSteal": 0}

    def test_hidden_again_and_again(self):
        test, window, before = self.put_away()
        hwnd = window["hwnd"]

        def events():
            # The window's own tick count in milliseconds ("at="), not its other clock's figure.
            return [(line.split(" ")[0], int(re.search(r" at=(\d+)", line).group(1)))
                    for line in test.log_lines(rf"^(hidden|shown) window={hwnd} ")]
        rounds = 6
        wait_for(lambda: len([e for e in events() if e[0] == "hidden"]) > rounds, 30, 0.3,
                 f"the window was not hidden again {rounds} times: {events()}")
        # From each showing to the next hide: the watch's half second, and what its pass costs.
        seen = events()
        gaps = sorted(hide - shown for (kind, shown), (next_kind, hide) in zip(seen, seen[1:])
                      if kind == "shown" and next_kind == "hidden")
        print(f"\nshown again until hidden again, ms: {gaps}")
        self.assertGreaterEqual(len(gaps), rounds)
        self.assertLessEqual(gaps[len(gaps) // 2], 3 * 500, f"hidden again too late: {gaps}")
        self.assertFalse(self.program.trace_texts(f"^watch let back window={hwnd}$"))
        self.assertIn(window["title"], self.icon_tips())
        exit_from_menu(self, self.program)
        self.assertTrue(self.desk.wait_visible(hwnd, True, 10), "hidden after Exit")


class Killed(NeverLoseCase):
    def test_the_next_start_shows_every_window_held(self):
        tray, = TestWindows(self, self.desk, 20, 20).windows
        entry, = TestWindows(self, self.desk, 420, 20).windows
        pair = TestWindows(self, self.desk, 20, 300, "--owned", expect=2)
        owner, owned = pair.by_title("Wrenfold test owner"), pair.by_title("Wrenfold test window")
        self.assertEqual(self.desk.window(owned["hwnd"])["owner"], owner["hwnd"])
        self.put_away_by_click(tray, harness.HTMINBUTTON)
        self.put_away_by_click(entry, harness.HTCLOSE)
        self.put_away_by_click(owned, harness.HTMINBUTTON)
        self.assertFalse(self.visible(owner["hwnd"]), "the owner was not hidden with its window")
        windows = {"in the tray": tray, "behind an entry": entry, "owned": owned, "owner": owner}

        journal = journal_path()
        held_journal = journal.stat().st_size if journal.exists() else None
        self.program.process.kill()
        self.assertTrue(self.program.process.wait_exit(20), "the program survived SIGKILL")
        self.assertFalse(any(self.visible(w["hwnd"]) for w in windows.values()),
                         "a window came back with the kill alone")

        restart = len(self.program.trace())
        self.program.start()
        hidden = self.still_hidden(windows)
        self.assertEqual(hidden, [], f"still hidden after the next start (journal before the kill: "
                                     f"{held_journal} bytes)\ntrace:\n{self.trace_excerpt(restart)}")
        self.assertTrue([t for _, _, t in self.program.trace()[restart:] if t.startswith("journal ")],
                        "the trace shows no journal replay")
        wait_for(lambda: not journal.exists() or journal.stat().st_size == 0, 10, 0.3,
                 "the journal was not emptied after the replay")


class HungProgram(NeverLoseCase):
    """A right click on a hung window's Minimize leaves the program responsive: its menu opens at
    once and its watch goes on."""
    settings = {"ShowOnFocusSteal": 0}

    def holds(self, window):
        """Whether the program holds the window, by the last of its trace lines about it."""
        events = [t for _, _, t in self.program.trace()
                  if t in (f"put away window={window['hwnd']}", f"brought back window={window['hwnd']}",
                           f"watch let back window={window['hwnd']}")]
        return bool(events) and events[-1].startswith("put away")

    def watch_passes_on(self, window, after):
        return len([t for _, _, t in self.program.trace()[after:] if t == f"watch hid again window={window['hwnd']}"])

    def menu_and_watch_past(self, hung, reshowing, case):
        """Right-clicks the hung window's Minimize, then opens and closes the menu and sees the watch
        go on; returns the menu's figures."""
        point = self.button(hung, harness.HTMINBUTTON)
        before = len(self.program.trace())
        if case == "hung before the click":
            drive(self.desk, "post", hung["hwnd"], HANG, 0, 0, "click", *point, 3)
        else:
            self.desk.move_to(*point)
            self.desk.post(hung["hwnd"], BUSY_AFTER_HITTEST, GATHER_MS)
            self.desk.click_here(3)
            self.program.wait_trace(f"^put away window={hung['hwnd']}$", after=before)
        items, took, presented = open_menu_by_click(self.program)
        self.assertEqual(plain(items[-1]), "Exit Wrenfold")
        self.program.close_menu()
        self.assertLess(took, MENU_WITHIN_MS, f"{case}: the menu took {took:.0f} ms to open")
        # The menu's opening lets a held window that shows itself go: hold it again.
        if not self.holds(reshowing):
            self.put_away_by_click(reshowing, harness.HTMINBUTTON)
        closed = len(self.program.trace())
        wait_for(lambda: self.watch_passes_on(reshowing, closed) >= 2, 10, 0.3, f"{case}: the watch stopped")
        return f"{case}: shown after {took:.0f} ms (presented after {presented:.0f} ms)"

    def test_the_menu_opens_and_the_watch_goes_on(self):
        reshowing, = TestWindows(self, self.desk, 600, 40, "--reshow", 800).windows
        self.put_away_by_click(reshowing, harness.HTMINBUTTON)
        self.program.wait_trace(f"^watch hid again window={reshowing['hwnd']}$", timeout=10)
        figures = []
        # Hung before the click: the hook's hit test gets no answer. Under Wine a hung window's
        # thread would not even read xdotool's click, so the click goes in as on Windows.
        # Hung right after answering it: the program goes on to put the hung window away.
        for case in ("hung before the click", "hung after the hit test"):
            with self.subTest(case):
                test = TestWindows(self, self.desk, 40, 40, "--busy", 60000)
                try:
                    figures.append(self.menu_and_watch_past(test.windows[0], reshowing, case))
                finally:
                    test.process.kill()  # its window would lie over the next case's
        print(f"\nfrom the click on the tray icon to the menu: {'; '.join(figures)}")


class BlockedThread(NeverLoseCase):
    """While the program puts 200 windows away, clicks on another window reach it at once."""
    count = 200
    clicks = 8
    # The clicked window's application is one the program leaves alone.
    special = [{"AppName": "wfclicktarget.exe", "UseWrenfold": 0}]

    def clicks_while(self, caption, command):
        exe = copy_as(harness.bin_dir() / "wftestwindow.exe", self.tmp / "target", "wfclicktarget.exe")
        target = TestWindows(self, self.desk, 560, 400, exe=exe)
        window, = target.windows
        left, top, right, bottom = window["rect"]
        point = ((left + right) // 2, (top + bottom) // 2 + 20)  # well inside the client area
        TestWindows(self, self.desk, 40, 40, "--count", self.count, expect=self.count)
        # The pointer waits there: under Wine a click right after a jump of the pointer may be lost.
        self.desk.move_to(*point)

        items = self.program.open_menu_by_message()
        before = len(self.program.trace())
        # The clicks follow the command's start, the menu's end, within milliseconds (a click while
        # the menu is open goes to the menu). They go in through SendInput: each waits for the
        # low-level hooks as on Windows, and carries its time stamp to the window.
        clicking = ["wait-hidden", MENU_CLASS, 10000]
        clicking += [a for _ in range(self.clicks) for a in ("click", *point, 1, "sleep", 500)]
        choose(self.program, items, caption, then=clicking)
        _, done, _ = self.program.wait_trace(f"^command {command} done$", after=before, timeout=300)
        start = next(tick for _, tick, text in self.program.trace()[before:] if text == f"command {command}")
        try:
            presses = wait_for(lambda: (lambda p: p if len(p) == self.clicks else None)(target.latencies()), 30, 0.3)
        except harness.WaitTimeout:
            self.fail(f"{len(target.latencies())} of {self.clicks} clicks reached their window (time stamp, latency): "
                      f"{target.latencies()}; the command ran from {start} to {done}")
        during = [latency for stamp, latency in presses if start & 0xFFFFFFFF <= stamp <= done & 0xFFFFFFFF]
        held = len(self.program.trace_texts("^put away window="))
        print(f"\n{caption} over {held} windows: {done - start} ms; clicks meanwhile reached their window "
              f"after {during} ms; {len(presses) - len(during)} clicks came after the command")
        self.assertTrue(during, "no click fell into the command: nothing proved")
        self.assertLessEqual(max(during), CLICK_WITHIN_MS, f"clicks waited {during} ms")
        self.assertTrue(self.visible(window["hwnd"]), "the program put away a window of an application it leaves alone")

    def test_clicks_while_minimize_all_runs(self):
        self.clicks_while(MINIMIZE_ALL, MINIMIZE_ALL_COMMAND)

    def test_clicks_while_hide_all_runs(self):
        self.clicks_while(HIDE_ALL, HIDE_ALL_COMMAND)


class ShellRestart(NeverLoseCase):
    """Wine's shell cannot be restarted under a running desktop; its loss of every icon is played by
    taking the program's icons out of the notification area, then announcing a new one."""

    def tips(self):
        return sorted(icon["tip"] for icon in self.desk.tray_icons())

    def test_every_icon_comes_back_once(self):
        # Three windows with titles of their own, stacked: each click puts the one on top away.
        stack = TestWindows(self, self.desk, 40, 40, "--count", 3, expect=3)
        ids = {w["hwnd"] for w in stack.windows}
        for code in (harness.HTMINBUTTON, harness.HTMINBUTTON, harness.HTCLOSE):
            top = next(w for w in self.desk.windows() if w["hwnd"] in ids)
            self.put_away_by_click(top, code)
            ids.discard(top["hwnd"])
        hidden = top  # behind an entry
        icons = per_window_icons(self.program)
        self.assertEqual(len(icons), 2)
        expected = sorted([MAIN_ICON_TIP, *icons.values()])
        self.assertEqual(wait_for(lambda: (lambda t: t if t == expected else None)(self.tips()), 10, 0.3,
                                  "the icons are not in the notification area"), expected)

        # A new notification area while the icons are still there: none doubles.
        drive(self.desk, "broadcast", "TaskbarCreated")
        self.assertEqual(stable(self.tips), expected, "icons after a second announcement")

        owner = self.program.app_window()["hwnd"]
        deleted = drive(self.desk, *[a for icon in [1, *icons] for a in ("tray-delete", owner, icon)])
        self.assertTrue(all(answer["ok"] for answer in deleted), deleted)
        self.assertEqual(stable(self.tips), [], "icons left after the shell lost them")
        drive(self.desk, "broadcast", "TaskbarCreated")
        self.assertEqual(stable(self.tips), expected, f"icons in the new notification area\n"
                                                     f"trace:\n{self.trace_excerpt()}")

        # The icons still work: a click on a window's icon brings its window back, and the main icon
        # opens the menu, with the hidden window's entry.
        title, = [tip for tip in icons.values() if tip.endswith(" 3")]
        self.desk.click(*self.desk.tray_icon_point(title))
        window, = [w for w in stack.windows if w["title"] == title]
        self.assertTrue(self.desk.wait_visible(window["hwnd"], True, 10), "a click on its icon did not bring it back")
        items, _, _ = open_menu_by_click(self.program)
        self.assertIn(hidden["title"], [plain(item) for item in items])
        self.program.close_menu()


class SessionEnd(NeverLoseCase):
    """The end of the logon session as the system plays it: every top-level window of the program is
    asked, then told; the hooks go once, and no window stays hidden, even when the process is ended
    as soon as it has been told."""

    def test_every_window_comes_back(self):
        for terminate in (False, True):
            with self.subTest(terminated=terminate):
                if terminate:
                    self.program.start()
                tray, = TestWindows(self, self.desk, 20, 20).windows
                entry, = TestWindows(self, self.desk, 420, 20).windows
                self.put_away_by_click(tray, harness.HTMINBUTTON)
                self.put_away_by_click(entry, harness.HTCLOSE)
                pid = self.program.app_window()["pid"]
                actions = ["end-session", pid] + (["terminate", pid] if terminate else [])
                answers = drive(self.desk, *actions)
                queries = [a for a in answers if a["action"] == "end-session" and a["message"] == 0x11]
                self.assertTrue(queries and all(a["answer"] in (1, None) for a in queries), answers)
                self.assertTrue(self.program.process.wait_exit(20),
                                f"the program did not end: {answers}\ntrace:\n{self.trace_excerpt()}")
                hidden = self.still_hidden({"in the tray": tray, "behind an entry": entry}, 10)
                self.assertEqual(hidden, [], f"hidden after the session end: {answers}\n"
                                             f"trace:\n{self.trace_excerpt()}")
                released = [t for p, _, t in self.program.trace() if p == pid and t == "hooks released"]
                self.assertEqual(len(released), 1, f"hooks released {len(released)} times")
                for window in (tray, entry):
                    self.desk.post(window["hwnd"], WM_CLOSE)


class CloseRequest(NeverLoseCase):
    def test_wm_close_to_the_application_window_ends_the_program(self):
        tray, = TestWindows(self, self.desk, 20, 20).windows
        entry, = TestWindows(self, self.desk, 420, 20).windows
        self.put_away_by_click(tray, harness.HTMINBUTTON)
        self.put_away_by_click(entry, harness.HTCLOSE)
        self.desk.post(self.program.app_window()["hwnd"], WM_CLOSE)
        ended = self.program.process.wait_exit(20)
        hidden = self.still_hidden({"in the tray": tray, "behind an entry": entry}, 10)
        self.assertTrue(ended and not hidden, f"the program ended: {ended}; windows hidden: {hidden}\n"
                                              f"trace:\n{self.trace_excerpt()}")

        self.program.start()
        self.put_away_by_click(tray, harness.HTMINBUTTON)
        exit_from_menu(self, self.program)
        self.assertTrue(self.desk.wait_visible(tray["hwnd"], True, 10), "the new start did not work")


if __name__ == "__main__":
    unittest.main()
