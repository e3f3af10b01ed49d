"""DLLs planted beside the program: whoever can write to the program's folder must not get code of
theirs run inside it. planteddll.dll, copied in under the name of a system DLL, leaves a marker file
"planted-dll.loaded" beside itself whenever something loads it, and then refuses to load.

The program imports only known DLLs, which the loader never looks for beside it (the image tests of
the Windows tests check the import tables). What it and the system load by name while it runs must
come from the system folder only: that is what is planted here, as uxtheme.dll, which the system
loads by name once windows are drawn. version.dll, which the program loads late, shows nothing under
Wine: Wine's own user32 imports it, so Wine takes or ignores a planted one for every program alike.

Wine prefers its own DLLs to any other; the override makes it look beside the program first, as
Windows does for a DLL that is not a known DLL."""

import shutil
import unittest

import harness
from harness import E2ETestCase, wait_for, windows_path
from program import Wrenfold, data_folder, startup_shortcut, write_settings

PLANTED_AS = "uxtheme.dll"
AS_WINDOWS_LOOKS = {"WINEDLLOVERRIDES": "mscoree,mshtml=;uxtheme=n,b"}


class PlantedDll(E2ETestCase):
    def setUp(self):
        super().setUp()
        shutil.rmtree(data_folder(), ignore_errors=True)
        startup_shortcut().unlink(missing_ok=True)
        self.addCleanup(shutil.rmtree, data_folder(), True)
        write_settings()  # not a first run: nothing is written outside the test's folders

    def plant(self, folder):
        """Puts the stand-in into folder; returns the marker file it would leave."""
        shutil.copy2(harness.bin_dir() / "planteddll.dll", folder / PLANTED_AS)
        return folder / "planted-dll.loaded"

    def test_a_program_that_does_not_restrict_the_search_gets_it(self):
        # The premise of the test below: here the planted DLL is taken when nothing prevents it.
        folder = self.tmp / "other"
        folder.mkdir()
        shutil.copy2(harness.bin_dir() / "wftestwindow.exe", folder)
        marker = self.plant(folder)
        desk = self.desktop()
        desk.start(folder / "wftestwindow.exe", "100", "100", env=AS_WINDOWS_LOOKS)
        wait_for(marker.exists, 30, 0.2, "the stand-in was never loaded: the test below would prove nothing")
        self.assertIn("wftestwindow.exe", marker.read_text())

    def test_the_program_never_loads_it(self):
        program = Wrenfold(self, self.desktop())
        marker = self.plant(program.folder)
        program.process = program.desktop.start(
            program.exe, env={"WRENFOLD_TRACE": windows_path(program.trace_file), **AS_WINDOWS_LOOKS})
        program.wait_trace("started", timeout=30)
        self.assertIn("hooks registered", program.trace_texts())
        # Windows drawn: the tray menu opened and closed.
        program.open_menu_by_message()
        program.close_menu()
        self.assertNotPlanted(marker)
        program.exit_by_message()
        self.assertNotPlanted(marker)

    def assertNotPlanted(self, marker):
        if marker.exists():
            self.fail(f"the planted DLL was loaded: {marker.read_text().strip()}")


if __name__ == "__main__":
    unittest.main()
