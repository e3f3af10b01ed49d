"""The package users download: unpacked anywhere, or installed by winget or Scoop from the manifests
beside it, it runs as it is."""

import hashlib
import json
import re
import shutil
import struct
import subprocess
import sys
import unittest
import zipfile

import yaml

import harness
from harness import E2ETestCase, wait_for, windows_path
from program import Wrenfold, data_folder, startup_shortcut, write_settings

PACKAGE_ID = "Pellbrook.Wrenfold"
BINARIES = ("wrenfold.exe", "wfnhooks.dll", "wrenfoldc.exe")
WINGET_FILES = {"version": f"{PACKAGE_ID}.yaml", "installer": f"{PACKAGE_ID}.installer.yaml",
                "defaultLocale": f"{PACKAGE_ID}.locale.en-US.yaml"}


def project_version():
    return re.search(r"project\(Wrenfold VERSION ([0-9.]+)", (harness.REPO / "CMakeLists.txt").read_text()).group(1)


def pack(dist):
    """Runs the packing into dist; returns the zip's path as it prints it."""
    done = subprocess.run([sys.executable, str(harness.REPO / "tools" / "package.py"), str(harness.bin_dir()),
                           str(dist)], capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise AssertionError(f"packing failed: {done.stderr}")
    return done.stdout.strip()


def section_names(pe):
    """The section names of a PE image, long ones (".gnu_debuglink", ".debug_info") looked up in its
    string table."""
    offset = struct.unpack_from("<I", pe, 0x3C)[0]
    assert pe[offset:offset + 4] == b"PE\0\0", "not a PE image"
    count, symbols_at, symbol_count, optional_size = struct.unpack_from("<2xHxxxxIIH", pe, offset + 4)
    strings = symbols_at + 18 * symbol_count
    table = offset + 24 + optional_size
    names = []
    for i in range(count):
        name = pe[table + 40 * i:table + 40 * i + 8].rstrip(b"\0")
        if name.startswith(b"/") and symbols_at:
            start = strings + int(name[1:])
            name = pe[start:pe.index(b"\0", start)]
        names.append(name.decode("latin-1"))
    return names


class Package(E2ETestCase):
    def test_the_unpacked_zip_runs_with_its_hooks(self):
        dist = self.tmp / "dist"
        (dist / "winget").mkdir(parents=True)
        (dist / "wrenfold-0.9-win64.zip").write_bytes(b"an older release")
        (dist / "winget" / f"{PACKAGE_ID}.locale.de-DE.yaml").write_text("an older locale\n")
        archive = pack(dist)
        version = project_version()
        self.assertTrue(archive.endswith(f"wrenfold-{version}-win64.zip"), archive)
        # Written anew: nothing of an earlier packing stays beside it.
        self.assertEqual(sorted(str(p.relative_to(dist)) for p in dist.rglob("*") if p.is_file()),
                         sorted(["SHA256SUMS", "scoop/wrenfold.json", f"wrenfold-{version}-win64-symbols.zip",
                                 f"wrenfold-{version}-win64.zip", *(f"winget/{n}" for n in WINGET_FILES.values())]))
        # The program, its hooks library and the console companion, with room to grow.
        self.assertLessEqual((dist / f"wrenfold-{version}-win64.zip").stat().st_size, 600 * 1024)
        unpacked = self.tmp / "Downloads" / "wrenfold"
        with zipfile.ZipFile(archive) as zf:
            self.assertEqual(sorted(zf.namelist()), ["README.txt", "wfnhooks.dll", "wrenfold.exe", "wrenfoldc.exe"])
            self.assertIn(version, zf.read("README.txt").decode())
            for binary in BINARIES:
                names = section_names(zf.read(binary))
                self.assertIn(".text", names)
                self.assertEqual([n for n in names if n.startswith(".debug")], [], f"{binary}: {names}")
                self.assertIn(".gnu_debuglink", names)
            zf.extractall(unpacked)
        # The symbols are those of the very binaries shipped, for reading their crash reports.
        with zipfile.ZipFile(dist / f"wrenfold-{version}-win64-symbols.zip") as zf:
            self.assertEqual(sorted(zf.namelist()), sorted(f"{binary}.debug" for binary in BINARIES))
            for binary in BINARIES:
                self.assertIn(f"{binary}.debug".encode(), (unpacked / binary).read_bytes())  # its debug link
                self.assertIn(".debug_info", section_names(zf.read(f"{binary}.debug")))

        shutil.rmtree(data_folder(), ignore_errors=True)
        startup_shortcut().unlink(missing_ok=True)
        self.addCleanup(shutil.rmtree, data_folder(), True)
        write_settings()
        program = Wrenfold(self, self.desktop(), folder=self.tmp / "unused")
        program.start(windows_path(unpacked / "wrenfold.exe"))
        # The hooks library came from beside the unpacked program and took its place.
        self.assertIn("hooks registered", program.trace_texts())
        program.open_menu_by_message()
        program.close_menu()
        program.exit_by_message()

    def test_the_manifests_and_the_sums_name_the_zip_by_its_hash(self):
        dist = self.tmp / "dist"
        archive = pack(dist)
        version = project_version()
        digest = hashlib.sha256((dist / f"wrenfold-{version}-win64.zip").read_bytes()).hexdigest()
        with zipfile.ZipFile(archive) as zf:
            at_root = set(zf.namelist())

        # SHA256SUMS as sha256sum itself checks it, over both downloads.
        checked = subprocess.run(["sha256sum", "--check", "--strict", "SHA256SUMS"], cwd=dist, capture_output=True,
                                 text=True, timeout=60)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        self.assertEqual(sorted(line.split("  ")[1] for line in (dist / "SHA256SUMS").read_text().splitlines()),
                         [f"wrenfold-{version}-win64-symbols.zip", f"wrenfold-{version}-win64.zip"])
        self.assertIn(f"{digest}  wrenfold-{version}-win64.zip", (dist / "SHA256SUMS").read_text().splitlines())

        # winget: three files of one package and version, each a YAML mapping of its manifest type.
        manifests = {}
        for kind, name in WINGET_FILES.items():
            with self.subTest(manifest=name):
                text = (dist / "winget" / name).read_text(encoding="utf-8")
                manifest = yaml.safe_load(text)
                self.assertIsInstance(manifest, dict)
                self.assertEqual(manifest["ManifestType"], kind)
                self.assertEqual(manifest["ManifestVersion"], "1.12.0")
                self.assertEqual(manifest["PackageIdentifier"], PACKAGE_ID)
                self.assertEqual(manifest["PackageVersion"], version)
                self.assertTrue(text.startswith(f"# yaml-language-server: $schema=https://aka.ms/winget-manifest."
                                                f"{kind.lower()}.1.12.0.schema.json\n"), text.splitlines()[0])
                manifests[kind] = manifest
        locale = manifests["defaultLocale"]
        self.assertEqual(manifests["version"]["DefaultLocale"], locale["PackageLocale"])
        self.assertEqual(locale["PackageLocale"], "en-US")
        for field, shortest, longest in [("Publisher", 2, 256), ("PackageName", 2, 256), ("License", 3, 512),
                                         ("ShortDescription", 3, 256)]:
            with self.subTest(field=field):
                self.assertIsInstance(locale[field], str)
                self.assertTrue(shortest <= len(locale[field]) <= longest, locale[field])
        installer = manifests["installer"]
        self.assertEqual((installer["InstallerType"], installer["NestedInstallerType"]), ("zip", "portable"))
        # The command is the console companion, which shells wait for.
        nested, = installer["NestedInstallerFiles"]
        self.assertEqual((nested["RelativeFilePath"], nested["PortableCommandAlias"]), ("wrenfoldc.exe", "wrenfold"))
        self.assertIn(nested["RelativeFilePath"], at_root)
        self.assertEqual(installer["Commands"], [nested["PortableCommandAlias"]])
        # The release's date is its section's in the changelog.
        self.assertRegex((harness.REPO / "CHANGELOG.md").read_text(),
                         rf"(?m)^## \[{re.escape(version)}\] - {re.escape(str(installer['ReleaseDate']))}$")
        download, = installer["Installers"]
        self.assertEqual(download["Architecture"], "x64")
        self.assertRegex(download["InstallerSha256"], r"^[0-9A-Fa-f]{64}$")
        self.assertEqual(download["InstallerSha256"].lower(), digest)
        self.assertRegex(download["InstallerUrl"], rf"^https://\S+/wrenfold-{re.escape(version)}-win64\.zip$")

        # Scoop: the same download, its hash as the bare hex digest, nothing kept beside the program.
        scoop = json.loads((dist / "scoop" / "wrenfold.json").read_text(encoding="utf-8"))
        self.assertEqual(scoop["version"], version)
        self.assertEqual(scoop["url"], download["InstallerUrl"])
        self.assertEqual(scoop["hash"], digest)
        # Its shim named wrenfold runs the console companion; the Start menu entry starts the program.
        self.assertEqual(scoop["bin"], [["wrenfoldc.exe", "wrenfold"]])
        self.assertIn(scoop["bin"][0][0], at_root)
        self.assertEqual(scoop["shortcuts"], [["wrenfold.exe", "Wrenfold"]])
        self.assertNotIn("persist", scoop)

    def test_a_version_without_its_changelog_section_is_not_packed(self):
        # The packing of a source tree whose version moved on while the changelog did not.
        root = self.tmp / "source"
        (root / "tools").mkdir(parents=True)
        shutil.copy2(harness.REPO / "tools" / "package.py", root / "tools")
        (root / "CMakeLists.txt").write_text("project(Wrenfold VERSION 2.0.0.0 LANGUAGES CXX)\n")
        shutil.copy2(harness.REPO / "CHANGELOG.md", root)
        dist = self.tmp / "dist"
        dist.mkdir()
        (dist / "wrenfold-1.0.0.0-win64.zip").write_bytes(b"the release before")
        done = subprocess.run([sys.executable, str(root / "tools" / "package.py"), str(harness.bin_dir()), str(dist)],
                              capture_output=True, text=True, timeout=120)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("[2.0.0.0]", done.stderr)
        # Refused before anything was written: the release before stays as it was.
        self.assertEqual([p.name for p in dist.iterdir()], ["wrenfold-1.0.0.0-win64.zip"])

    def test_started_through_a_link_it_finds_its_hooks(self):
        dist = self.tmp / "dist"
        unpacked = self.tmp / "Packages" / "wrenfold"
        with zipfile.ZipFile(pack(dist)) as zf:
            zf.extractall(unpacked)
        # winget's portable install links the command, in a folder of links on the PATH, to the
        # program in the folder it unpacked the zip into. Scoop starts the program in the app's
        # "current" folder, a link to the folder of the version installed.
        links = self.tmp / "WinGet" / "Links"
        links.mkdir(parents=True)
        (links / "wrenfold.exe").symlink_to(unpacked / "wrenfold.exe")
        app = self.tmp / "scoop" / "apps" / "wrenfold"
        app.mkdir(parents=True)
        (app / "current").symlink_to(unpacked, target_is_directory=True)
        real = windows_path(unpacked / "wrenfold.exe")
        through_link = windows_path(links) + "\\wrenfold.exe"
        through_current = windows_path(app) + "\\current\\wrenfold.exe"
        cases = [
            # how it is started; the program the Startup shortcut starts and the path it must not name:
            # the file a link to the program names, not the link; the path through a linked folder,
            # which stays the same across updates, not the version folder it leads to
            ("a link to the program", through_link, real, through_link),
            ("a linked folder", through_current, through_current, real),
        ]
        self.addCleanup(shutil.rmtree, data_folder(), True)
        self.addCleanup(startup_shortcut().unlink, True)
        for name, started, shortcut_target, not_named in cases:
            with self.subTest(name):
                # A first start, which writes the Startup shortcut.
                shutil.rmtree(data_folder(), ignore_errors=True)
                startup_shortcut().unlink(missing_ok=True)
                desk = self.desktop()
                program = Wrenfold(self, desk, folder=self.tmp / "unused")
                before = len(program.trace())
                program.start(started, wait=False)

                def started_or_refused():
                    if program.trace_texts()[before:].count("started"):
                        return "started"
                    box = desk.find("#32770", "Wrenfold", timeout=0, visible=True)
                    return box and " / ".join(c["text"] for c in desk.children(box["hwnd"]) if c["text"])
                outcome = wait_for(started_or_refused, 30, 0.3, "the program neither started nor said why")
                if outcome != "started":
                    # Answered, so that it ends and the next start is a first instance again.
                    desk.key("Return")
                    program.process.wait_exit(20)
                    self.fail(f"started as {started}, it said: {outcome}")
                self.assertIn("hooks registered", program.trace_texts()[before:])
                link = startup_shortcut().read_bytes()
                self.assertIn(shortcut_target.encode(), link)
                self.assertNotIn(not_named.encode(), link)
                program.exit_by_message()

    def test_the_command_through_winget_link_runs_the_companion_and_the_program_beside_it(self):
        dist = self.tmp / "dist"
        unpacked = self.tmp / "Packages" / "wrenfold"
        with zipfile.ZipFile(pack(dist)) as zf:
            zf.extractall(unpacked)
        # winget's portable command: a link named wrenfold.exe, in a folder of links, to the console
        # companion in the folder it unpacked the zip into. Nothing else lies beside the link.
        links = self.tmp / "WinGet" / "Links"
        links.mkdir(parents=True)
        (links / "wrenfold.exe").symlink_to(unpacked / "wrenfoldc.exe")
        command = windows_path(links) + "\\wrenfold.exe"
        shutil.rmtree(data_folder(), ignore_errors=True)
        startup_shortcut().unlink(missing_ok=True)
        self.addCleanup(shutil.rmtree, data_folder(), True)
        self.addCleanup(startup_shortcut().unlink, True)
        desk = self.desktop()
        program = Wrenfold(self, desk, folder=self.tmp / "unused")
        env = {"WRENFOLD_TRACE": windows_path(program.trace_file)}

        def run(arguments):
            # Into a file, not a pipe: the program the companion starts keeps Wine's Unix descriptors
            # of its starter, and a pipe would not end before it does.
            log = self.tmp / "run.json"
            with open(log, "wb") as output:
                subprocess.run([str(harness.WINE_RUN), str(harness.bin_dir() / "wfdrive.exe"), "--desktop", desk.name,
                                "run", f'"{command}" {arguments}'], env=harness.wine_env(env), stdout=output,
                               stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, timeout=120)
            answer = json.loads(next(line for line in log.read_text(errors="replace").splitlines()
                                     if line.startswith("{")))
            self.assertTrue(answer["ok"], answer)
            return answer["exit"], answer["out"].strip()

        desk.open()
        self.assertEqual(run(""), (0, ""))
        self.addCleanup(lambda: program.trace_texts("^process end$") or run("/exit"))
        # The program that came up is the one unpacked beside the companion, with its hooks library.
        program.wait_trace("^started$", timeout=30)
        self.assertIn("hooks registered", program.trace_texts())
        self.assertIn(windows_path(unpacked / "wrenfold.exe").encode(), startup_shortcut().read_bytes())
        self.assertEqual(run("/exit"), (0, "Wrenfold ends; every window it held is back."))


if __name__ == "__main__":
    unittest.main()
