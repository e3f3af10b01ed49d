#!/usr/bin/env python3
"""Timed scenarios of the real program under Wine, for the performance report.

Runs inside the end-to-end harness (a Wine desktop on the X display in DISPLAY, the prefix in
WINEPREFIX, the binaries in WF_BIN or build/win64/bin) and writes what it measured as JSON:

    bench/wine_scenarios.py OUT.json [--rounds N] [--idle SECONDS] [--count N]

Every time is a median over repeated rounds. Program times come from its own trace (started with
WRENFOLD_TIMING=1: microseconds by the high-resolution clock); end-to-end times run from the start of
xdotool's click, the pointer already in place, to the program's trace line, both on the clock that
Wine's tick count runs on."""

import argparse
import json
import re
import statistics
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))

import harness  # noqa: E402
from harness import E2ETestCase, wait_for  # noqa: E402
from neverlose_support import drive, now_ms  # noqa: E402
from program import ProgramCase, Wrenfold  # noqa: E402
from test_bulk import HIDE_ALL, MINIMIZE_ALL, RESTORE_ALL, TEST_WINDOW, BulkCase  # noqa: E402

RESULTS = {}
OPTIONS = argparse.Namespace(rounds=7, idle=60, count=200)
TIMING = {"WRENFOLD_TIMING": "1"}
CLOCK_TICKS = 100  # Linux reports process times in these


def record(key, value):
    RESULTS[key] = value
    print(f"  {key}: {value}", file=sys.stderr, flush=True)


def timings(program, what, after=0):
    """The microseconds of the program's "timing WHAT" lines from trace position `after` on, with
    their other fields: [(us, {field: value})]."""
    found = []
    for _, _, text in program.trace()[after:]:
        words = text.split(" ")
        if len(words) >= 3 and words[0] == "timing" and words[1] == what:
            fields = dict(word.split("=", 1) for word in words[2:] if "=" in word)
            found.append((int(fields.pop("us")), fields))
    return found


def process_times(pids):
    """User + system CPU seconds of these Unix processes so far."""
    total = 0
    for pid in pids:
        try:
            fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        total += int(fields[11]) + int(fields[12])  # utime, stime
    return total / CLOCK_TICKS


def resident_kib(pids):
    total = 0
    for pid in pids:
        try:
            match = re.search(r"^VmRSS:\s+(\d+) kB", Path(f"/proc/{pid}/status").read_text(), re.M)
        except OSError:
            continue
        total += int(match.group(1)) if match else 0
    return total


def wineserver_pids():
    pids = []
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                if (entry / "comm").read_text().strip().startswith("wineserver"):
                    pids.append(int(entry.name))
            except OSError:
                pass
    return pids


class StartUp(E2ETestCase):
    def test_start_up(self):
        desk = self.desktop()
        to_icon, inside = [], []
        for round_ in range(OPTIONS.rounds):
            program = Wrenfold(self, desk, folder=self.tmp / f"copy{round_}")
            program.trace_file = self.tmp / f"trace{round_}.txt"
            if round_ == 0:
                from program import write_settings
                write_settings()
            start = now_ms()
            program.start()
            _, icon, _ = program.wait_trace(r"^tray add id=1 ok", timeout=30)
            _, began, _ = program.wait_trace(r"^process start$")
            to_icon.append(icon - start)
            inside.append(icon - began)
            program.exit_by_message()
        record("startup_to_icon_ms", statistics.median(to_icon))
        record("startup_inside_ms", statistics.median(inside))


class Clicks(BulkCase):
    """Right clicks on Minimize one after another, each adding a held window, and clicks on icons
    with few and with many windows held."""

    environment = TIMING

    def window_event(self, event, hwnd, since):
        """When the test window logged `event` ("hidden", "shown") at `since` or later, by its clock."""
        def seen():
            if not self.log.exists():
                return None
            for line in self.log.read_text().splitlines():
                words = dict(w.split("=", 1) for w in line.split(" ")[1:] if "=" in w)
                if line.startswith(event + " ") and int(words["window"]) == hwnd and int(words["at"]) >= since:
                    return int(words["at"])
            return None
        return wait_for(seen, 30, 0.05, f"window {hwnd} never logged {event!r}")

    def right_click(self, point):
        """Right-clicks there; returns (ms until the window hid, the program's microseconds from the
        hooks report to the end of its handling, the window put away)."""
        before = len(self.program.trace())
        self.desk.move_to(*point)
        start = now_ms()
        self.desk.click_here(button=3)
        _, tick, text = self.program.wait_trace(r"^put away window=", after=before, timeout=30)
        hidden = self.window_event("hidden", int(text.split("=")[1]), int(start))
        _, timed_tick, _ = self.program.wait_trace(r"^timing hook ", after=before)
        program_us = timings(self.program, "hook", before)[-1][0]
        hide_us, parts = timings(self.program, "hide-request", before)[-1]
        shell = timings(self.program, "tray-icon", before)
        extra = {"shell_us": shell[-1][0], "icon_us": int(shell[-1][1]["icon"])} if shell else {}
        self.parts.append({"hide_request_us": hide_us, **{k: int(v) for k, v in parts.items()}, **extra})
        self.hide_request_us.append(hide_us)
        return hidden - start, program_us, int(text.split("=")[1])

    def icon_click(self, hwnd):
        """Clicks the icon of a held window; returns the end-to-end ms until it is brought back."""
        title = self.desk.window(hwnd)["title"]
        point = wait_for(lambda: self.desk.tray_icon_point(title), 10, 0.1, f"no icon for {title!r}")
        before = len(self.program.trace())
        self.desk.move_to(*point)
        start = now_ms()
        self.desk.click_here()
        self.program.wait_trace(f"^brought back window={hwnd}$", after=before, timeout=30)
        return self.window_event("shown", hwnd, int(start)) - start

    def shown_icon_windows(self, held):
        """Held windows whose icon the notification area shows inside the desktop now."""
        width, height = harness.DESKTOP_SIZE
        tips = {i["tip"] for i in self.desk.tray_icons()
                if 0 <= i["rect"][0] and i["rect"][2] <= width and i["rect"][3] <= height}
        return [h for h in held if (self.desk.window(h) or {}).get("title") in tips]

    def test_clicks_against_held_windows(self):
        self.parts = []
        self.hide_request_us = []
        count = OPTIONS.count
        # The windows log when they hide and show: what the user sees, by their own clock.
        self.log = self.tmp / "windows.log"
        self.desk.start(harness.bin_dir() / "wftestwindow.exe", "40", "40", "--count", count,
                        "--log", harness.windows_path(self.log))
        windows = wait_for(lambda: (lambda found: found if len(found) == count else None)(
            [w for w in self.desk.windows() if w["class"] == TEST_WINDOW]), 60, 0.3, "the test windows did not show")
        top = windows[0]
        point = self.desk.hittest(top["hwnd"], harness.HTMINBUTTON)

        # One window held: it goes away and comes back again.
        away_few, program_few, back_few = [], [], []
        self.hide_request_us = []
        for _ in range(OPTIONS.rounds):
            ms, us, hwnd = self.right_click(point)
            self.assertTrue(self.desk.wait_visible(hwnd, False, 10))
            away_few.append(ms)
            program_few.append(us)
            back_few.append(self.icon_click(hwnd))

        hide_few = list(self.hide_request_us)  # the series below adds to the list
        # Held one after another, up to `count`.
        series = []
        for held in range(count):
            ms, us, _ = self.right_click(point)
            series.append({"held_before": held, "e2e_ms": ms, "program_us": us,
                           "hide_request_us": self.hide_request_us[-1]})
        wait_for(lambda: not [w for w in self.desk.windows() if w["class"] == TEST_WINDOW], 60, 0.5,
                 "test windows stayed visible")

        # Many held: a click on an icon, and the window put away again by a right click.
        held = [int(t.split("=")[1]) for t in self.program.trace_texts(r"^put away window=")][-count:]
        candidates = self.shown_icon_windows(held)
        self.assertTrue(candidates, "no held window's icon is inside the desktop")
        away_many, program_many, back_many = [], [], []
        self.hide_request_us = []
        for round_ in range(OPTIONS.rounds):
            hwnd = candidates[round_ % len(candidates)]
            back_many.append(self.icon_click(hwnd))
            ms, us, again = self.right_click(point)
            self.assertEqual(again, hwnd)
            away_many.append(ms)
            program_many.append(us)

        # The watch's passes with all of them held.
        before = len(self.program.trace())
        wait_for(lambda: len(timings(self.program, "watch", before)) >= 20, 30, 0.5, "the watch does not run")
        record("watch_pass_us_many_held", statistics.median(us for us, _ in timings(self.program, "watch", before)))
        record("click_series", series)
        record("hide_request_parts", self.parts)
        record("right_click_1_held_hide_request_us", statistics.median(hide_few))
        record("right_click_many_held_hide_request_us", statistics.median(self.hide_request_us))
        record("right_click_1_held_ms", statistics.median(away_few))
        record("right_click_1_held_program_us", statistics.median(program_few))
        record("icon_click_1_held_ms", statistics.median(back_few))
        record("right_click_many_held_ms", statistics.median(away_many))
        record("right_click_many_held_program_us", statistics.median(program_many))
        record("icon_click_many_held_ms", statistics.median(back_many))
        record("many_held", count)


class Bulk(BulkCase):
    """The commands over all windows, the shell's own cost of an icon, and the idle cost."""

    # No timing lines here: they would be the idle cost measured.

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

    def idle(self, label):
        """CPU and memory of the program and the wineserver over the idle time, nothing happening."""
        pids = self.program.process.unix_pids()
        servers = wineserver_pids()
        time.sleep(5)  # what the last command or start set going settles first
        cpu, server = process_times(pids), process_times(servers)
        start = time.monotonic()
        time.sleep(OPTIONS.idle)
        elapsed = time.monotonic() - start
        record(f"idle_cpu_percent_{label}", round(100 * (process_times(pids) - cpu) / elapsed, 3))
        record(f"idle_wineserver_cpu_percent_{label}", round(100 * (process_times(servers) - server) / elapsed, 3))
        record(f"rss_kib_{label}", resident_kib(pids))

    def test_bulk_and_idle(self):
        count = OPTIONS.count
        self.start_test_windows(count=count)
        self.idle("0_held")

        minimize, restore, hide = [], [], []
        for round_ in range(3):
            minimize.append(self.command_ms(MINIMIZE_ALL) / count)
            if round_ == 0:
                self.idle("many_held")
            restore.append(self.command_ms(RESTORE_ALL) / count)
        for _ in range(3):
            hide.append(self.command_ms(HIDE_ALL) / count)
            self.command_ms(RESTORE_ALL)
        record("minimize_all_per_window_ms", round(statistics.median(minimize), 2))
        record("hide_all_per_window_ms", round(statistics.median(hide), 2))
        record("restore_all_per_window_ms", round(statistics.median(restore), 2))

        answer, = drive(self.desk, "tray-add-cost", count, timeout=600)
        self.assertTrue(answer["ok"], answer)
        record("shell_nim_add_median_us", answer["median_us"])
        record("shell_nim_add_per_icon_ms", round(answer["total_us"] / 1000 / answer["added"], 2))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--rounds", type=int, default=OPTIONS.rounds)
    parser.add_argument("--idle", type=int, default=OPTIONS.idle)
    parser.add_argument("--count", type=int, default=OPTIONS.count)
    parser.add_argument("--only", default=None, help="StartUp, Clicks or Bulk")
    args = parser.parse_args()
    OPTIONS.rounds, OPTIONS.idle, OPTIONS.count = args.rounds, args.idle, args.count
    RESULTS["idle_seconds"] = args.idle
    loader = unittest.TestLoader()
    suite = unittest.TestSuite()
    for case in (StartUp, Clicks, Bulk):
        if args.only in (None, case.__name__):
            suite.addTests(loader.loadTestsFromTestCase(case))
    outcome = unittest.TextTestRunner(verbosity=2).run(suite)
    Path(args.out).parent.mkdir(parents=True, exist_ok=True)
    Path(args.out).write_text(json.dumps(RESULTS, indent=1))
    return 0 if outcome.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
