#!/usr/bin/env python3
"""Packs the built program for users. Usage: tools/package.py BIN_DIR OUT_DIR

OUT_DIR is emptied and gets:
  wrenfold-<version>-win64.zip          wrenfold.exe and wfnhooks.dll, stripped, and a short read-me
  wrenfold-<version>-win64-symbols.zip  their debugging information, for reading crash reports
The binaries name their symbol files (a GNU debug link), so a debugger finds them side by side."""

import re
import shutil
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

README = """\
Wrenfold {version} for 64-bit Windows (Windows 7 or later)

Wrenfold puts other programs' windows away and brings them back.

Installing
  Unpack wrenfold.exe and wfnhooks.dll into one folder of your choice (they must stay side by side)
  and start wrenfold.exe. It needs no installation, no administrator rights and no other files.
  Its icon appears in the notification area; at first start it also makes a shortcut in your
  Startup folder, so that it starts at logon (untick "Start Wrenfold at logon" to stop that).

Using
  - Right click on a window's Minimize button: the window goes to the notification area with an
    icon of its own (or, if you chose "Hide", behind an entry at the top of Wrenfold's menu).
    A left click on that icon or entry brings it back.
  - Right click on a window's Close button: the window is hidden behind a menu entry.
  - Shift + right click on a title bar: to the notification area.
  - Right-click Wrenfold's own icon for its menu ("Restore all windows", "Exit Wrenfold", ...);
    double-click it for the settings window.
  Exiting Wrenfold brings every window back, and so does its next start should it ever be killed.

Settings are kept in wrenfold.ini in
  %HOMEDRIVE%%HOMEPATH%\\Local Settings\\Application Data\\Pellbrook\\QuillmoorUtilities\\
or beside wrenfold.exe when it runs from a removable drive.

Uninstalling
  Exit Wrenfold from its menu, delete the two files, the shortcut "Wrenfold" in your Startup folder
  and, if you like, the settings folder above.
"""


def version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(Wrenfold VERSION ([0-9.]+)", text).group(1)


def tool(name):
    """A binutils tool for the Windows binaries."""
    found = shutil.which(f"x86_64-w64-mingw32-{name}")
    if not found:
        sys.exit(f"x86_64-w64-mingw32-{name} is missing (Debian: binutils-mingw-w64-x86-64)")
    return found


def split_symbols(binary, stripped, symbols):
    """`stripped`: the binary without its debugging information or symbols; `symbols`: those alone."""
    subprocess.run([tool("objcopy"), "--only-keep-debug", str(binary), str(symbols)], check=True)
    subprocess.run([tool("objcopy"), "--strip-all", f"--add-gnu-debuglink={symbols}", str(binary), str(stripped)],
                   check=True, cwd=symbols.parent)


def empty(folder):
    folder.mkdir(parents=True, exist_ok=True)
    for entry in folder.iterdir():
        if entry.is_dir() and not entry.is_symlink():
            shutil.rmtree(entry)
        else:
            entry.unlink()


def main(bin_dir, out_dir):
    bin_dir, out_dir = Path(bin_dir).resolve(), Path(out_dir).resolve()
    files = [bin_dir / "wrenfold.exe", bin_dir / "wfnhooks.dll"]
    missing = [str(f) for f in files if not f.is_file()]
    if missing:
        sys.exit(f"not built: {', '.join(missing)}")
    ver = version()
    empty(out_dir)
    archive = out_dir / f"wrenfold-{ver}-win64.zip"
    symbols_archive = out_dir / f"wrenfold-{ver}-win64-symbols.zip"
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        with zipfile.ZipFile(archive, "w", compression=zipfile.ZIP_DEFLATED, compresslevel=9) as zf, \
                zipfile.ZipFile(symbols_archive, "w", compression=zipfile.ZIP_DEFLATED, compresslevel=9) as symbols:
            for f in files:
                stripped, debug = work / f.name, work / f"{f.name}.debug"
                split_symbols(f, stripped, debug)
                zf.write(stripped, f.name)
                symbols.write(debug, debug.name)
            # Windows users read text with CR LF line ends.
            zf.writestr("README.txt", README.format(version=ver).replace("\n", "\r\n"))
    print(archive)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
