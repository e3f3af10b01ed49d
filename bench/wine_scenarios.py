#!/usr/bin/env python3
"""Timed scenarios of the real program under Wine, side by side with the floor, for the performance
report.

Runs inside the end-to-end harness (a Wine desktop on the X display in DISPLAY, the prefix in
WINEPREFIX, the binaries in WF_BIN or build/win64/bin) and writes what it measured as JSON:

    bench/wine_scenarios.py OUT.json [--rounds N] [--idle SECONDS] [--count N] [--only SCENARIO]

The floor (wffloor.exe) is the least a tray tool that starts as Wrenfold starts can cost: the same
manifest and icon, COM, one hidden window, a main tray icon, and a low-level mouse hook that puts a
window away on a right click on its Minimize button and brings it back on a click on its icon. Every
scenario runs it and Wrenfold in the same run, alternating: round by round where a round is short
(start-up, clicks: floor, Wrenfold, floor, Wrenfold ...), program by program twice where it is long
(idle: floor, Wrenfold, floor, Wrenfold, each with its own desktop). With WF_BEFORE_BIN naming another
bin folder (an earlier build's), that Wrenfold runs too, third in each turn.

Every figure is a median. End-to-end times run from the start of xdotool's click, the pointer already
in place, until the window itself logs that it hid or showed (the test windows log it from their
window procedure by Wine's tick count, which runs on the harness's clock). Program times are
Wrenfold's own, from its trace (WRENFOLD_TIMING=1: microseconds by the high-resolution clock). Clicks
as another program sees them (IconClickPolled, FirstSettingsOpening) run from wfvisible.exe's SendInput
until its poll of IsWindowVisible, every millisecond, sees the window, and start-up phases from each
program's own marks (microseconds since the system made the process), both on the high-resolution
clock, which under Wine is the harness's clock too. CPU is the scheduler's own accounting
(/proc/PID/task/*/schedstat, nanoseconds); memory is /proc/PID/smaps_rollup (private: Private_Clean +
Private_Dirty; resident: Rss)."""

import argparse
import itertools
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile
from pathlib import Path

BENCH = Path(__file__).resolve().parent
sys.path.insert(0, str(BENCH.parent / "tests" / "e2e"))
sys.path.insert(0, str(BENCH))

import harness  # noqa: E402
import process_figures  # noqa: E402
from harness import E2ETestCase, wait_for, windows_path  # noqa: E402
from neverlose_support import drive, now_ms  # noqa: E402
from program import Wrenfold, data_folder, startup_shortcut, write_settings  # noqa: E402
from test_bulk import HIDE_ALL, MINIMIZE_ALL, RESTORE_ALL, TEST_WINDOW, BulkCase  # noqa: E402

RESULTS = {"samples": {}, "figures": {}, "click_series": {}, "memory_breakdown": {}, "download": {}}
OPTIONS = argparse.Namespace(rounds=10, idle=60, count=200)
TIMING = {"WRENFOLD_TIMING": "1"}
FLOOR = "floor"
WRENFOLD = "wrenfold"
BEFORE = "before"
FLOOR_CLASS = "WfFloorWindow"
# The main icon's tip: the floor's, and the start of Wrenfold's (its version follows, an earlier build's too).
MAIN_TIPS = {FLOOR: "wffloor", WRENFOLD: "Wrenfold v.", BEFORE: "Wrenfold v."}
SPLASH_CLASS = "TfSplash"  # Wrenfold's, for about a second after its start
# What a double click on the main icon opens: Wrenfold's settings window, the floor's plain window.
OPENED_CLASS = {FLOOR: "WfFloorOpened", WRENFOLD: "TfrmOptions", BEFORE: "TfrmOptions"}
# Start-up marks ("phase NAME us=N at=M", microseconds since the process was made), in order, and
# what each span ends with: the floor has no settings and no hooks library.
PHASES = ("winmain", "com-ready", "windows-made", "settings-read", "main-icon", "hooks-bound", "started")
FLOOR_PHASES = {"window-made": "windows-made", "started": "hooks-bound"}
WM_CLOSE = 0x0010
HELD_FEW = 5  # the windows held for the "few held" idle figure
# Rounds run first and not counted: the first start of a program, or its first click in a desktop,
# pays for what later ones find ready (files in the page cache, code paths, the shell's first icon).
WARM_UP = 1


def before_bin():
    """The bin folder of the earlier build to measure as well, or None."""
    folder = os.environ.get("WF_BEFORE_BIN")
    return Path(folder) if folder else None


def program_keys():
    return [FLOOR, WRENFOLD] + ([BEFORE] if before_bin() else [])


def rounds():
    """The rounds of a short scenario: negative ones are the warm-up."""
    return range(-WARM_UP, OPTIONS.rounds)


def record(key, figure, value):
    """A figure of one program: its samples are kept, and their median is the figure."""
    values = value if isinstance(value, list) else [value]
    samples = RESULTS["samples"].setdefault(key, {}).setdefault(figure, [])
    samples.extend(values)
    RESULTS["figures"].setdefault(key, {})[figure] = statistics.median(samples)
    print(f"  {key} {figure}: {RESULTS['figures'][key][figure]} (of {len(samples)})", file=sys.stderr, flush=True)


# --- the programs -----------------------------------------------------------------------------

class Floor(Wrenfold):
    """wffloor.exe run as the harness runs the program: a copy in a folder of the test's, its trace
    in the program's format."""

    timing = False  # it never writes timing lines

    def __init__(self, test, desktop, folder):
        self.test = test
        self.desktop = desktop
        self.folder = Path(folder)
        self.folder.mkdir(parents=True, exist_ok=True)
        self.exe = self.folder / "wffloor.exe"
        shutil.copy2(harness.bin_dir() / "wffloor.exe", self.exe)
        self.trace_file = self.folder / "trace.txt"
        self.process = None

    def exit_by_message(self):
        window = self.desktop.find(FLOOR_CLASS, timeout=10)
        self.test.assertIsNotNone(window, "the floor's window is not there")
        self.desktop.post(window["hwnd"], WM_CLOSE)
        self.test.assertTrue(self.process.wait_exit(20), "the floor did not end")


class Program(Wrenfold):
    """Wrenfold from a bin folder (this build's, or the earlier one's), in a folder of the test's."""

    timing = False  # whether it writes timing lines: set as it is started

    def __init__(self, test, desktop, folder, bin_folder=None):
        self.test = test
        self.desktop = desktop
        self.folder = Path(folder)
        self.folder.mkdir(parents=True, exist_ok=True)
        source = Path(bin_folder) if bin_folder else harness.bin_dir()
        for name in ("wrenfold.exe", "wfnhooks.dll"):
            shutil.copy2(source / name, self.folder / name)
        self.exe = self.folder / "wrenfold.exe"
        self.trace_file = self.folder / "trace.txt"
        self.process = None


def make_program(key, test, desktop, folder):
    if key == FLOOR:
        return Floor(test, desktop, folder)
    return Program(test, desktop, folder, before_bin() if key == BEFORE else None)


def windows_pid(program):
    """The program's Windows process id: the first field of its trace lines."""
    return program.trace()[0][0]


def wineserver_pids():
    """The wineserver of this run's prefix (others on the machine serve other prefixes). A wineserver
    works in a folder named after its prefix's device and inode."""
    prefix = os.stat(harness.wine_prefix())
    folder = f"server-{prefix.st_dev:x}-{prefix.st_ino:x}"
    pids = []
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                if (entry / "comm").read_text().strip().startswith("wineserver") and \
                        os.readlink(entry / "cwd").endswith("/" + folder):
                    pids.append(int(entry.name))
            except OSError:
                pass
    return pids


def window_event(log, event, hwnd, since, timeout=30, field="at"):
    """When the test window logged `event` ("hidden", "shown") at `since` or later, by its clock: its
    tick count ("at", ms), or with field="us" its high-resolution clock (µs)."""
    def seen():
        if not log.exists():
            return None
        for line in log.read_text().splitlines():
            if not line.startswith(event + " "):
                continue
            words = dict(w.split("=", 1) for w in line.split(" ")[1:] if "=" in w)
            if int(words["window"]) == hwnd and int(words[field]) >= since:
                return int(words[field])
        return None
    return wait_for(seen, timeout, 0.01, f"window {hwnd} never logged {event!r}")


def phases(key, program):
    """The start-up marks of the program's trace: {name: (µs since the process was made, µs on the
    steady clock)}, the floor's under Wrenfold's names."""
    names = FLOOR_PHASES if key == FLOOR else {}
    found = {}
    for text in program.trace_texts(r"^phase "):
        words = text.split(" ")
        fields = dict(word.split("=", 1) for word in words[2:] if "=" in word)
        found[names.get(words[1], words[1])] = (int(fields["us"]), int(fields["at"]))
    return found


def main_icon_point(desk, key):
    """The middle of the program's main icon, or None while there is none."""
    icon = next((i for i in desk.tray_icons() if i["tip"].startswith(MAIN_TIPS[key])), None)
    if icon is None:
        return None
    left, top, right, bottom = icon["rect"]
    return (left + right) // 2, (top + bottom) // 2


class Watcher:
    """wfvisible.exe in a desktop: a click through SendInput where the pointer is, and then the
    window's visibility polled every millisecond, as another program sees it."""

    def __init__(self, desk):
        command = [str(harness.WINE_RUN), str(harness.bin_dir() / "wfvisible.exe"), "--desktop", desk.name]
        self.process = subprocess.Popen(command, env=harness.wine_env(), stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        ready = self.process.stdout.readline()
        if '"ready":true' not in ready:
            self.close()
            raise AssertionError(f"wfvisible did not start: {ready!r}")

    def ask(self, *words):
        self.process.stdin.write(" ".join(map(str, words)) + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline()
        if not answer:
            raise AssertionError(f"wfvisible ended without answering {words}")
        return json.loads(answer)

    def close(self):
        if self.process.stdin.closed:
            return
        if self.process.poll() is None:
            try:
                self.process.stdin.write("quit\n")
                self.process.stdin.flush()
                self.process.wait(30)
            except (OSError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait(30)
        for stream in (self.process.stdin, self.process.stdout):
            stream.close()


def timings(program, what, after=0):
    """The microseconds of Wrenfold's "timing WHAT" lines from trace position `after` on, with their
    other fields: [(us, {field: value})]."""
    found = []
    for _, _, text in program.trace()[after:]:
        words = text.split(" ")
        if len(words) >= 3 and words[0] == "timing" and words[1] == what:
            fields = dict(word.split("=", 1) for word in words[2:] if "=" in word)
            found.append((int(fields.pop("us")), fields))
    return found


class CompareCase(E2ETestCase):
    """A scenario over the programs compared. Wrenfold keeps its settings (no animation) and its
    journal in the profile's data folder, written afresh for each scenario."""

    def setUp(self):
        super().setUp()
        shutil.rmtree(data_folder(), ignore_errors=True)
        startup_shortcut().unlink(missing_ok=True)
        self.addCleanup(shutil.rmtree, data_folder(), True)
        write_settings()

    def start(self, key, desk, folder, env=None):
        program = make_program(key, self, desk, folder)
        program.timing = bool(env and env.get("WRENFOLD_TIMING") == "1")
        program.start(env=env)
        return program


def open_desktop(case, attempts=3):
    """A new desktop of the test's, open. Wine's explorer was seen to give up on a new desktop now and
    then, without a word: a long run should not end on that, so another one is tried."""
    for attempt in range(attempts):
        desk = case.desktop()
        try:
            return desk.open()
        except harness.WaitTimeout:
            desk.stop()
            if attempt == attempts - 1:
                raise
            print(f"desktop {desk.name} did not open; another", file=sys.stderr)
    raise AssertionError("unreachable")


class Side:
    """One program in a desktop of its own, with test windows stacked at one place: its clicks."""

    serials = itertools.count(1)

    def __init__(self, case, key, timing=False):
        self.case = case
        self.key = key
        self.desk = open_desktop(case)
        folder = case.tmp / f"{key}-{next(Side.serials)}"  # a trace of its own: the harness reads it all
        self.log = folder / "windows.log"
        self.program = case.start(key, self.desk, folder, env=TIMING if timing and key != FLOOR else None)
        self.parts = []

    def start_windows(self, count):
        """count more test windows (one process), stacked at 40,40; waits until they show."""
        shown = lambda: [w for w in self.desk.windows() if w["class"] == TEST_WINDOW]  # noqa: E731
        already = len(shown())
        self.desk.start(harness.bin_dir() / "wftestwindow.exe", "40", "40", "--count", count,
                        "--log", windows_path(self.log))
        windows = wait_for(lambda: (lambda found: found if len(found) == already + count else None)(shown()),
                           120, 0.3, "the test windows did not show")
        self.point = self.desk.hittest(windows[0]["hwnd"], harness.HTMINBUTTON)
        return windows

    def right_click(self, move=True):
        """Right-clicks on the top window's Minimize; returns (ms until the window hid, the program's
        microseconds from the hooks report to the end of its handling or None, the window)."""
        trace = self.program
        before = len(trace.trace())
        if move:
            self.desk.move_to(*self.point)
        start = now_ms()
        self.desk.click_here(button=3)
        _, _, text = trace.wait_trace(r"^put away window=", after=before, timeout=30, interval=0.01)
        hwnd = int(text.split("=")[1])
        hidden = window_event(self.log, "hidden", hwnd, int(start))
        program_us = None
        if trace.timing:
            trace.wait_trace(r"^timing hook ", after=before, interval=0.01)
            program_us = timings(trace, "hook", before)[-1][0]
            hide_us, parts = timings(trace, "hide-request", before)[-1]
            shell = timings(trace, "tray-icon", before)
            extra = {"shell_us": shell[-1][0], "icon_us": int(shell[-1][1]["icon"])} if shell else {}
            self.parts.append({"hide_request_us": hide_us, **{k: int(v) for k, v in parts.items()}, **extra})
        return hidden - start, program_us, hwnd

    def icon_click(self, hwnd):
        """Clicks the icon of a held window; returns the ms until the window showed."""
        title = self.desk.window(hwnd)["title"]
        point = wait_for(lambda: self.desk.tray_icon_point(title), 10, 0.1, f"no icon for {title!r}")
        before = len(self.program.trace())
        self.desk.move_to(*point)
        start = now_ms()
        self.desk.click_here()
        self.program.wait_trace(f"^brought back window={hwnd}$", after=before, timeout=30, interval=0.01)
        return window_event(self.log, "shown", hwnd, int(start)) - start

    def polled_icon_click(self, hwnd):
        """Clicks the icon of a held window through wfvisible, which polls the window's visibility;
        returns its answer ("us": from the click to the first poll that saw the window, "gap_us":
        since the poll before), with "told_us": from the click until the window's own thread was told
        to show (WM_SHOWWINDOW, by its high-resolution clock)."""
        if not hasattr(self, "watcher"):
            self.watcher = Watcher(self.desk)
            self.case.addCleanup(self.watcher.close)
        title = self.desk.window(hwnd)["title"]
        point = wait_for(lambda: self.desk.tray_icon_point(title), 10, 0.1, f"no icon for {title!r}")
        before = len(self.program.trace())
        self.desk.move_to(*point)
        answer = self.watcher.ask("click", hwnd, 10000)
        self.case.assertTrue(answer.get("ok"), f"{self.key}: {answer}")
        self.program.wait_trace(f"^brought back window={hwnd}$", after=before, timeout=30, interval=0.01)
        told = window_event(self.log, "shown", hwnd, answer["click_qpc_us"], field="us")
        return {**answer, "told_us": told - answer["click_qpc_us"]}

    def hold(self, count, series=None):
        """Puts away `count` windows one after another with the pointer kept in place; each click's
        figures go to `series` when given."""
        self.desk.move_to(*self.point)
        held_before = len(self.held())
        for n in range(count):
            ms, us, _ = self.right_click(move=False)
            if series is not None:
                point = {"held_before": held_before + n, "e2e_ms": ms}
                if us is not None:
                    point.update(program_us=us, hide_request_us=self.parts[-1]["hide_request_us"])
                series.append(point)

    def held(self):
        """The windows the program holds now, by its trace."""
        held = []
        for text in self.program.trace_texts(r"^(put away|brought back) window="):
            hwnd = int(text.split("=")[1])
            if text.startswith("put away"):
                held.append(hwnd)
            elif hwnd in held:
                held.remove(hwnd)
        return held

    def icons_inside(self):
        """Held windows whose icon the notification area shows inside the desktop now."""
        width, height = harness.DESKTOP_SIZE
        tips = {i["tip"] for i in self.desk.tray_icons()
                if 0 <= i["rect"][0] and i["rect"][2] <= width and i["rect"][3] <= height}
        titles = {w["hwnd"]: w["title"] for w in self.desk.windows(hidden=True)}
        return [h for h in self.held() if titles.get(h) in tips]

    def end(self):
        """Ends the program and its desktop. Killed, not asked: with many windows held an orderly end
        gives each back and waits on the shell for each icon. What Wrenfold noted of them goes too,
        so that its next start has nothing to bring back."""
        if hasattr(self, "watcher"):
            self.watcher.close()
        self.desk.stop()
        shutil.rmtree(data_folder(), ignore_errors=True)
        write_settings()


# --- the scenarios ----------------------------------------------------------------------------

class StartUp(CompareCase):
    """Launch until the main icon is in, program after program, round by round."""

    def test_start_up(self):
        desk = open_desktop(self)
        for round_ in rounds():
            for key in program_keys():
                program = make_program(key, self, desk, self.tmp / f"{key}{round_ + WARM_UP}")
                desk.open()  # a desktop that closed with the last program is opened outside the time
                start = now_ms()
                program.start()
                _, icon, _ = program.wait_trace(r"^tray add id=1 ok", timeout=30)
                _, began, _ = program.wait_trace(r"^process start$")
                _, started, _ = program.wait_trace(r"^started$")
                if round_ >= 0:
                    record(key, "startup_to_icon_ms", icon - start)
                    record(key, "startup_to_started_ms", started - start)
                    record(key, "startup_inside_ms", icon - began)
                    self.record_phases(key, program, start)
                program.exit_by_message()

    def record_phases(self, key, program, launched_ms):
        """Where the start went, by the program's own marks (µs since the system made the process):
        from the launch until the process was made (under Wine the steady clock is the one
        `launched_ms` was read on), and each span up to a mark from the mark before it that the
        program has ("phase_to_NAME_ms"). An earlier build without marks has no such figures."""
        if not program.trace_texts(r"^phase winmain "):
            return
        program.wait_trace(r"^phase started ")  # its last mark, just after "started"
        marks = phases(key, program)
        us, at = marks["winmain"]
        record(key, "phase_launch_to_made_ms", (at - us) / 1000 - launched_ms)
        record(key, "phase_to_winmain_ms", us / 1000)
        previous = "winmain"
        for name in PHASES[1:]:
            if name in marks:
                record(key, f"phase_to_{name}_ms", (marks[name][0] - marks[previous][0]) / 1000)
                previous = name
        record(key, "phase_made_to_started_ms", marks[previous][0] / 1000)


class Clicks(CompareCase):
    """Right clicks on Minimize and clicks on icons, with one window held and with many, the floor
    and a Wrenfold in desktops of their own at the same time, click by click in turn.

    Two Wrenfolds cannot run at once (a second start only wakes the first), so with an earlier build
    the floor is paired with each in turn."""

    def test_clicks(self):
        for key in program_keys()[1:]:
            self.pair(FLOOR, key)

    def pair(self, *keys):
        count = OPTIONS.count
        sides = [Side(self, key, timing=True) for key in keys]
        for side in sides:
            side.start_windows(count)

        # One window held: it goes away and comes back again.
        for round_ in rounds():
            for side in sides:
                ms, us, hwnd = side.right_click()
                self.assertTrue(side.desk.wait_visible(hwnd, False, 10))
                back = side.icon_click(hwnd)
                if round_ < 0:
                    continue
                record(side.key, "right_click_1_held_ms", ms)
                if us is not None:
                    record(side.key, "right_click_1_held_program_us", us)
                    record(side.key, "right_click_1_held_hide_request_us", side.parts[-1]["hide_request_us"])
                record(side.key, "icon_click_1_held_ms", back)

        # Held one after another, up to `count`.
        for side in sides:
            series = []
            side.hold(count, series)
            RESULTS["click_series"][side.key] = series
            self.assertEqual(len(side.held()), count, f"{side.key} does not hold every window it was given")
            if side.program.timing:
                RESULTS.setdefault("hide_request_parts", {})[side.key] = side.parts
            wait_for(lambda: not [w for w in side.desk.windows() if w["class"] == TEST_WINDOW], 60, 0.5,
                     "test windows stayed visible")

        # Many held: a window whose icon the task bar shows comes back by its icon, and is put away again.
        candidates = {side.key: side.icons_inside() for side in sides}
        for side in sides:
            self.assertTrue(candidates[side.key], f"no icon of a window {side.key} holds is inside the desktop")
        for round_ in rounds():
            for side in sides:
                hwnd = candidates[side.key][(round_ + WARM_UP) % len(candidates[side.key])]
                back = side.icon_click(hwnd)
                ms, us, again = side.right_click()
                self.assertEqual(again, hwnd)
                if round_ < 0:
                    continue
                record(side.key, "icon_click_many_held_ms", back)
                record(side.key, "right_click_many_held_ms", ms)
                if us is not None:
                    record(side.key, "right_click_many_held_program_us", us)
                    record(side.key, "right_click_many_held_hide_request_us", side.parts[-1]["hide_request_us"])

        # Wrenfold's watch, once a half second, over all of them.
        for side in sides:
            if side.program.timing:
                before = len(side.program.trace())
                wait_for(lambda: len(timings(side.program, "watch", before)) >= 20, 30, 0.5, "the watch does not run")
                record(side.key, "watch_pass_us_many_held", [us for us, _ in timings(side.program, "watch", before)])
        for side in sides:
            side.end()


class IconClickPolled(CompareCase):
    """A click on a held window's icon until the window shows, as another program sees it: wfvisible.exe
    clicks through SendInput where the pointer waits over the icon and polls IsWindowVisible every
    millisecond. One window held; the floor and a Wrenfold in desktops of their own, click by click in
    turn, twice the usual rounds for the spread."""

    def test_icon_click_polled(self):
        for key in program_keys()[1:]:
            self.pair(FLOOR, key)

    def pair(self, *keys):
        sides = [Side(self, key) for key in keys]
        for side in sides:
            side.start_windows(1)
        for round_ in range(-WARM_UP, 2 * OPTIONS.rounds):
            for side in sides:
                _, _, hwnd = side.right_click()
                self.assertTrue(side.desk.wait_visible(hwnd, False, 10))
                answer = side.polled_icon_click(hwnd)
                if round_ < 0:
                    continue
                record(side.key, "icon_click_polled_ms", answer["us"] / 1000)
                record(side.key, "icon_click_polled_gap_ms", answer["gap_us"] / 1000)
                record(side.key, "icon_click_polled_told_ms", answer["told_us"] / 1000)
                # How far the tick count (the trace's and the test windows' "at=") lags the
                # high-resolution clock, read by the same process at once.
                clock = side.watcher.ask("clock")
                RESULTS.setdefault("tick_lag_ms", []).append(clock["qpc_us"] / 1000 - clock["tick"])
        for side in sides:
            side.end()


class FirstSettingsOpening(CompareCase):
    """A double click on the main icon until the window it opens shows, the first time in the
    program's life: Wrenfold's settings window, the floor's plain window. wfvisible.exe double-clicks
    through SendInput where the pointer waits over the icon and polls every millisecond. A fresh start
    of each program in each round, once its splash has gone."""

    def test_first_opening(self):
        desks = {key: open_desktop(self) for key in program_keys()}
        for round_ in rounds():
            for key in program_keys():
                desk = desks[key]
                desk.open()
                program = make_program(key, self, desk, self.tmp / f"{key}-opening{round_ + WARM_UP}")
                program.start()
                wait_for(lambda: not [w for w in desk.windows() if w["class"] == SPLASH_CLASS], 30, 0.2,
                         f"{key}'s splash window stayed")
                desk.move_to(*wait_for(lambda: main_icon_point(desk, key), 10, 0.1, f"no main icon for {key}"))
                watcher = Watcher(desk)
                try:
                    answer = watcher.ask("double-click", OPENED_CLASS[key], windows_pid(program), 20000)
                finally:
                    watcher.close()
                self.assertTrue(answer.get("ok"), f"{key}: {answer}")
                if round_ >= 0:
                    record(key, "first_opening_ms", answer["us"] / 1000)
                desk.stop()
                shutil.rmtree(data_folder(), ignore_errors=True)
                write_settings()


class Idle(CompareCase):
    """What a program costs while nothing happens: CPU over the idle time with none, a few and many
    windows held, memory and threads with none and with many. Program by program, twice, each in a
    desktop of its own and alone in it, so that the wineserver's figure is that program's too."""

    def test_idle(self):
        for pass_ in range(2):
            for key in program_keys():
                self.session(key, last=pass_ == 1)

    def session(self, key, last):
        side = Side(self, key)  # no timing lines: writing them would be the idle cost measured
        self.idle(side, "0_held")
        self.memory(side, "0_held", last)
        side.start_windows(HELD_FEW)
        side.hold(HELD_FEW)
        self.assertEqual(len(side.held()), HELD_FEW)
        self.idle(side, "few_held")
        side.start_windows(OPTIONS.count - HELD_FEW)
        side.hold(OPTIONS.count - HELD_FEW)
        self.assertEqual(len(side.held()), OPTIONS.count)
        self.idle(side, "many_held")
        self.memory(side, "many_held", last)
        side.end()

    def idle(self, side, label):
        pids = side.program.process.unix_pids()
        servers = wineserver_pids()
        time.sleep(5)  # what the last start or click set going settles first
        threads = process_figures.thread_schedstat(pids)
        cpu, slices = process_figures.schedstat(pids)
        server, _ = process_figures.schedstat(servers)
        start = time.monotonic_ns()
        time.sleep(OPTIONS.idle)
        elapsed = time.monotonic_ns() - start
        cpu_after, slices_after = process_figures.schedstat(pids)
        server_after, _ = process_figures.schedstat(servers)
        threads_after = process_figures.thread_schedstat(pids)
        # Thread by thread, in the order they were made (the first is the main thread).
        RESULTS.setdefault("idle_threads", {}).setdefault(side.key, {})[label] = [
            {"cpu_percent": 100 * (threads_after[tid][0] - threads[tid][0]) / elapsed,
             "wakeups_per_s": (threads_after[tid][1] - threads[tid][1]) / (elapsed / 1e9)}
            for tid in sorted(threads_after) if tid in threads]
        record(side.key, f"idle_cpu_percent_{label}", 100 * (cpu_after - cpu) / elapsed)
        record(side.key, f"idle_wakeups_per_s_{label}", (slices_after - slices) / (elapsed / 1e9))
        record(side.key, f"idle_wineserver_cpu_percent_{label}", 100 * (server_after - server) / elapsed)

    def memory(self, side, label, breakdown):
        pids = side.program.process.unix_pids()
        figures = process_figures.rollup(pids)
        record(side.key, f"private_kib_{label}", figures["private_kib"])
        record(side.key, f"private_dirty_kib_{label}", figures["private_dirty_kib"])
        record(side.key, f"rss_kib_{label}", figures["rss_kib"])
        record(side.key, f"threads_{label}", process_figures.thread_count(pids))
        if breakdown and len(pids) == 1:
            done = harness.run_wine(harness.bin_dir() / "wfmemmap.exe", windows_pid(side.program), check=False)
            if done.returncode != 0:
                print(f"wfmemmap: exit {done.returncode}: {done.stderr.strip()}", file=sys.stderr)
                return
            layout = process_figures.windows_layout(done.stdout.splitlines())
            RESULTS["memory_breakdown"].setdefault(side.key, {})[label] = process_figures.breakdown(
                pids[0], layout, windows_path(side.program.folder))


class IdleWithRule(CompareCase):
    """Wrenfold only: what a rule costs while nothing happens. With a program's windows to be put away
    as they open, Wrenfold hears of every window made; with none being made and nothing held,
    nothing should tick."""

    def setUp(self):
        super().setUp()
        write_settings("[SpecApp0]\nAppName=wfruled.exe\nUseWrenfold=1\nPutAwayOnOpen=1")

    def test_idle_with_a_rule(self):
        side = Side(self, WRENFOLD)
        side.program.wait_trace("^watching windows open$", timeout=30)
        Idle.idle(self, side, "0_held_rule")
        side.end()


class Bulk(BulkCase):
    """Wrenfold's commands over all windows, and the shell's own cost of an icon. The floor has no
    such commands."""

    def setUp(self):
        E2ETestCase.setUp(self)
        shutil.rmtree(data_folder(), ignore_errors=True)
        self.addCleanup(shutil.rmtree, data_folder(), True)
        write_settings()

    def settled(self):
        """Waits until every test window shows and the front stays where it is: Restore all's shows
        land one by one, each taking the front, and would close a menu opened meanwhile."""
        wait_for(lambda: len([w for w in self.desk.windows() if w["class"] == TEST_WINDOW]) == OPTIONS.count,
                 120, 0.5, "the test windows did not all come back")
        front = self.desk.foreground().get("hwnd")
        while not harness.holds(lambda: self.desk.foreground().get("hwnd") == front, 1.5):
            front = self.desk.foreground().get("hwnd")

    def command_ms(self, caption):
        before = self.run_command(caption)
        _, done, _ = self.wait_done(before, timeout=600)
        start = next(tick for _, tick, text in self.program.trace()[before:] if re.match(r"^command \d+$", text))
        if caption == RESTORE_ALL:
            self.settled()
        return done - start

    def test_bulk(self):
        count = OPTIONS.count
        for key in program_keys()[1:]:
            self.desk = self.desktop()
            self.program = make_program(key, self, self.desk, self.tmp / f"{key}-bulk")
            self.program.start()
            self.start_test_windows(count=count)
            for _ in range(3):
                record(key, "minimize_all_per_window_ms", self.command_ms(MINIMIZE_ALL) / count)
                record(key, "restore_all_per_window_ms", self.command_ms(RESTORE_ALL) / count)
            for _ in range(3):
                record(key, "hide_all_per_window_ms", self.command_ms(HIDE_ALL) / count)
                self.command_ms(RESTORE_ALL)
            if key == WRENFOLD:
                answer, = drive(self.desk, "tray-add-cost", count, timeout=600)
                self.assertTrue(answer["ok"], answer)
                RESULTS["shell_nim_add_median_us"] = answer["median_us"]
                RESULTS["shell_nim_add_per_icon_ms"] = answer["total_us"] / 1000 / answer["added"]
            self.program.exit_by_message()
            self.desk.stop()


# --- what is downloaded -----------------------------------------------------------------------

def zipped_size(paths):
    """The size of a zip of these files, packed as tools/package.py packs."""
    with tempfile.TemporaryDirectory() as folder:
        archive = Path(folder) / "packed.zip"
        with zipfile.ZipFile(archive, "w", compression=zipfile.ZIP_DEFLATED, compresslevel=9) as zf:
            for path in paths:
                zf.write(path, path.name)
        return archive.stat().st_size


def download():
    """Per program: the zip users download (tools/package.py; the floor's: its binary alone, packed
    the same way), its binaries' sizes as built and stripped, and the zip of the stripped binaries."""
    folders = {FLOOR: harness.bin_dir(), WRENFOLD: harness.bin_dir()}
    if before_bin():
        folders[BEFORE] = before_bin()
    for key, folder in folders.items():
        names = ["wffloor.exe"] if key == FLOOR else ["wrenfold.exe", "wfnhooks.dll"]
        with tempfile.TemporaryDirectory() as out:
            if key == FLOOR:
                zip_bytes = zipped_size([folder / "wffloor.exe"])
            else:
                done = subprocess.run([sys.executable, str(BENCH.parent / "tools" / "package.py"), str(folder), out],
                                      check=True, capture_output=True, text=True)
                zip_bytes = Path(done.stdout.strip().splitlines()[-1]).stat().st_size
        with tempfile.TemporaryDirectory() as out:
            stripped = []
            for name in names:
                stripped.append(Path(out) / name)
                subprocess.run(["x86_64-w64-mingw32-strip", "-o", str(stripped[-1]), str(folder / name)], check=True,
                               capture_output=True)
            RESULTS["download"][key] = {
                "zip_bytes": zip_bytes,
                "zip_stripped_bytes": zipped_size(stripped),
                "binaries": {name: (folder / name).stat().st_size for name in names},
                "binaries_stripped": {path.name: path.stat().st_size for path in stripped},
            }
        print(f"  {key} download: {RESULTS['download'][key]}", file=sys.stderr, flush=True)


SCENARIOS = (StartUp, Clicks, IconClickPolled, FirstSettingsOpening, Idle, IdleWithRule, Bulk)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--rounds", type=int, default=OPTIONS.rounds)
    parser.add_argument("--idle", type=int, default=OPTIONS.idle)
    parser.add_argument("--count", type=int, default=OPTIONS.count)
    parser.add_argument("--only", default=None, help=", ".join(case.__name__ for case in SCENARIOS) + " or Download")
    args = parser.parse_args()
    OPTIONS.rounds, OPTIONS.idle, OPTIONS.count = args.rounds, args.idle, args.count
    if args.count <= HELD_FEW:
        parser.error(f"--count must be more than {HELD_FEW}")
    RESULTS.update(programs=program_keys(), rounds=args.rounds, idle_seconds=args.idle, many_held=args.count,
                   few_held=HELD_FEW, warm_up=WARM_UP, before_bin=str(before_bin() or ""))
    began = time.monotonic()
    if args.only in (None, "Download"):
        download()
    suite = unittest.TestSuite()
    for case in SCENARIOS:
        if args.only in (None, case.__name__):
            suite.addTests(unittest.TestLoader().loadTestsFromTestCase(case))
    outcome = unittest.TextTestRunner(verbosity=2).run(suite)
    RESULTS["seconds"] = round(time.monotonic() - began)
    Path(args.out).parent.mkdir(parents=True, exist_ok=True)
    Path(args.out).write_text(json.dumps(RESULTS, indent=1))
    return 0 if outcome.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
