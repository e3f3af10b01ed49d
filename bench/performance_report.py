#!/usr/bin/env python3
"""Writes docs/performance.md and its plot from what the benchmarks measured.

    bench/performance_report.py CORE.json WINE.json DOCS_DIR

CORE.json: Google Benchmark's JSON output of wrenfold_bench (with repetitions and aggregates).
WINE.json: the output of bench/wine_scenarios.py."""

import json
import platform
import statistics
import subprocess
import sys
from datetime import date
from pathlib import Path

PLOT = "click-latency.png"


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


def ratio(a, b):
    return f"{a / b:.2f}x" if b else "-"


def plot(series, out_path):
    """Click latency against the number of windows held before the click, as a PNG drawn with
    ImageMagick: end-to-end (dots) and the program's own part up to the hide request (line)."""
    width, height, left, right, top, bottom = 760, 420, 70, 20, 40, 60
    xs = [p["held_before"] for p in series]
    e2e = [p["e2e_ms"] for p in series]
    program = [p["hide_request_us"] / 1000 for p in series]
    x_max = max(xs) or 1
    y_max = max(max(e2e), max(program)) * 1.1 or 1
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
    mvg += ["fill #1f77b4"]
    for x, y in zip(xs, e2e):
        cx, cy = px(x, y)
        mvg.append(f"circle {cx:.1f},{cy:.1f} {cx + 2:.1f},{cy:.1f}")
    line = " ".join(f"{px(x, y)[0]:.1f},{px(x, y)[1]:.1f}" for x, y in zip(xs, program))
    mvg += ["fill none", "stroke #d62728", "stroke-width 1.5", f"polyline {line}", "stroke none"]
    legend_x = width - right - 330
    mvg += ["fill #1f77b4", f"circle {legend_x},{top + 6} {legend_x + 3},{top + 6}", "fill #333333",
            f"text {legend_x + 10},{top + 10} 'end to end: xdotool click until the window hid'",
            "stroke #d62728", "stroke-width 2", f"line {legend_x - 4},{top + 24} {legend_x + 4},{top + 24}",
            "stroke none", "fill #333333", f"text {legend_x + 10},{top + 28} 'program: hook report to hide request'"]
    mvg_path = out_path.with_suffix(".mvg")
    mvg_path.write_text("\n".join(mvg) + "\n")
    try:
        subprocess.run(["convert", f"mvg:{mvg_path}", str(out_path)], check=True, capture_output=True, timeout=60)
    finally:
        mvg_path.unlink(missing_ok=True)


def targets(wine, many):
    """Rows of the targets table: what was aimed at, what was measured, whether it was met."""
    hide_1, hide_n = wine["right_click_1_held_hide_request_us"], wine["right_click_many_held_hide_request_us"]
    e2e_1, e2e_n = wine["right_click_1_held_ms"], wine["right_click_many_held_ms"]
    shell = wine["shell_nim_add_per_icon_ms"]
    bound = max(15.0, 1.2 * shell)
    rows = [
        ("program, hook report to hide request: under 2 ms",
         f"{fmt_us(hide_1)} with 1 held, {fmt_us(hide_n)} with {many}", max(hide_1, hide_n) < 2000),
        (f"... and with {many} held no more than 10 % above 1 held", ratio(hide_n, hide_1), hide_n <= 1.1 * hide_1),
        (f"right click until hidden with {many} held no more than 10 % above 1 held", ratio(e2e_n, e2e_1),
         e2e_n <= 1.1 * e2e_1),
        (f"idle CPU with {many} held under 0.05 % of a core", f"{wine['idle_cpu_percent_many_held']:.3f} %",
         wine["idle_cpu_percent_many_held"] < 0.05),
        (f"\"Minimize all windows to tray\" under 15 ms a window or within 1.2x of NIM_ADD ({fmt_ms(shell)})",
         f"{fmt_ms(wine['minimize_all_per_window_ms'])} ({ratio(wine['minimize_all_per_window_ms'], shell)} of NIM_ADD)",
         wine["minimize_all_per_window_ms"] <= bound),
        (f"resident memory with {many} held under 1.2x that with none",
         ratio(wine["rss_kib_many_held"], wine["rss_kib_0_held"]), wine["rss_kib_many_held"] < 1.2 * wine["rss_kib_0_held"]),
    ]
    return [f"| {what} | {measured} | {'yes' if met else '**no**'} |" for what, measured, met in rows]


def main(core_json, wine_json, docs):
    core = core_medians(core_json)
    wine = json.loads(Path(wine_json).read_text())
    docs = Path(docs)
    docs.mkdir(parents=True, exist_ok=True)
    many = wine.get("many_held", 200)
    series = wine.get("click_series", [])
    if series:
        plot(series, docs / PLOT)
    early = [p for p in series if p["held_before"] < 10]
    late = [p for p in series if p["held_before"] >= len(series) - 10]

    def med(points, key):
        return statistics.median(p[key] for p in points) if points else 0

    lines = [
        "# Performance",
        "",
        f"Made by `./dev bench` on {date.today().isoformat()}, on this project's machine kind "
        f"({platform.machine()}, 2 cores). Every figure is a median over repeated runs. Figures marked "
        "**Wine** come from the real `wrenfold.exe` under Wine on Xvfb, driven by real xdotool input "
        "(`bench/wine_scenarios.py`); the rest from Google Benchmark on the portable core (`bench/`).",
        "",
        "Program times are the program's own, from its trace (`WRENFOLD_TIMING=1`: microseconds from the "
        "high-resolution clock). End-to-end times run from the start of xdotool's click, the pointer already "
        "in place, until the window itself logs that it hid or showed (the test windows log it from their "
        "window procedure, by Wine's tick count, which runs on the harness's clock).",
        "",
        "## Against the targets",
        "",
        "| target | measured | met |",
        "|---|---|---|",
        *targets(wine, many),
        "",
        "## Start-up (Wine)",
        "",
        "| figure | median | command |",
        "|---|---|---|",
        f"| launch until the tray icon is there | {fmt_ms(wine['startup_to_icon_ms'])} | "
        "`bench/wine_scenarios.py OUT --only StartUp` |",
        f"| of which inside the program (first line of its trace to the icon) | "
        f"{fmt_ms(wine['startup_inside_ms'])} | the same |",
        "",
        f"## A click, with 1 and with {many} windows held (Wine)",
        "",
        f"| figure | 1 held | {many} held | ratio | command |",
        "|---|---|---|---|---|",
        f"| right click on Minimize until hidden, end to end | {fmt_ms(wine['right_click_1_held_ms'])} | "
        f"{fmt_ms(wine['right_click_many_held_ms'])} | "
        f"{ratio(wine['right_click_many_held_ms'], wine['right_click_1_held_ms'])} | "
        "`bench/wine_scenarios.py OUT --only Clicks` |",
        f"| of which the program, hook report to hide request | "
        f"{fmt_us(wine['right_click_1_held_hide_request_us'])} | "
        f"{fmt_us(wine['right_click_many_held_hide_request_us'])} | "
        f"{ratio(wine['right_click_many_held_hide_request_us'], wine['right_click_1_held_hide_request_us'])} | "
        "the same |",
        f"| the program's whole handling of the report (way back included) | "
        f"{fmt_us(wine['right_click_1_held_program_us'])} | {fmt_us(wine['right_click_many_held_program_us'])} | "
        f"{ratio(wine['right_click_many_held_program_us'], wine['right_click_1_held_program_us'])} | the same |",
        f"| click on the window's tray icon until shown, end to end | {fmt_ms(wine['icon_click_1_held_ms'])} | "
        f"{fmt_ms(wine['icon_click_many_held_ms'])} | "
        f"{ratio(wine['icon_click_many_held_ms'], wine['icon_click_1_held_ms'])} | the same |",
        "",
        f"Over {len(series)} right clicks in a row, each adding a held window: the first ten took "
        f"{fmt_ms(med(early, 'e2e_ms'))} end to end (program {fmt_us(med(early, 'program_us'))}), the last ten "
        f"{fmt_ms(med(late, 'e2e_ms'))} (program {fmt_us(med(late, 'program_us'))}).",
        "",
        f"![Click latency against the number of held windows]({PLOT})",
        "",
        f"## Idle, and memory (Wine, {wine.get('idle_seconds', 60)} s each)",
        "",
        f"| figure | 0 held | {many} held | command |",
        "|---|---|---|---|",
        f"| CPU of the program's process, % of one core | {wine['idle_cpu_percent_0_held']:.3f} % | "
        f"{wine['idle_cpu_percent_many_held']:.3f} % | `bench/wine_scenarios.py OUT --only Bulk` |",
        f"| CPU of the wineserver meanwhile (all of the desktop's programs) | "
        f"{wine['idle_wineserver_cpu_percent_0_held']:.3f} % | {wine['idle_wineserver_cpu_percent_many_held']:.3f} % | "
        "the same |",
        f"| one pass of the half-second watch | - | {fmt_us(wine['watch_pass_us_many_held'])} | "
        "`... --only Clicks` |",
        f"| resident memory of the program's process | {wine['rss_kib_0_held'] / 1024:.1f} MiB | "
        f"{wine['rss_kib_many_held'] / 1024:.1f} MiB ({ratio(wine['rss_kib_many_held'], wine['rss_kib_0_held'])}) | "
        "`... --only Bulk` |",
        "",
        "Idle is not free with windows held, under Wine: every half second the watch asks each held window "
        "one question (its style: is it visible again, is it minimized), and Wine answers each such question "
        "about another program's window with a round trip to the wineserver "
        f"(about {wine['watch_pass_us_many_held'] / many:.1f} µs a window here). Nothing could be waited on "
        "instead: under Wine an out-of-context `SetWinEventHook` reports no window being shown or hidden, and "
        "`RegisterShellHookWindow` fails. With no window held the watch asks nothing. The 0-held wineserver "
        f"figure is taken with the {many} test windows on the screen, before they are put away: it is the "
        "desktop's cost with them showing, not Wrenfold's.",
        "",
        f"## The commands over all windows, {many} windows of one program (Wine)",
        "",
        "| figure | per window | command |",
        "|---|---|---|",
        f"| \"Minimize all windows to tray\" | {fmt_ms(wine['minimize_all_per_window_ms'])} | "
        "`bench/wine_scenarios.py OUT --only Bulk` |",
        f"| \"Hide all windows to tray\" | {fmt_ms(wine['hide_all_per_window_ms'])} | the same |",
        f"| \"Restore all windows\" | {fmt_ms(wine['restore_all_per_window_ms'])} | the same |",
        f"| the shell's own NIM_ADD, {many} icons one by one, mean (median) | "
        f"{fmt_ms(wine['shell_nim_add_per_icon_ms'])} ({fmt_us(wine['shell_nim_add_median_us'])}) | "
        f"`wfdrive tray-add-cost {many}` |",
        "",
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
    lines += ["", "Regenerate with `./dev bench` (about ten minutes: the Wine scenarios idle for two of them).", ""]
    (docs / "performance.md").write_text("\n".join(lines))
    print(docs / "performance.md")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
