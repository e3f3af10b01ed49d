"""The command line with the real program under Wine: each verb handed to the running program, and
what a start with a verb does when none runs. The commands run inside the desktop (through wfdrive),
their output to pipes, so that their exit code and their one line can be read."""

import itertools
import json
import shutil
import subprocess
import threading
import time
import unittest

import harness
from harness import E2ETestCase, wait_for, windows_path
from neverlose_support import TestWindows, drive, settings_file, stable
from program import MAIN_ICON_TIP, Wrenfold, data_folder, startup_shortcut


class CommandLineCase(E2ETestCase):
    def setUp(self):
        super().setUp()
        shutil.rmtree(data_folder(), ignore_errors=True)
        startup_shortcut().unlink(missing_ok=True)
        self.addCleanup(shutil.rmtree, data_folder(), True)
        settings_file({"ShowOnFocusSteal": 0})
        self.desk = self.desktop()
        self.program = Wrenfold(self, self.desk)
        self._runs = itertools.count(1)

    def wrenfold(self, *arguments):
        """Runs wrenfold.exe with these arguments in the desktop; returns (exit code, output line,
        error line)."""
        line = " ".join([f'"{windows_path(self.program.exe)}"', *arguments])
        env = {"WF_E2E_DESKTOP": self.desk.name, "WRENFOLD_TRACE": windows_path(self.program.trace_file)}
        self.desk.open()
        # Into a file, not a pipe: a program the command starts keeps Wine's Unix descriptors of its
        # starter, and a pipe would not end before it does.
        log = self.tmp / f"run-{next(self._runs)}.json"
        with open(log, "wb") as output:
            done = subprocess.run([str(harness.WINE_RUN), str(harness.bin_dir() / "wfdrive.exe"), "--desktop",
                                   self.desk.name, "run", line], env=harness.wine_env(env), stdout=output,
                                  stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, timeout=120)
        text = log.read_text(errors="replace")
        answers = [json.loads(line) for line in text.splitlines() if line.startswith("{")]
        self.assertTrue(answers and answers[-1].get("ok"), f"{line}: exit {done.returncode}: {text}")
        answer = answers[-1]
        return answer["exit"], answer["out"].strip(), answer["err"].strip()

    def visible(self, window):
        state = self.desk.window(window["hwnd"])
        return bool(state and state["visible"])

    def tips(self):
        return [icon["tip"] for icon in self.desk.tray_icons()]


class AgainstTheRunningProgram(CommandLineCase):
    def test_each_verb_and_its_exit_code(self):
        self.program.start()
        windows = TestWindows(self, self.desk, 40, 40, "--count", 3, expect=3)
        first, second, third = (windows.by_title(f"Wrenfold test window {n}") for n in (1, 2, 3))

        code, out, _ = self.wrenfold("/tray", '"wrenfold TEST window 1"')  # letter case aside
        self.assertEqual((code, out), (0, "Put away 1 window."))
        wait_for(lambda: first["title"] in self.tips(), 10, 0.2, "no icon for the window put away")
        self.assertFalse(self.visible(first))

        # Nothing matches: exit code 1, nothing changes.
        code, out, _ = self.wrenfold("/tray", '"No such window"')
        self.assertEqual(code, 1, out)
        self.assertTrue(self.visible(second) and self.visible(third))

        # Bad arguments: 2, a line on standard error, and the running program untouched.
        handled = len(self.program.trace_texts(r"^command line verb="))
        for arguments in (["/bogus"], ["/tray"], ["/restoreall", "now"], ["tray", "x"]):
            code, out, err = self.wrenfold(*arguments)
            self.assertEqual(code, 2, f"{arguments}: {out}")
            self.assertTrue(err, f"{arguments}: no error line")
        self.assertTrue(self.program.process.running())
        self.assertEqual(len(self.program.trace_texts(r"^command line verb=")), handled)

        code, out, _ = self.wrenfold("-HIDE", "exe:WFTESTWINDOW.exe")
        self.assertEqual(code, 0, out)
        self.assertEqual(out, "Put away 2 windows.")
        self.assertFalse(self.visible(second) or self.visible(third))

        code, out, _ = self.wrenfold("/restore", "class:WrenfoldTest*")
        self.assertEqual((code, out), (0, "Brought back 3 windows."))
        for window in (first, second, third):
            self.assertTrue(self.desk.wait_visible(window["hwnd"], True, 10), window["title"])
        code, _, _ = self.wrenfold("/restoreall")
        self.assertEqual(code, 1, "nothing was held")

        code, out, _ = self.wrenfold("/tray", f"0x{second['hwnd']:X}")
        self.assertEqual((code, out), (0, "Put away 1 window."))
        code, out, _ = self.wrenfold("/restoreall")
        self.assertEqual((code, out), (0, "Brought back 1 window."))
        self.assertTrue(self.desk.wait_visible(second["hwnd"], True, 10))

        # /exit ends it, every window back.
        self.wrenfold("/hide", '"Wrenfold test window *"')
        code, out, _ = self.wrenfold("/exit")
        self.assertEqual(code, 0, out)
        self.assertTrue(self.program.process.wait_exit(30), "the program did not end")
        for window in (first, second, third):
            self.assertTrue(self.desk.wait_visible(window["hwnd"], True, 10), f"{window['title']} stayed hidden")

        # With no program running, only /tray and /hide start one.
        for arguments in (["/restoreall"], ["/exit"], ["/restore", "x"]):
            code, out, _ = self.wrenfold(*arguments)
            self.assertEqual((code, out), (1, "Wrenfold is not running."), arguments)

    def test_help_prints_the_usage_where_there_is_output(self):
        code, out, _ = self.wrenfold("/?")
        self.assertEqual(code, 0)
        self.assertIn("/tray PATTERN", out)
        self.assertIn("Exit codes", out)


class WithoutARunningProgram(CommandLineCase):
    def test_tray_starts_the_program_and_acts(self):
        window, = TestWindows(self, self.desk, 40, 40).windows
        before = len(self.program.trace())
        code, out, _ = self.wrenfold("/tray", '"Wrenfold test window"')
        # Ended at the end of the test, whatever happens in it.
        self.addCleanup(lambda: self.wrenfold("/exit"))
        self.assertEqual((code, out), (0, "Put away 1 window."))
        self.program.wait_trace("^started$", after=before)
        self.assertFalse(self.visible(window))
        wait_for(lambda: MAIN_ICON_TIP in self.tips() and window["title"] in self.tips(), 10, 0.2,
                 f"icons: {self.tips()}")
        code, out, _ = self.wrenfold("/exit")
        self.assertEqual(code, 0, out)
        self.assertTrue(self.desk.wait_visible(window["hwnd"], True, 10), "the window stayed hidden")


class WhileTheShellStartsAfresh(CommandLineCase):
    """New notification areas announced again and again while commands bring many windows back and put
    them away: each icon added again waits on the shell, and the commands reach the program meanwhile."""

    def test_every_window_comes_back_and_no_icon_is_left_over(self):
        self.program.start()
        count = 30
        windows = TestWindows(self, self.desk, 40, 40, "--count", count, expect=count).windows
        pattern = '"Wrenfold test window *"'
        code, out, _ = self.wrenfold("/tray", pattern)
        self.assertEqual((code, out), (0, f"Put away {count} windows."))
        wait_for(lambda: len(self.tips()) == count + 1, 20, 0.3, f"icons: {self.tips()}")

        # The announcements run in a process of their own beside the commands, a few milliseconds apart.
        announcements = [a for _ in range(300) for a in ("broadcast", "TaskbarCreated", "sleep", "10")]
        announcer = threading.Thread(target=drive, args=(self.desk, *announcements), kwargs={"timeout": 120})
        announcer.start()
        try:
            while announcer.is_alive():
                self.wrenfold("/restoreall")
                self.wrenfold("/tray", pattern)
                self.assertTrue(self.program.process.running(), "the program ended")
        finally:
            announcer.join(130)

        code, out, _ = self.wrenfold("/restoreall")
        self.assertTrue(self.program.process.running(), "the program ended")
        trace = "\n".join(f"  {tick} {text}" for _, tick, text in self.program.trace()[-80:])
        self.assertIn(code, (0, 1), f"/restoreall answered: {out}\ntrace:\n{trace}")  # 1: none held at the end
        # Read from one listing of the desktop's windows at a time, until all show or 30 s have passed:
        # a single probe's answer was seen to come back false at once in a full run.
        deadline = time.monotonic() + 30
        while True:
            try:
                shown = {w["hwnd"] for w in self.desk.windows()}
                hidden = [w for w in windows if w["hwnd"] not in shown]
            except harness.ProbeError:
                hidden = windows
            if not hidden or time.monotonic() > deadline:
                break
            time.sleep(0.5)
        if hidden:
            (harness.REPO / "build" / "e2e-failures").mkdir(parents=True, exist_ok=True)
            (harness.REPO / "build" / "e2e-failures" / "shell-restarts-trace.txt").write_text(
                "\n".join(f"{pid} {tick} {text}" for pid, tick, text in self.program.trace()))
        self.assertEqual([w["title"] for w in hidden], [], f"stayed hidden; /restoreall: {out}\ntrace:\n{trace}")
        # Only the main icon: nothing a refused or interrupted add put there stays behind.
        self.assertEqual(stable(self.tips), [MAIN_ICON_TIP])


if __name__ == "__main__":
    unittest.main()
