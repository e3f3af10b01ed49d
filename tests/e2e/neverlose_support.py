"""Helpers for the tests that the program never loses a window: test windows that go busy or hang,
and wfdrive.exe, which acts on the desktop as the system or the user would, several steps within
milliseconds."""

import json
import re
import subprocess
import time
from pathlib import Path

import harness
from harness import wait_for, windows_path
from program import MAIN_ICON_TIP, MENU_CLASS, data_folder, plain

TEST_WINDOW = "WrenfoldTestWindow"
HANG = 0x8000               # WM_APP: the test window's thread stops pumping for good
BUSY_NOW = 0x8002           # WM_APP + 2: it sleeps its --busy time now
BUSY_AFTER_HITTEST = 0x8003  # WM_APP + 3: it sleeps right after its next caption-button hit test
LOG_PLACEMENT = 0x8005      # WM_APP + 5: it logs its placement as its own process sees it
WM_CLOSE = 0x0010
EXIT = "Exit Wrenfold"
HIDE_ALL = "Hide all windows to tray"
MINIMIZE_ALL = "Minimize all windows to tray"
HIDE_ALL_COMMAND = 1011
MINIMIZE_ALL_COMMAND = 1012
# How long a test window stops reading input before a click that it is to answer and then go busy on.
GATHER_MS = 1000


def now_ms():
    """Wine's tick count runs on this clock: trace times and ours compare directly."""
    return time.clock_gettime(time.CLOCK_MONOTONIC_RAW) * 1000


class DriveError(RuntimeError):
    pass


def drive(desktop, *actions, timeout=60):
    """Runs wfdrive.exe's actions in order in the desktop; returns its JSON answers. DriveError on a
    bad command line or a missing desktop; an action that failed shows as "ok": false."""
    command = [harness.bin_dir() / "wfdrive.exe", "--desktop", desktop.name, *actions]
    done = harness.run_wine(*command, check=False, timeout=timeout)
    if done.returncode not in (0, 1):
        raise DriveError(f"wfdrive {' '.join(map(str, actions))}: exit {done.returncode}: {done.stderr.strip()}")
    return [json.loads(line) for line in done.stdout.splitlines() if line.strip()]


def menu_keys(items, caption):
    """wfdrive's keys that choose the item with this caption in the open menu, as
    Wrenfold.choose_menu_item does: Home, a Down per selectable item above it, Return."""
    captions = [plain(item) for item in items]
    index = captions.index(caption)
    assert not items[index].endswith("[off]"), f"{caption} is disabled"
    steps = sum(1 for item in items[:index] if item != "-")
    return ",".join(["Home"] + ["Down"] * steps + ["Return"])


def settings_file(default_keys=None, special=()):
    """Writes the settings file: [Default] keys (no animation unless told) and one [SpecAppN]
    section per dict in `special`."""
    folder = data_folder()
    folder.mkdir(parents=True, exist_ok=True)
    lines = ["[Default]", "SkipAnimation=1"] + [f"{key}={value}" for key, value in (default_keys or {}).items()]
    for n, keys in enumerate(special):
        lines += [f"[SpecApp{n}]"] + [f"{key}={value}" for key, value in keys.items()]
    (folder / "wrenfold.ini").write_text("\r\n".join(lines) + "\r\n")


def journal_path():
    return data_folder() / "wrenfold.journal"


class TestWindows:
    """One wftestwindow.exe process in a desktop, with its log (busy spells, press latencies)."""

    def __init__(self, case, desktop, x, y, *options, exe=None, expect=1):
        self.desk = desktop
        self.log = case.tmp / f"testwindow-{x}-{y}-{time.monotonic_ns()}.log"
        exe = exe or harness.bin_dir() / "wftestwindow.exe"
        before = {w["hwnd"] for w in desktop.windows(hidden=True) if w["class"] == TEST_WINDOW}
        self.process = desktop.start(exe, str(x), str(y), *map(str, options), "--log", windows_path(self.log))

        def shown():
            found = [w for w in desktop.windows() if w["class"] == TEST_WINDOW and w["hwnd"] not in before]
            return found if len(found) == expect else None
        self.windows = wait_for(shown, 60, 0.3, f"the test windows at {x},{y} did not show")

    def by_title(self, title):
        return next(w for w in self.windows if w["title"] == title)

    def log_lines(self, pattern):
        if not self.log.exists():
            return []
        return [line for line in self.log.read_text().splitlines() if re.match(pattern, line)]

    def placement(self, hwnd):
        """The window's placement as its own process reads it (show, flags, normal), asked of it now: this
        Wine tells other processes only the window's rectangle."""
        before = len(self.log_lines(rf"^placement window={hwnd} "))
        self.desk.post(hwnd, LOG_PLACEMENT)
        line = wait_for(lambda: self.log_lines(rf"^placement window={hwnd} ")[before:], 10, 0.1,
                        "the test window did not log its placement")[0]
        fields = dict(field.split("=", 1) for field in line.split()[1:])
        return {"show": int(fields["show"]), "flags": int(fields["flags"]),
                "normal": [int(n) for n in fields["normal"].split(",")]}

    def busy_spells(self):
        """(from, to) ticks of every busy spell that has ended."""
        return [tuple(int(v) for v in re.findall(r"=(\d+)", line)) for line in self.log_lines(r"^busy ")]

    def latencies(self):
        """(time stamp, latency) of every left press that reached a window."""
        return [(int(m.group(1)), int(m.group(2))) for m in
                (re.search(r"time=(\d+) latency=(\d+)", line) for line in self.log_lines(r"^lbuttondown "))]


def per_window_icons(program):
    """{id: tooltip} of the per-window tray icons present now, from the program's trace (the main
    icon has id 1, the others more)."""
    icons, tips = {}, {}
    for text in program.trace_texts(r"^tray (add|delete) id="):
        words = text.split(" ")
        icon = int(words[2][3:])
        if icon == 1:  # the main icon
            continue
        if " tip=" in text:
            tips[icon] = text.split(" tip=", 1)[1]
        if words[1] == "add" and words[3] == "ok":  # "ok tip=..." or "ok on retry"
            icons[icon] = tips.get(icon, "")
        elif words[1] == "delete":
            icons.pop(icon, None)
    return icons


def open_menu_by_click(program):
    """Right-clicks the main tray icon; returns (items, milliseconds from the click to the menu on
    the screen, milliseconds from the click to the program presenting it, by its trace)."""
    desk = program.desktop
    desk.move_to(*wait_for(lambda: desk.tray_icon_point(MAIN_ICON_TIP), 10, 0.3, "no main tray icon"))
    before = len(program.trace())
    # A watcher in the desktop notes when the menu shows; it is waiting before the click.
    command = [str(harness.WINE_RUN), str(harness.bin_dir() / "wfdrive.exe"), "--desktop", desk.name,
               "wait-shown", MENU_CLASS, "30000"]
    watcher = subprocess.Popen(command, env=harness.wine_env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               text=True)
    try:
        ready = watcher.stdout.readline()
        assert '"waiting":true' in ready, f"the menu watcher did not start: {ready!r}"
        start = now_ms()
        desk.click_here(3)
        shown = json.loads(watcher.stdout.readline() or "{}")
    finally:
        if watcher.poll() is None:
            watcher.kill()
        watcher.wait(30)
        watcher.stdout.close()
    assert shown.get("ok"), f"the menu did not show: {shown}"
    _, presented, _ = program.wait_trace(r"^menu ", after=before, timeout=30)
    items = program.menu_opened(after=before)
    return items, shown["tick"] - start, presented - start


def choose(program, items, caption, first=(), then=()):
    """Chooses an item of the open menu with keys; `first` and `then`: wfdrive actions done just
    before and after, in the same run."""
    answers = drive(program.desktop, *first, "keys", menu_keys(items, caption), *then, timeout=120)
    assert all(a.get("ok", True) for a in answers), answers
    return answers


def exit_from_menu(case, program):
    """Opens the tray menu, chooses Exit and waits for the program's end; returns the menu's items."""
    items = program.open_menu_by_message()
    program.choose_menu_item(items, EXIT)
    case.assertTrue(program.process.wait_exit(30), "the program did not end")
    return items


def stable(read, settle=1.5, timeout=20):
    """Waits until read() gives the same value for `settle` seconds (the watch runs every half
    second); returns that value."""
    deadline = time.monotonic() + timeout
    value = read()
    since = time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.3)
        now = read()
        if now != value:
            value, since = now, time.monotonic()
        elif time.monotonic() - since >= settle:
            return value
    raise harness.WaitTimeout(f"no stable state within {timeout} s; last {value!r}")


def copy_as(source, folder, name):
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    target = folder / name
    target.write_bytes(Path(source).read_bytes())
    return target
