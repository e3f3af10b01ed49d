"""The package users download: unpacked anywhere, it runs as it is."""

import re
import shutil
import struct
import subprocess
import sys
import unittest
import zipfile

import harness
from harness import E2ETestCase, windows_path
from program import Wrenfold, data_folder, startup_shortcut, write_settings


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
        dist.mkdir()
        (dist / "wrenfold-0.9-win64.zip").write_bytes(b"an older release")
        done = subprocess.run([sys.executable, str(harness.REPO / "tools" / "package.py"), str(harness.bin_dir()),
                               str(dist)], capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        archive = done.stdout.strip()
        version = re.search(r"project\(Wrenfold VERSION ([0-9.]+)", (harness.REPO / "CMakeLists.txt").read_text()).group(1)
        self.assertTrue(archive.endswith(f"wrenfold-{version}-win64.zip"), archive)
        # Written anew: nothing of an earlier packing stays beside it.
        self.assertEqual(sorted(p.name for p in dist.iterdir()),
                         [f"wrenfold-{version}-win64-symbols.zip", f"wrenfold-{version}-win64.zip"])
        self.assertLessEqual((dist / f"wrenfold-{version}-win64.zip").stat().st_size, 500 * 1024)
        unpacked = self.tmp / "Downloads" / "wrenfold"
        with zipfile.ZipFile(archive) as zf:
            self.assertEqual(sorted(zf.namelist()), ["README.txt", "wfnhooks.dll", "wrenfold.exe"])
            self.assertIn(version, zf.read("README.txt").decode())
            for binary in ("wrenfold.exe", "wfnhooks.dll"):
                names = section_names(zf.read(binary))
                self.assertIn(".text", names)
                self.assertEqual([n for n in names if n.startswith(".debug")], [], f"{binary}: {names}")
                self.assertIn(".gnu_debuglink", names)
            zf.extractall(unpacked)
        # The symbols are those of the very binaries shipped, for reading their crash reports.
        with zipfile.ZipFile(dist / f"wrenfold-{version}-win64-symbols.zip") as zf:
            self.assertEqual(sorted(zf.namelist()), ["wfnhooks.dll.debug", "wrenfold.exe.debug"])
            for binary in ("wrenfold.exe", "wfnhooks.dll"):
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


if __name__ == "__main__":
    unittest.main()
