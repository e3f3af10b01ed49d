#!/usr/bin/env python3
"""Writes docs/performance.md and its plot from what the benchmarks measured.

    bench/performance_report.py CORE.json WINE.json DOCS_DIR

CORE.json: Google Benchmark's JSON output of wrenfold_bench (with repetitions and aggregates).
WINE.json: the output of bench/wine_scenarios.py: Wrenfold and the floor (and, when measured, an
earlier build of Wrenfold, "before") under Wine."""

import json
import platform
import statistics
import subprocess
import sys
from datetime import date
from pathlib import Path

PLOT = "click-latency.png"
FLOOR, WRENFOLD, BEFORE = "floor", "wrenfold", "before"
SCENARIOS = "bench/wine_scenarios.py OUT"
COLOURS = {FLOOR: "#2ca02c", WRENFOLD: "#1f77b4", BEFORE: "#9467bd"}
NAMES = {FLOOR: "floor", WRENFOLD: "Wrenfold", BEFORE: "before"}


def core_medians(path):
    """Median real time per benchmark, in nanoseconds."""
    medians = {}
    for run in json.loads(Path(path).read_text())["benchmarks"]:
        if run.get("aggregate_name") == "median":
            scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[run.get("time_unit", "ns")]
            medians[run["run_name"]] = run["real_time"] * scale
    return medians


def fmt_ms(value):
    return f"{value:.1f} ms" if value >= 10 else f"{value:.2f} ms"


def fmt_us(value):
    return f"{value / 1000:.2f} ms" if value >= 1000 else f"{value:.0f} µs"


def fmt_percent(value):
    return f"{value:.3f} %"


def fmt_mib(kib):
    return f"{kib / 1024:.1f} MiB"


def fmt_kib(size_bytes):
    return f"{size_bytes / 1024:.0f} KiB"


def fmt_count(value):
    return f"{value:g}"


def fmt_rate(value):
    return f"{value:.1f}"


def ratio(a, b):
    return f"{a / b:.2f}x" if b else "-"


def plot(series, out_path):
    """Click latency against the number of windows held before the click, as a PNG drawn with
    ImageMagick: end to end for each program (dots) and Wrenfold's own part up to the hide request
    (line)."""
    width, height, left, right, top, bottom = 760, 440, 70, 20, 40, 60
    everything = [p for points in series.values() for p in points]
    xs = [p["held_before"] for p in everything]
    ys = [p["e2e_ms"] for p in everything] + [p["hide_request_us"] / 1000 for p in everything if "hide_request_us" in p]
    x_max = max(xs) or 1
    y_max = max(ys) * 1.1 or 1
    step = next(s for s in (1, 2, 5, 10, 20, 25, 50, 100, 200, 500) if y_max / s <= 8)
    y_max = step * (int(y_max / step) + 1)

    def px(x, y):
        return (left + (width - left - right) * x / x_max, height - bottom - (height - top - bottom) * y / y_max)

    mvg = [f"viewbox 0 0 {width} {height}", "fill white", f"rectangle 0,0 {width},{height}",
           "font-family 'DejaVu Sans'", "font-size 12", "stroke #cccccc", "stroke-width 1"]
    for i in range(0, int(y_max / step) + 1):
        _, y = px(0, i * step)
        mvg.append(f"line {left},{y:.1f} {width - right},{y:.1f}")
    mvg += ["stroke none", "fill #333333"]
    for i in range(0, int(y_max / step) + 1):
        _, y = px(0, i * step)
        mvg.append(f"text {left - 40},{y + 4:.1f} '{i * step:g}'")
    x_step = next(s for s in (1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000) if x_max / s <= 8)
    for x in range(0, x_max + 1, x_step):
        px_x, _ = px(x, 0)
        mvg.append(f"text {px_x - 8:.1f},{height - bottom + 18} '{x}'")
    mvg.append(f"text {left + 140},{height - 18} 'windows held before the click'")
    mvg.append(f"text 10,{top - 16} 'ms'")
    mvg.append(f"text {left + 10},{top - 16} 'Right click on Minimize until hidden, under Wine'")
    legend = []
    for key, points in series.items():
        mvg.append(f"fill {COLOURS.get(key, '#333333')}")
        for p in points:
            cx, cy = px(p["held_before"], p["e2e_ms"])
            mvg.append(f"circle {cx:.1f},{cy:.1f} {cx + 2:.1f},{cy:.1f}")
        legend.append(("dot", COLOURS.get(key, "#333333"), f"{NAMES.get(key, key)}, end to end: xdotool click until hidden"))
    for key, points in series.items():
        own = [p for p in points if "hide_request_us" in p]
        if key == FLOOR or not own:
            continue
        line = " ".join(f"{px(p['held_before'], p['hide_request_us'] / 1000)[0]:.1f},"
                        f"{px(p['held_before'], p['hide_request_us'] / 1000)[1]:.1f}" for p in own)
        colour = "#d62728" if key == WRENFOLD else "#8c564b"
        mvg += ["fill none", f"stroke {colour}", "stroke-width 1.5", f"polyline {line}", "stroke none"]
        legend.append(("line", colour, f"{NAMES.get(key, key)}: hook report to hide request"))
    legend_x = width - right - 350
    for n, (kind, colour, text) in enumerate(legend):
        y = top + 6 + 16 * n
        if kind == "dot":
            mvg += [f"fill {colour}", f"circle {legend_x},{y} {legend_x + 3},{y}"]
        else:
            mvg += [f"stroke {colour}", "stroke-width 2", f"line {legend_x - 4},{y} {legend_x + 4},{y}", "stroke none"]
        mvg += ["fill #333333", f"text {legend_x + 10},{y + 4} '{text}'"]
    mvg_path = out_path.with_suffix(".mvg")
    mvg_path.write_text("\n".join(mvg) + "\n")
    try:
        subprocess.run(["convert", f"mvg:{mvg_path}", str(out_path)], check=True, capture_output=True, timeout=60)
    finally:
        mvg_path.unlink(missing_ok=True)


class Table:
    """The one table: a row per figure, floor | (before) | Wrenfold | ratio | target | met | command."""

    def __init__(self, wine):
        self.wine = wine
        self.keys = wine.get("programs", [FLOOR, WRENFOLD])
        self.before = BEFORE in self.keys
        self.rows = []

    def value(self, key, figure):
        return self.wine.get("figures", {}).get(key, {}).get(figure)

    def section(self, title):
        columns = 8 if self.before else 7
        self.rows.append(f"| **{title}** |" + " |" * (columns - 1))

    def spread(self, key, figure, fmt):
        """" (Q1-Q3)": the middle half of the samples, where there are enough."""
        samples = self.wine.get("samples", {}).get(key, {}).get(figure, [])
        if len(samples) < 4:
            return ""
        low, _, high = statistics.quantiles(samples, n=4)
        return f" ({fmt(low).split(' ')[0]}-{fmt(high)})"

    def row(self, label, figure, fmt, command, target=None, check=None, floor=True, spread=False):
        """A figure of every program. `check(wrenfold, floor)` says whether the target is met; with
        `spread`, the middle half of the samples follows the median."""
        values = {key: self.value(key, figure) for key in self.keys}
        if values.get(WRENFOLD) is None:
            return
        shown = {key: (fmt(v) + (self.spread(key, figure, fmt) if spread else "") if v is not None else "-")
                 for key, v in values.items()}
        base = values.get(FLOOR) if floor else None
        cells = [label, shown.get(FLOOR, "-") if floor else "-"]
        if self.before:
            cells.append(shown.get(BEFORE, "-"))
        cells.append(shown[WRENFOLD])
        cells.append(ratio(values[WRENFOLD], base) if base else "-")
        met = "-"
        if check is not None:
            met = "yes" if check(values[WRENFOLD], base) else "**no**"
        cells += [target or "-", met, command]
        self.rows.append("| " + " | ".join(cells) + " |")

    def lines(self):
        head = ["figure", "floor"] + (["before"] if self.before else []) + ["Wrenfold", "Wrenfold / floor", "target",
                                                                            "met", "command"]
        return ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)] + self.rows


def clicks_ok(wrenfold, floor):
    return floor is not None and wrenfold <= 1.1 * floor + 1


def the_table(wine):
    many, few = wine.get("many_held", 200), wine.get("few_held", 5)
    t = Table(wine)
    start, clicks, idle, bulk = (f"`{SCENARIOS} --only {name}`" for name in ("StartUp", "Clicks", "Idle", "Bulk"))
    t.section("Start-up")
    t.row("launch until the main tray icon is in", "startup_to_icon_ms", fmt_ms, start, spread=True)
    t.row("launch until running (the mouse hook in place)", "startup_to_started_ms", fmt_ms, "the same", spread=True)
    t.row("of which inside the program (its first trace line to the icon)", "startup_inside_ms", fmt_ms, "the same",
          spread=True)

    t.section("Start-up, phase by phase (the programs' own marks, from the moment the system made the process)")
    t.row("launch until the process is made (Wine's launcher: explorer, start.exe)", "phase_launch_to_made_ms", fmt_ms,
          start, spread=True)
    t.row("process made until WinMain (the loader, DLLs, the C++ runtime, static objects)", "phase_to_winmain_ms",
          fmt_ms, "the same", spread=True)
    t.row("WinMain until COM is ready (CoInitializeEx; Wrenfold reads its command line and takes its "
          "single-instance mutex first)",
          "phase_to_com-ready_ms", fmt_ms, "the same", spread=True)
    t.row("COM ready until the windows are made (the floor: its icon and its one window)",
          "phase_to_windows-made_ms", fmt_ms, "the same", spread=True)
    t.row("windows made until the settings are read (data folder, journal, version, settings file)",
          "phase_to_settings-read_ms", fmt_ms, "the same", spread=True)
    t.row("until the main icon is in (the floor: from its window)", "phase_to_main-icon_ms", fmt_ms, "the same",
          spread=True)
    t.row("main icon until the hooks library is bound (loaded, its threads, the mouse hook; the floor: its hook)",
          "phase_to_hooks-bound_ms", fmt_ms, "the same", spread=True)
    t.row("hooks bound until running (shortcuts, splash, timers)", "phase_to_started_ms", fmt_ms, "the same",
          spread=True)
    t.row("process made until running, in all", "phase_made_to_started_ms", fmt_ms, "the same", spread=True)

    t.section("Clicks, end to end")
    click_target = "≤ 1.1x floor + 1 ms"
    t.row("right click on Minimize until hidden, 1 held", "right_click_1_held_ms", fmt_ms, clicks, click_target,
          clicks_ok, spread=True)
    t.row(f"right click on Minimize until hidden, {many} held", "right_click_many_held_ms", fmt_ms, "the same",
          click_target, clicks_ok, spread=True)
    t.row("click on its icon until shown, 1 held", "icon_click_1_held_ms", fmt_ms, "the same", click_target, clicks_ok,
          spread=True)
    t.row(f"click on its icon until shown, {many} held (an icon inside the desktop)", "icon_click_many_held_ms", fmt_ms,
          "the same", click_target, clicks_ok, spread=True)
    e2e_1, e2e_n = (t.value(WRENFOLD, f) for f in ("right_click_1_held_ms", "right_click_many_held_ms"))
    if e2e_1 and e2e_n:
        t.rows.append(f"| right click until hidden, {many} held against 1 held | - |" + (" - |" if t.before else "")
                      + f" {ratio(e2e_n, e2e_1)} | - | ≤ 1.1x | {'yes' if e2e_n <= 1.1 * e2e_1 else '**no**'} "
                      "| the same |")

    t.section("Clicks, as another program sees them (wfvisible: SendInput, then IsWindowVisible every millisecond)")
    polled = f"`{SCENARIOS} --only IconClickPolled`"
    t.row("click on its icon until shown, as another program polls it (1 held)", "icon_click_polled_ms", fmt_ms,
          polled, spread=True)
    t.row("of which until the window is told to show (WM_SHOWWINDOW in its thread)", "icon_click_polled_told_ms",
          fmt_ms, "the same", spread=True)
    t.row("the poll's gap before it saw the window (the resolution)", "icon_click_polled_gap_ms", fmt_ms, "the same")
    t.row("double click on the main icon until the settings window shows, first opening (the floor: a plain window)",
          "first_opening_ms", fmt_ms, f"`{SCENARIOS} --only FirstSettingsOpening`", spread=True)

    t.section("Clicks, inside Wrenfold (its trace)")
    t.row("hook report to hide request, 1 held", "right_click_1_held_hide_request_us", fmt_us, clicks, "< 2 ms",
          lambda w, f: w < 2000, floor=False)
    t.row(f"hook report to hide request, {many} held", "right_click_many_held_hide_request_us", fmt_us, "the same",
          "< 2 ms, ≤ 1.1x of 1 held", lambda w, f: w < 2000 and w <= 1.1 * t.value(
              WRENFOLD, "right_click_1_held_hide_request_us"), floor=False)
    t.row("whole handling of the report (way back included), 1 held", "right_click_1_held_program_us", fmt_us,
          "the same", floor=False)
    t.row(f"whole handling of the report, {many} held", "right_click_many_held_program_us", fmt_us, "the same",
          floor=False)
    t.row(f"one pass of the half-second watch, {many} held", "watch_pass_us_many_held", fmt_us, "the same", floor=False)

    t.section(f"Idle, % of one core (scheduler's accounting, {wine.get('idle_seconds', 60)} s, twice)")
    t.row("CPU, nothing held, the main icon in", "idle_cpu_percent_0_held", fmt_percent, idle, "0.000 %",
          lambda w, f: round(w, 3) == 0)
    t.row("CPU, nothing held, a program's rule watching windows open (Wrenfold only)", "idle_cpu_percent_0_held_rule",
          fmt_percent, "`bench/wine_scenarios.py OUT --only IdleWithRule`", "0.000 %", lambda w, f: round(w, 3) == 0,
          floor=False)
    t.row(f"CPU, {few} held", "idle_cpu_percent_few_held", fmt_percent, "the same", "≤ 0.02 %", lambda w, f: w <= 0.02)
    t.row(f"CPU, {many} held", "idle_cpu_percent_many_held", fmt_percent, "the same", "< 0.05 %", lambda w, f: w < 0.05)
    t.row("times on a CPU a second (wake-ups), nothing held", "idle_wakeups_per_s_0_held", fmt_rate, "the same")
    t.row(f"wake-ups a second, {few} held", "idle_wakeups_per_s_few_held", fmt_rate, "the same")
    t.row(f"wake-ups a second, {many} held", "idle_wakeups_per_s_many_held", fmt_rate, "the same")
    t.row("the wineserver meanwhile, nothing held", "idle_wineserver_cpu_percent_0_held", fmt_percent, "the same")
    t.row(f"the wineserver meanwhile, {few} held", "idle_wineserver_cpu_percent_few_held", fmt_percent, "the same")
    t.row(f"the wineserver meanwhile, {many} held", "idle_wineserver_cpu_percent_many_held", fmt_percent, "the same")

    t.section("Memory and threads (smaps_rollup, /proc/PID/task)")
    t.row("private (Private_Clean + Private_Dirty), nothing held", "private_kib_0_held", fmt_mib, idle,
          "≤ 1.3x floor", lambda w, f: w <= 1.3 * f)
    t.row(f"private, {many} held", "private_kib_many_held", fmt_mib, "the same", "≤ 1.3x floor",
          lambda w, f: w <= 1.3 * f)
    t.row("of which Private_Dirty, nothing held", "private_dirty_kib_0_held", fmt_mib, "the same")
    t.row("resident (Rss), nothing held", "rss_kib_0_held", fmt_mib, "the same", "≤ 1.2x floor",
          lambda w, f: w <= 1.2 * f)
    t.row(f"resident, {many} held", "rss_kib_many_held", fmt_mib, "the same", "≤ 1.2x floor", lambda w, f: w <= 1.2 * f)
    t.row("threads, nothing held", "threads_0_held", fmt_count, "the same")
    t.row(f"threads, {many} held", "threads_many_held", fmt_count, "the same")

    download = wine.get("download", {})
    if WRENFOLD in download:
        t.section("Download")
        for key in t.keys:
            entry = download.get(key)
            if entry:
                t.wine["figures"].setdefault(key, {}).update(
                    zip_bytes=entry["zip_bytes"], zip_stripped_bytes=entry["zip_stripped_bytes"],
                    binaries_stripped_bytes=sum(entry["binaries_stripped"].values()),
                    binaries_bytes=sum(entry["binaries"].values()))
        command = f"`{SCENARIOS} --only Download`"
        t.row("the zip (`./dev package`; the floor: its exe alone)", "zip_bytes", fmt_kib, command, "≤ 500 KiB",
              lambda w, f: w <= 500 * 1024)
        t.row("the binaries as built", "binaries_bytes", fmt_kib, "the same")
        t.row("the binaries stripped (`x86_64-w64-mingw32-strip`)", "binaries_stripped_bytes", fmt_kib, "the same")
        t.row("a zip of the stripped binaries", "zip_stripped_bytes", fmt_kib, "the same", "≤ 500 KiB",
              lambda w, f: w <= 500 * 1024)

    t.section(f"Commands over all windows, {many} windows of one program (the floor has none)")
    shell = wine.get("shell_nim_add_per_icon_ms")
    t.row("\"Minimize all windows to tray\", per window", "minimize_all_per_window_ms", fmt_ms, bulk,
          f"≤ 15 ms or 1.2x NIM_ADD ({fmt_ms(shell)})" if shell else "≤ 15 ms",
          lambda w, f: w <= max(15.0, 1.2 * (shell or 0)), floor=False)
    t.row("\"Hide all windows to tray\", per window", "hide_all_per_window_ms", fmt_ms, "the same", floor=False)
    t.row("\"Restore all windows\", per window", "restore_all_per_window_ms", fmt_ms, "the same", floor=False)
    if shell:
        t.rows.append(f"| the shell's own NIM_ADD, {many} icons one by one, mean (median) | - |"
                      + (" - |" if t.before else "")
                      + f" {fmt_ms(shell)} ({fmt_us(wine['shell_nim_add_median_us'])}) | - | - | - | "
                      f"`wfdrive tray-add-cost {many}` |")
    return t.lines()


def breakdown_section(wine):
    """Where the memory goes, with many held, part by part, and what only Wrenfold maps."""
    many = wine.get("many_held", 200)
    found = wine.get("memory_breakdown", {})
    keys = [k for k in (FLOOR, BEFORE, WRENFOLD) if "many_held" in found.get(k, {})]
    if WRENFOLD not in keys:
        return []
    parts = {key: found[key]["many_held"] for key in keys}
    lines = [
        f"## Where the memory goes ({many} held)",
        "",
        "Private and resident KiB of each part, from `/proc/PID/smaps` (mapping by mapping) and `/proc/PID/pagemap` "
        "(page by page, where one mapping holds several parts), named by `wfmemmap.exe`, which reads the process's "
        "modules, thread stacks and heaps as Windows sees them (under Wine a Windows address is the same Linux "
        "address). Command: `" + SCENARIOS + " --only Idle` (the breakdown of its second round).",
        "",
        "| part | " + " | ".join(f"{NAMES[k]} private | {NAMES[k]} resident" for k in keys) + " | detail (Wrenfold) |",
        "|---|" + "---|---|" * len(keys) + "---|",
    ]
    for wrenfold_part in parts[WRENFOLD]["parts"]:
        cells = []
        for key in keys:
            part = next((p for p in parts[key]["parts"] if p["key"] == wrenfold_part["key"]), None)
            cells += [str(part["private_kib"]), str(part["rss_kib"])] if part else ["-", "-"]
        lines.append(f"| {wrenfold_part['part']} | " + " | ".join(cells) + f" | {wrenfold_part['detail'] or '-'} |")
    lines.append("| **total** (smaps_rollup) | " + " | ".join(
        f"**{parts[k]['total_private_kib']}** | **{parts[k]['total_rss_kib']}**" for k in keys) + " | |")
    lines.append("")

    floor_files = set(parts[FLOOR]["files"]) if FLOOR in parts else set()
    extra = {name: v for name, v in parts[WRENFOLD]["files"].items() if name not in floor_files}
    if extra:
        private = sum(v["private_kib"] for v in extra.values())
        rss = sum(v["rss_kib"] for v in extra.values())
        listed = ", ".join(f"{name} ({v['private_kib']}/{v['rss_kib']})"
                           for name, v in sorted(extra.items(), key=lambda item: -item[1]["rss_kib"]))
        lines += [f"Libraries Wrenfold maps and the floor does not ({len(extra)}; private/resident KiB; "
                  f"{private} KiB private and {rss} KiB resident in all): {listed}.", ""]
    lines += ["The largest mappings of Wrenfold by private size:", "",
              "| address | size | private | perms | what |", "|---|---|---|---|---|"]
    for m in parts[WRENFOLD]["largest"][:10]:
        lines.append(f"| `{m['start']:#x}` | {m['size_kib']} KiB | {m['private_kib']} KiB | `{m['perms']}` | {m['what']} |")
    lines.append("")
    threads = wine.get("idle_threads", {})
    if threads:
        lines += ["Idle, thread by thread (main thread first), nothing held and "
                  f"{many} held, from the second round: % of one core, and wake-ups a second.", "",
                  "| program | nothing held | " + f"{many} held |", "|---|---|---|"]
        for key in keys:
            cells = []
            for label in ("0_held", "many_held"):
                per = threads.get(key, {}).get(label, [])
                cells.append(", ".join(f"{t['cpu_percent']:.3f} % / {t['wakeups_per_s']:.1f}" for t in per) or "-")
            lines.append(f"| {NAMES[key]} | " + " | ".join(cells) + " |")
        lines.append("")
    return lines


def polled_section(wine):
    """Every sample of the times taken as another program sees them, sorted, to show how they spread,
    and how far the tick count lagged the high-resolution clock."""
    keys = wine.get("programs", [FLOOR, WRENFOLD])
    samples = wine.get("samples", {})
    lines = []
    for figure, what in (("icon_click_polled_ms", "Click on its icon until shown, as another program polls it"),
                         ("first_opening_ms", "First opening of the settings window")):
        per = [f"{NAMES[key]} " + ", ".join(f"{v:.1f}" for v in sorted(samples.get(key, {}).get(figure, [])))
               for key in keys if samples.get(key, {}).get(figure)]
        if per:
            lines.append(f"{what}, every round in ms, sorted: " + "; ".join(per) + ".")
    lag = wine.get("tick_lag_ms")
    if lag:
        lines.append(f"The tick count (`GetTickCount64`, the clock of the trace's lines and of the test windows' "
                     f"\"at=\") lagged the high-resolution clock by {statistics.median(lag):.1f} ms in the median "
                     f"and by {max(lag):.1f} ms at most, over {len(lag)} reads by wfvisible.exe right after its "
                     "clicks. The rows \"as another program sees them\" and the start-up phases are taken on the "
                     "high-resolution clock; the other times of clicks and starts on the tick count.")
    return [line + "\n" for line in lines]


def main(core_json, wine_json, docs):
    core = core_medians(core_json)
    wine = json.loads(Path(wine_json).read_text())
    docs = Path(docs)
    docs.mkdir(parents=True, exist_ok=True)
    many = wine.get("many_held", 200)
    series = {key: points for key, points in wine.get("click_series", {}).items() if points}
    if series:
        plot(series, docs / PLOT)
    before = wine.get("before_bin")
    minutes = wine.get("seconds", 0) / 60

    def med(points, key):
        values = [p[key] for p in points if key in p]
        return statistics.median(values) if values else 0

    lines = [
        "# Performance",
        "",
        f"Made by `./dev bench` on {date.today().isoformat()}, on this project's machine kind "
        f"({platform.machine()}, 2 cores, shared with other work); the scenarios under Wine took {minutes:.0f} "
        f"minutes. Every figure is a median: {wine.get('rounds', 10)} rounds of each click and start (after "
        f"{wine.get('warm_up', 1)} not counted), two runs of each idle period. In brackets after a time: the middle "
        "half of its rounds (first to third quartile); every sample is in `build/bench/wine.json`.",
        "",
        "Wrenfold is measured beside **the floor**, `wffloor.exe` (`bench/floor/Floor.cpp`, built with the program, "
        "never packaged): the least a tray tool that starts as Wrenfold starts can cost on this machine. It has the "
        "program's manifest (common controls v6) and icon, initialises COM, makes one hidden top-level window and a "
        "main tray icon, and on one thread runs a low-level mouse hook that hides a window on a right click on its "
        "Minimize button (hit-tested as Wrenfold's hooks library does, on the release) behind a tray icon of its own "
        "(the program's icon, the window's title) and shows it again on a left click on that icon; nothing else: no "
        "timer, no settings, no other window. Both run in the same run, alternating: click by click and start by "
        "start (floor, Wrenfold, floor, Wrenfold, each in a Wine desktop of its own with its own test windows), and "
        "program by program twice for the idle periods (each then alone with its desktop, so that the wineserver's "
        "figure is its own)."
        + (f" The \"before\" column is an earlier build (`WF_BEFORE_BIN={before}`), measured in the same run, third "
           "in each turn." if before else ""),
        "",
        "End-to-end times run from the start of xdotool's click, the pointer already in place, until the window "
        "itself logs that it hid or showed (the test windows log it from their window procedure by Wine's tick count, "
        "which runs on the harness's clock). Times inside Wrenfold are its own, from its trace (`WRENFOLD_TIMING=1`: "
        "microseconds from the high-resolution clock); the idle runs go without them. CPU is the scheduler's own "
        "accounting, the first field of `/proc/PID/task/*/schedstat` summed (nanoseconds; 10 ms ticks cannot show "
        "these figures), and its third field, how often a thread got a CPU, gives the wake-ups. Memory is "
        "`/proc/PID/smaps_rollup`: private is `Private_Clean` + `Private_Dirty`, resident is `Rss`. `Private_Clean` "
        "counts pages of files that no other process maps just then, so private memory moves a little with what else "
        "runs on the machine; `Private_Dirty` does not.",
        "",
        "The rows \"as another program sees them\" are timed by `wfvisible.exe` (`bench/visible/Visible.cpp`), "
        "which joins the program's desktop, clicks through `SendInput` where the pointer already waits over the icon, "
        "and polls the window's `IsWindowVisible` every millisecond (`timeBeginPeriod(1)`, `Sleep(1)`), from just "
        "before the input goes in until the first poll that sees the window, on the high-resolution clock "
        "(`QueryPerformanceCounter`; under Wine the Linux monotonic raw clock); the test window notes on the same "
        "clock when its thread is told to show. The start-up phases come from each program's own marks "
        "(`phase NAME us=N`: microseconds since the system made the process, by `GetProcessTimes`).",
        "",
        "## Wrenfold against the floor (Wine)",
        "",
        *the_table(wine),
        "",
        *polled_section(wine),
    ]
    if series:
        sentences = []
        for key, points in series.items():
            early = [p for p in points if p["held_before"] < 10]
            late = [p for p in points if p["held_before"] >= len(points) - 10]
            text = (f"{NAMES.get(key, key)}: the first ten took {fmt_ms(med(early, 'e2e_ms'))} end to end, the last ten "
                    f"{fmt_ms(med(late, 'e2e_ms'))}")
            if any("program_us" in p for p in points):
                text += (f" (the program's handling {fmt_us(med(early, 'program_us'))} and "
                         f"{fmt_us(med(late, 'program_us'))})")
            sentences.append(text)
        lines += [f"Over {many} right clicks in a row, each adding a held window: " + "; ".join(sentences) + ".", "",
                  f"![Click latency against the number of held windows]({PLOT})", ""]
    lines += breakdown_section(wine)
    lines += [
        "## The portable core (Google Benchmark, native)",
        "",
        "| figure | median | command |",
        "|---|---|---|",
    ]
    names = {
        "BM_FindSettings/last_of_1000": "settings lookup by executable, the match last of 1,000 records",
        "BM_FindSettings/none_of_1000": "settings lookup, no match among 1,000 records",
        "BM_LinearWalk/last_of_1000": "for comparison: a plain walk lower-casing every name",
        "BM_WatchPass": "one watch pass over 500 held windows (a desktop that answers at no cost)",
    }
    for name, text in names.items():
        if name in core:
            lines.append(f"| {text} | {fmt_us(core[name] / 1000) if core[name] >= 1000 else f'{core[name]:.0f} ns'} | "
                         "`build/bench/bench/wrenfold_bench` |")
    lines += ["", f"Regenerate with `./dev bench` (about {max(1, round(minutes + 2))} minutes; "
              "`WF_BEFORE_BIN=FOLDER ./dev bench` measures an earlier build's binaries as well).", ""]
    (docs / "performance.md").write_text("\n".join(lines))
    print(docs / "performance.md")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
