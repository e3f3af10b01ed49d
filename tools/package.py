#!/usr/bin/env python3
"""Packs the built program for users. Usage: tools/package.py BIN_DIR OUT_DIR

OUT_DIR is emptied and gets:
  wrenfold-<version>-win64.zip          wrenfold.exe, wfnhooks.dll and wrenfoldc.exe, stripped, and a short read-me
  wrenfold-<version>-win64-symbols.zip  their debugging information, for reading crash reports
  SHA256SUMS                            the two archives' SHA-256, as sha256sum writes and checks them
  winget/                               a winget manifest set (version, installer, en-US locale) for the zip
  scoop/wrenfold.json                   a Scoop app manifest for the zip
The binaries name their symbol files (a GNU debug link), so a debugger finds them side by side.
The version is the project's, from CMakeLists.txt, and CHANGELOG.md must have its section; the manifests
name the zip at its download address (DOWNLOAD_URL), where it is to be published as it is."""

import hashlib
import json
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# Who publishes what, and where the zip is downloaded from once it is published.
PACKAGE_ID = "Pellbrook.Wrenfold"
PUBLISHER = "Pellbrook"
PUBLISHER_URL = "https://www.pellbrook.com/"
PROJECT_URL = "https://github.com/pellbrook/wrenfold"
DOWNLOAD_URL = PROJECT_URL + "/releases/download/v{version}/{archive}"
LICENSE = "Proprietary"
COPYRIGHT = "Copyright (C) Pellbrook"
SHORT_DESCRIPTION = ("Puts other programs' windows away, to the notification area or behind its tray menu, "
                     "and brings them back as they were.")
COMMAND = "wrenfold"  # what winget's and Scoop's links to the console companion are called
# The command is the console companion: shells wait for it and see its exit code, which they never
# do for the GUI program. Shortcuts (Scoop's Start menu entry, the Startup one) start wrenfold.exe.
COMMAND_TARGET = "wrenfoldc.exe"
WINGET_MANIFEST_VERSION = "1.12.0"
WINGET_SCHEMA = "https://aka.ms/winget-manifest.{kind}.{version}.schema.json"  # kind in lower case

README = """\
Wrenfold {version} for 64-bit Windows (Windows 7 or later)

Wrenfold puts other programs' windows away and brings them back.

Installing
  Unpack wrenfold.exe, wfnhooks.dll and wrenfoldc.exe into one folder of your choice (they must
  stay side by side) and start wrenfold.exe. It needs no installation, no administrator rights and
  no other files.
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

Command line
  From cmd, PowerShell or a script, call wrenfoldc (the console companion): the shell waits for it
  and gets its exit code, which it never does for wrenfold.exe. "wrenfoldc /help" lists the
  commands, e.g. wrenfoldc /tray "* - Notepad", wrenfoldc /restoreall.

Settings are kept in wrenfold.ini in
  %HOMEDRIVE%%HOMEPATH%\\Local Settings\\Application Data\\Pellbrook\\QuillmoorUtilities\\
or beside wrenfold.exe when it runs from a removable drive.

Uninstalling
  Exit Wrenfold from its menu, delete the three files, the shortcut "Wrenfold" in your Startup folder
  and, if you like, the settings folder above.
"""


def version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(Wrenfold VERSION ([0-9.]+)", text).group(1)


def release_date(ver):
    """The date of this version's section in CHANGELOG.md ("## [1.2.3.4] - 2026-01-31"): a release is
    not packed without its notes."""
    found = re.search(rf"^## \[{re.escape(ver)}\] - (\d{{4}}-\d{{2}}-\d{{2}})$", (ROOT / "CHANGELOG.md").read_text(),
                      re.MULTILINE)
    if not found:
        sys.exit(f"CHANGELOG.md has no section \"## [{ver}] - YYYY-MM-DD\" for the version packed")
    return found.group(1)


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


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 16), b""):
            digest.update(block)
    return digest.hexdigest()


_YAML_WORDS = {"y", "n", "yes", "no", "true", "false", "on", "off", "null"}


def yaml_scalar(value):
    """A string as a YAML scalar that reads back as that string: plain where that is safe, else in
    double quotes (a JSON string is a valid YAML one). A version such as 1.10 would otherwise be read
    as a number, and a text with ": " as a mapping."""
    plain = re.fullmatch(r"[A-Za-z]([A-Za-z0-9 ._/:+()-]*[A-Za-z0-9._/)-])?", value)
    if plain and ": " not in value and value.lower() not in _YAML_WORDS:
        return value
    return json.dumps(value, ensure_ascii=False)


def yaml_document(kind, fields):
    """A winget manifest: a schema line for editors, then the fields in order. A value is a string,
    a bool, a list of strings or a list of mappings of strings."""
    lines = [f"# yaml-language-server: $schema={WINGET_SCHEMA.format(kind=kind.lower(), version=WINGET_MANIFEST_VERSION)}",
             ""]
    for key, value in fields:
        if isinstance(value, bool):
            lines.append(f"{key}: {'true' if value else 'false'}")
        elif isinstance(value, str):
            lines.append(f"{key}: {yaml_scalar(value)}")
        else:
            lines.append(f"{key}:")
            for item in value:
                if isinstance(item, str):
                    lines.append(f"- {yaml_scalar(item)}")
                    continue
                for i, (name, text) in enumerate(item.items()):
                    lines.append(f"{'- ' if i == 0 else '  '}{name}: {yaml_scalar(text)}")
    return "\n".join(lines) + "\n"


def winget_manifests(ver, url, digest, date):
    """The multi-file manifest set for the zip: file name to text. winget installs the zip as a
    portable package: it unpacks it whole into a folder of its own and links the command to the
    console companion there (or puts that folder on the PATH where it cannot make links); the
    companion finds wrenfold.exe, and the program wfnhooks.dll, beside their own files either way."""
    head = [("PackageIdentifier", PACKAGE_ID), ("PackageVersion", ver)]
    tail = [("ManifestVersion", WINGET_MANIFEST_VERSION)]
    return {
        f"{PACKAGE_ID}.yaml": yaml_document("version", head + [
            ("DefaultLocale", "en-US"),
            ("ManifestType", "version")] + tail),
        f"{PACKAGE_ID}.installer.yaml": yaml_document("installer", head + [
            ("InstallerType", "zip"),
            ("NestedInstallerType", "portable"),
            ("NestedInstallerFiles", [{"RelativeFilePath": COMMAND_TARGET, "PortableCommandAlias": COMMAND}]),
            ("Commands", [COMMAND]),
            ("ReleaseDate", date),
            ("Installers", [{"Architecture": "x64", "InstallerUrl": url, "InstallerSha256": digest.upper()}]),
            ("ManifestType", "installer")] + tail),
        f"{PACKAGE_ID}.locale.en-US.yaml": yaml_document("defaultLocale", head + [
            ("PackageLocale", "en-US"),
            ("Publisher", PUBLISHER),
            ("PublisherUrl", PUBLISHER_URL),
            ("PackageName", "Wrenfold"),
            ("PackageUrl", PROJECT_URL),
            ("License", LICENSE),
            ("Copyright", COPYRIGHT),
            ("ShortDescription", SHORT_DESCRIPTION),
            ("Moniker", COMMAND),
            ("Tags", ["minimize", "notification-area", "system-tray", "tray", "windows"]),
            ("ReleaseNotesUrl", f"{PROJECT_URL}/blob/v{ver}/CHANGELOG.md"),
            ("ManifestType", "defaultLocale")] + tail),
    }


def scoop_manifest(ver, url, digest):
    """Scoop unpacks the zip into the app's version folder; `bin` puts a shim named wrenfold for the
    console companion on the PATH and `shortcuts` a Start menu entry for the program. Nothing is persisted: the settings live in the user's
    profile, not beside the program."""
    return json.dumps({
        "version": ver,
        "description": SHORT_DESCRIPTION,
        "homepage": PROJECT_URL,
        "license": LICENSE,
        "url": url,
        "hash": digest,
        "bin": [[COMMAND_TARGET, COMMAND]],
        "shortcuts": [["wrenfold.exe", "Wrenfold"]],
    }, indent=4) + "\n"


def main(bin_dir, out_dir):
    bin_dir, out_dir = Path(bin_dir).resolve(), Path(out_dir).resolve()
    files = [bin_dir / "wrenfold.exe", bin_dir / "wfnhooks.dll", bin_dir / COMMAND_TARGET]
    missing = [str(f) for f in files if not f.is_file()]
    if missing:
        sys.exit(f"not built: {', '.join(missing)}")
    ver = version()
    date = release_date(ver)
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

    digests = {a.name: sha256(a) for a in (archive, symbols_archive)}
    (out_dir / "SHA256SUMS").write_text("".join(f"{digest}  {name}\n" for name, digest in digests.items()))
    url = DOWNLOAD_URL.format(version=ver, archive=archive.name)
    (out_dir / "winget").mkdir()
    for name, text in winget_manifests(ver, url, digests[archive.name], date).items():
        (out_dir / "winget" / name).write_text(text, encoding="utf-8")
    (out_dir / "scoop").mkdir()
    (out_dir / "scoop" / "wrenfold.json").write_text(scoop_manifest(ver, url, digests[archive.name]), encoding="utf-8")
    print(archive)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
