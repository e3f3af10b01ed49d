"""Helpers for the tests that the program never loses a window: test windows that go busy or hang,
menu items chosen with keys, the notification area's icons counted on screen, and wfdrive.exe,
which acts on the desktop as the system or the user would."""

import json
import re
import subprocess
import time
from pathlib import Path

import harness
from harness import wait_for, windows_path
from program import TRAY_CALLBACK, data_folder, plain

TEST_WINDOW = "WrenfoldTestWindow"
MENU_CLASS = "#32768"
HANG = 0x8000               # WM_APP: the test window's thread stops pumping for good
BUSY_NOW = 0x8002           # WM_APP + 2: it sleeps its --busy time now
BUSY_AFTER_HITTEST = 0x8003  # WM_APP + 3: it sleeps right after its next caption-button hit test
WM_CLOSE = 0x0010
WM_RBUTTONUP = 0x0205
EXIT = "Exit Wrenfold"
HIDE_ALL = "Hide all windows to tray"
MINIMIZE_ALL = "Minimize all windows to tray"
HIDE_ALL_COMMAND = 1011
MINIMIZE_ALL_COMMAND = 1012
MAIN_ICON_ID = 1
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
    """Keys that choose the item with this caption in an open menu whose items (as the trace's
    "menu" line gives them) are `items`: Home selects the first item whatever the pointer
    highlighted, Down skips separators only, Return chooses."""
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
        if icon == MAIN_ICON_ID:
            continue
        if " tip=" in text:
            tips[icon] = text.split(" tip=", 1)[1]
        if words[1] == "add" and words[3] == "ok":  # "ok tip=..." or "ok on retry"
            icons[icon] = tips.get(icon, "")
        elif words[1] == "delete":
            icons.pop(icon, None)
    return icons


def point_at(desk, point):
    """Moves the pointer to a desktop point, on top of every other desktop, so that a click there
    needs no move."""
    harness.xdotool("windowraise", desk.x_window())
    harness.xdotool("mousemove", "--sync", *desk.to_screen(*point))
    time.sleep(0.2)


def open_menu_by_click(program):
    """Right-clicks the main tray icon; returns (items, milliseconds from the click to the menu on
    the screen, milliseconds from the click to the program presenting it, by its trace)."""
    desk = program.desktop
    point_at(desk, wait_for(lambda: desk.tray_icon_point(0), 10, 0.3, "no tray icon"))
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
        harness.xdotool("click", 3)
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


def open_menu_by_message(program):
    """Opens the main tray menu as a right-button release on the main icon does; returns its items."""
    before = len(program.trace())
    program.desktop.post(program.options_window()["hwnd"], TRAY_CALLBACK, MAIN_ICON_ID, WM_RBUTTONUP)
    return program.menu_opened(after=before)


def choose(program, items, caption, first=(), then=()):
    """Chooses an item of the open menu with keys; `first` and `then`: wfdrive actions done just
    before and after, in the same run."""
    answers = drive(program.desktop, *first, "keys", menu_keys(items, caption), *then, timeout=120)
    assert all(a.get("ok", True) for a in answers), answers
    return answers


def menu_gone(desk):
    menu = desk.find(MENU_CLASS, timeout=0)
    return not menu or not menu["visible"]


def close_menu(program):
    drive(program.desktop, "keys", "Escape")
    wait_for(lambda: menu_gone(program.desktop), 10, 0.2, "the menu stayed open")


def exit_from_menu(case, program):
    """Opens the tray menu, chooses Exit and waits for the program's end; returns the menu's items."""
    items = open_menu_by_message(program)
    choose(program, items, EXIT)
    case.assertTrue(program.process.wait_exit(30), "the program did not end")
    return items


# --- the notification area, on screen -----------------------------------------------------------

def _read_ppm(data):
    """(width, height, rgb bytes) of a binary PPM with 8 bits a channel."""
    fields = []
    position = 0
    while len(fields) < 4:
        match = re.compile(rb"\s*(#[^\n]*\n\s*)*(\S+)").match(data, position)
        fields.append(match.group(2))
        position = match.end()
    width, height = int(fields[1]), int(fields[2])
    assert fields[0] == b"P6" and fields[3] == b"255", fields
    pixels = data[position + 1:position + 1 + width * height * 3]
    return width, height, pixels


def tray_icon_count(desk):
    """How many icons the desktop's notification area shows, counted on screen: Wine draws them in
    square slots as tall as the taskbar from its right end leftwards, on the bar's background.
    Without icons Wine hides the taskbar: 0 then."""
    bar = desk.find("Shell_TrayWnd", timeout=0)
    if not bar or not bar["visible"]:
        return 0
    left, top, right, bottom = bar["rect"]
    x0, y0 = desk.to_screen(left, top)
    width, height = right - left, bottom - top
    shot = ["import", "-window", "root", "-crop", f"{width}x{height}+{x0}+{y0}", "+repage", "-depth", "8", "ppm:-"]
    data = subprocess.run(shot, capture_output=True, check=True, timeout=60).stdout
    w, h, pixels = _read_ppm(data)

    def pixel(x, y):
        i = (y * w + x) * 3
        return pixels[i:i + 3]
    slot = h
    # The bar's colour: the commonest along the top and bottom rows of its right half, which the
    # icons, smaller than the bar is high and centred in their slots, leave alone.
    counts = {}
    for x in range(w // 2, w):
        for y in (0, h - 1):
            counts[pixel(x, y)] = counts.get(pixel(x, y), 0) + 1
    background = max(counts, key=counts.get)
    icons = 0
    while (icons + 1) * slot <= w // 2:
        x_from, x_to = w - (icons + 1) * slot, w - icons * slot
        drawn = sum(1 for x in range(x_from, x_to) for y in range(h) if pixel(x, y) != background)
        if drawn < slot:  # a few stray pixels make no icon
            break
        icons += 1
    return icons


def wait_tray_icon_count(desk, expected, timeout=10):
    """Waits until the count on screen is `expected`; returns the last count seen."""
    seen = [None]

    def matches():
        seen[0] = tray_icon_count(desk)
        return seen[0] == expected
    try:
        wait_for(matches, timeout, 0.5)
    except harness.WaitTimeout:
        pass
    return seen[0]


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
