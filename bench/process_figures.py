"""What a running Wine program costs, read from Linux: CPU by the scheduler's own accounting, memory
from /proc/PID/smaps_rollup, threads, and where the memory goes.

Under Wine a Windows process is one Linux process, and a Windows address is the same address in it,
so wfmemmap.exe (the names of the modules, thread stacks and heaps, as Windows sees them) and
/proc/PID/smaps and /proc/PID/pagemap (the sizes) describe the same memory."""

import json
import os
import re
import struct
from pathlib import Path

PAGE = os.sysconf("SC_PAGE_SIZE")
# Wine puts what Windows allocates (images it copies, stacks, heaps, TEBs) low in the address space;
# the Linux side (malloc's arenas of Wine's Unix libraries, their data) lies high, where the kernel
# hands out mappings from the top down.
UNIX_SIDE_FROM = 0x7F0000000000


def _tasks(pid):
    try:
        return os.listdir(f"/proc/{pid}/task")
    except OSError:
        return []


def schedstat(pids):
    """(nanoseconds on a CPU, timeslices run) summed over every thread of these processes so far: the
    scheduler's own accounting, exact where utime and stime count 10 ms ticks."""
    on_cpu = slices = 0
    for pid in pids:
        for task in _tasks(pid):
            try:
                fields = Path(f"/proc/{pid}/task/{task}/schedstat").read_text().split()
            except OSError:
                continue  # the thread ended meanwhile
            on_cpu += int(fields[0])
            slices += int(fields[2])
    return on_cpu, slices


def thread_schedstat(pids):
    """{thread id: (nanoseconds on a CPU, timeslices run)} for every thread of these processes."""
    found = {}
    for pid in pids:
        for task in _tasks(pid):
            try:
                fields = Path(f"/proc/{pid}/task/{task}/schedstat").read_text().split()
            except OSError:
                continue
            found[int(task)] = (int(fields[0]), int(fields[2]))
    return found


def thread_count(pids):
    return sum(len(_tasks(pid)) for pid in pids)


def rollup(pids):
    """{"private_kib", "private_dirty_kib", "rss_kib"} summed over the processes: Private_Clean +
    Private_Dirty, Private_Dirty alone, and Rss, of /proc/PID/smaps_rollup.

    Private_Clean is pages of files that no other process has mapped just now: it changes with what
    else runs on the machine. Private_Dirty does not."""
    private = dirty = rss = 0
    for pid in pids:
        try:
            text = Path(f"/proc/{pid}/smaps_rollup").read_text()
        except OSError:
            continue
        fields = {m[1]: int(m[2]) for m in re.finditer(r"^(\w+):\s+(\d+) kB", text, re.M)}
        private += fields.get("Private_Clean", 0) + fields.get("Private_Dirty", 0)
        dirty += fields.get("Private_Dirty", 0)
        rss += fields.get("Rss", 0)
    return {"private_kib": private, "private_dirty_kib": dirty, "rss_kib": rss}


def mappings(pid):
    """The mappings of /proc/PID/smaps: start, end, perms, path ("" when anonymous), rss and private
    (KiB)."""
    found = []
    current = None
    for line in Path(f"/proc/{pid}/smaps").read_text().splitlines():
        head = re.match(r"^([0-9a-f]+)-([0-9a-f]+) (\S+) \S+ \S+ \d+\s*(.*)$", line)
        if head:
            current = {"start": int(head[1], 16), "end": int(head[2], 16), "perms": head[3], "path": head[4].strip(),
                       "rss": 0, "private": 0}
            found.append(current)
            continue
        field = re.match(r"^(\w+):\s+(\d+) kB", line)
        if field and current is not None:
            if field[1] == "Rss":
                current["rss"] = int(field[2])
            elif field[1] in ("Private_Clean", "Private_Dirty"):
                current["private"] += int(field[2])
    return found


def present_kib(pid, start, end):
    """KiB of [start, end) that are in memory, page by page (/proc/PID/pagemap): splits a mapping
    that holds more than one thing."""
    first, last = start // PAGE, (end + PAGE - 1) // PAGE
    if last <= first:
        return 0
    with open(f"/proc/{pid}/pagemap", "rb") as pagemap:
        pagemap.seek(first * 8)
        data = pagemap.read((last - first) * 8)
    entries = struct.unpack(f"<{len(data) // 8}Q", data)
    return sum(1 for entry in entries if entry >> 63) * PAGE // 1024


def windows_layout(lines):
    """wfmemmap.exe's JSON lines as {"modules": [...], "threads": [...], "heaps": [...]}."""
    layout = {"modules": [], "threads": [], "heaps": []}
    for line in lines:
        if not line.strip():
            continue
        entry = json.loads(line)
        if "module" in entry:
            layout["modules"].append(entry)
        elif "thread" in entry:
            layout["threads"].append(entry)
        elif "heap" in entry:
            layout["heaps"].append(entry["heap"])
    return layout


def _basename(path):
    return re.split(r"[\\/]", path)[-1]


def breakdown(pid, layout, own_folder):
    """Where the process's private memory goes, in KiB, and its resident memory.

    own_folder: the Windows path of the folder the program runs from; modules there are its own.
    Returns {"parts": [{"part", "private_kib", "rss_kib", "detail"}], "largest": [...],
    "total_private_kib", "total_rss_kib"}."""
    maps = mappings(pid)
    own_folder = own_folder.rstrip("\\").lower()
    claimed = []  # (start, end): ranges of anonymous mappings already counted in a part
    parts = []

    def part(key, name, private, rss, detail=""):
        parts.append({"key": key, "part": name, "private_kib": private, "rss_kib": rss, "detail": detail})

    def anonymous_in(start, end):
        """KiB present in the anonymous memory of [start, end)."""
        total = 0
        for m in maps:
            if m["path"] or m["end"] <= start or m["start"] >= end:
                continue
            lo, hi = max(m["start"], start), min(m["end"], end)
            total += present_kib(pid, lo, hi)
        claimed.append((start, end))
        return total

    # The program's own modules: under Wine an image whose sections are not page-aligned in the file
    # (mingw's are 512-byte aligned) is copied into anonymous memory, all of it private.
    own = [m for m in layout["modules"] if m["module"].lower().startswith(own_folder + "\\")]
    own_kib = {}
    own_rss = 0
    for module in own:
        name = _basename(module["module"])
        kib = anonymous_in(module["base"], module["base"] + module["size"])
        # Whatever Wine maps of the file itself (a header, say).
        from_file = [m for m in maps if m["path"] and _basename(m["path"]).lower() == name.lower()]
        own_kib[name] = kib + sum(m["private"] for m in from_file)
        own_rss += kib + sum(m["rss"] for m in from_file)
    part("own_images", "the program's own images (copied into memory by Wine)", sum(own_kib.values()), own_rss,
         ", ".join(f"{name} {kib} KiB" for name, kib in own_kib.items()))

    wine_images = {}
    for module in layout["modules"]:
        if module in own:
            continue
        kib = anonymous_in(module["base"], module["base"] + module["size"])
        if kib:
            wine_images[_basename(module["module"])] = kib
    part("wine_images", "Wine's DLLs held in anonymous memory", sum(wine_images.values()),
         sum(wine_images.values()),
         ", ".join(f"{name} {kib} KiB" for name, kib in sorted(wine_images.items(), key=lambda item: -item[1])[:6]))

    stacks = []
    for thread in layout["threads"]:
        stacks.append(anonymous_in(thread["stack_low"], thread["stack_high"]))
    part("stacks", "thread stacks", sum(stacks), sum(stacks),
         f"{len(stacks)} threads: " + ", ".join(f"{kib} KiB" for kib in stacks))

    heap_kib = 0
    for heap in layout["heaps"]:
        holder = next((m for m in maps if not m["path"] and m["start"] <= heap < m["end"]), None)
        if holder and not any(lo <= holder["start"] and holder["end"] <= hi for lo, hi in claimed):
            heap_kib += anonymous_in(holder["start"], holder["end"])
    part("heaps", "Windows heaps (the region holding each heap's start)", heap_kib, heap_kib,
         f"{len(layout['heaps'])} heaps known")

    def unclaimed_anonymous(m):
        """Private KiB of an anonymous mapping outside the ranges counted above."""
        inside = 0
        for lo, hi in claimed:
            if lo < m["end"] and hi > m["start"]:
                inside += present_kib(pid, max(lo, m["start"]), min(hi, m["end"]))
        return max(0, m["private"] - inside), max(0, m["rss"] - inside)

    windows_side = [unclaimed_anonymous(m) for m in maps
                    if not m["path"] and m["start"] < UNIX_SIDE_FROM]
    part("windows_anonymous", "other anonymous memory, Windows side (heap growth, large blocks, TEBs, Wine's "
         "kernel stacks)", sum(p for p, _ in windows_side), sum(r for _, r in windows_side))
    unix_side = [(m["private"], m["rss"]) for m in maps
                 if (not m["path"] and m["start"] >= UNIX_SIDE_FROM) or m["path"] == "[heap]"]
    part("unix_anonymous", "Unix side: [heap] and anonymous memory of Wine's Unix libraries (X11, fonts, malloc)",
         sum(p for p, _ in unix_side), sum(r for _, r in unix_side))
    special = [(m["private"], m["rss"]) for m in maps if m["path"].startswith("[") and m["path"] != "[heap]"]

    def by_file(predicate):
        files = {}
        for m in maps:
            if m["path"] and not m["path"].startswith("[") and not is_own(m["path"]) and predicate(m["path"]):
                entry = files.setdefault(_basename(m["path"]), [0, 0])
                entry[0] += m["private"]
                entry[1] += m["rss"]
        return files

    own_names = {_basename(m["module"]).lower() for m in own}

    def is_windows_dll(path):
        return "/x86_64-windows/" in path or path.lower().endswith((".dll", ".drv", ".exe", ".ocx"))

    def is_own(path):
        return _basename(path).lower() in own_names

    dlls = by_file(is_windows_dll)
    libraries = by_file(lambda path: not is_windows_dll(path) and re.search(r"\.so(\.|$)", path) is not None)
    others = by_file(lambda path: not is_windows_dll(path) and re.search(r"\.so(\.|$)", path) is None)
    for key, name, files in (("dlls", "Wine's Windows DLLs, mapped from their files", dlls),
                             ("libraries", "Unix libraries", libraries),
                             ("files", "other files (locale, code pages, theme, fonts)", others)):
        top = sorted(files.items(), key=lambda item: (-item[1][0], -item[1][1]))[:6]
        part(key, name, sum(v[0] for v in files.values()), sum(v[1] for v in files.values()),
             f"{len(files)} files; the most private (private/resident KiB): "
             + ", ".join(f"{n} {v[0]}/{v[1]}" for n, v in top))
    part("unix_special", "the Linux side's own stack and the like ([stack], [vdso])", sum(p for p, _ in special),
         sum(r for _, r in special))

    largest = sorted(maps, key=lambda m: -m["private"])[:12]
    total = rollup([pid])
    # smaps, pagemap and smaps_rollup are read one after another: what the process did meanwhile.
    part("unattributed", "changed between the reads", total["private_kib"] - sum(p["private_kib"] for p in parts),
         total["rss_kib"] - sum(p["rss_kib"] for p in parts))
    return {
        "parts": parts,
        "largest": [{"start": m["start"], "size_kib": (m["end"] - m["start"]) // 1024, "private_kib": m["private"],
                     "perms": m["perms"], "what": describe(m, layout, own_folder)} for m in largest],
        "files": {name: {"private_kib": v[0], "rss_kib": v[1]} for name, v in {**dlls, **libraries}.items()},
        "total_private_kib": total["private_kib"],
        "total_rss_kib": total["rss_kib"],
    }


def describe(mapping, layout, own_folder):
    """What a mapping is: its file, or what of the Windows layout lies in it."""
    if mapping["path"]:
        return mapping["path"]
    start, end = mapping["start"], mapping["end"]
    for module in layout["modules"]:
        if module["base"] <= start < module["base"] + module["size"]:
            return f"image of {_basename(module['module'])}"
    for thread in layout["threads"]:
        if thread["stack_low"] < end and thread["stack_high"] > start:
            return f"stack of thread {thread['thread']} (and Wine's kernel stack above it)"
    for heap in layout["heaps"]:
        if start <= heap < end:
            return "heap"
    return "anonymous, " + ("Unix side" if start >= UNIX_SIDE_FROM else "Windows side")
