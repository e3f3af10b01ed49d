"""The package users download: unpacked anywhere, it runs as it is."""

import re
import shutil
import subprocess
import sys
import unittest
import zipfile

import harness
from harness import E2ETestCase, windows_path
from program import Wrenfold, data_folder, startup_shortcut, write_settings


class Package(E2ETestCase):
    def test_the_unpacked_zip_runs_with_its_hooks(self):
        done = subprocess.run([sys.executable, str(harness.REPO / "tools" / "package.py"), str(harness.bin_dir()),
                               str(self.tmp / "dist")], capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        archive = done.stdout.strip()
        version = re.search(r"project\(Wrenfold VERSION ([0-9.]+)", (harness.REPO / "CMakeLists.txt").read_text()).group(1)
        self.assertTrue(archive.endswith(f"wrenfold-{version}-win64.zip"), archive)
        unpacked = self.tmp / "Downloads" / "wrenfold"
        with zipfile.ZipFile(archive) as zf:
            self.assertEqual(sorted(zf.namelist()), ["README.txt", "wfnhooks.dll", "wrenfold.exe"])
            self.assertIn(version, zf.read("README.txt").decode())
            zf.extractall(unpacked)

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
