"""wrenfoldc.exe, the console companion, from a real cmd inside the Wine desktop: its lines and exit
codes as a batch file and `cmd /c` see them, its plain start, a command that starts the program and
waits for it to be ready (also when start-up is slow), and two commands that both start one at the
same moment. Each command goes through wfdrive, which runs it in the desktop and reports its exit
code and output."""

import json
import shutil
import subprocess
import unittest

import harness
from harness import wait_for, windows_path
from neverlose_support import TestWindows
from program import MAIN_ICON_TIP
from test_command_line import CommandLineCase

WM_COMMAND = 0x0111
IDOK = 1


class CompanionCase(CommandLineCase):
    def setUp(self):
        super().setUp()
        self.addCleanup(self.end_stray_programs)
        self.companion = self.program.folder / "wrenfoldc.exe"
        shutil.copy2(harness.bin_dir() / "wrenfoldc.exe", self.companion)

    def end_stray_programs(self):
        """Ends every process of ours the trace shows started and not ended: one left running by a
        failed test would hold the single-instance mutex, and the next test's starts would give way
        to it."""
        trace = self.program.trace()
        ended = {pid for pid, _, text in trace if text.endswith("process end")}
        for pid in {pid for pid, _, text in trace if text == "process start"} - ended:
            harness.run_wine(harness.bin_dir() / "wfdrive.exe", "terminate", pid, check=False)

    def drive(self, action, *command_lines, env=None):
        """Runs wfdrive's `action` (run, run-together) on these command lines in the desktop; returns
        each one's (exit code, output, error output)."""
        env = {"WRENFOLD_TRACE": windows_path(self.program.trace_file), **(env or {})}
        self.desk.open()
        # Into a file, not a pipe: a program a command starts keeps Wine's Unix descriptors of its
        # starter, and a pipe would not end before it does.
        log = self.tmp / f"run-{next(self._runs)}.json"
        with open(log, "wb") as output:
            subprocess.run([str(harness.WINE_RUN), str(harness.bin_dir() / "wfdrive.exe"), "--desktop", self.desk.name,
                            action, *command_lines], env=harness.wine_env(env), stdout=output,
                           stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, timeout=180)
        text = log.read_text(errors="replace")
        answers = [json.loads(line) for line in text.splitlines() if line.startswith("{")]
        self.assertEqual(len(answers), len(command_lines), text)
        for answer in answers:
            self.assertTrue(answer.get("ok"), f"{command_lines}: {text}")
        return [(a["exit"], a["out"].replace("\r\n", "\n").strip(), a["err"].strip()) for a in answers]

    def wrenfoldc(self, arguments):
        return f'"{windows_path(self.companion)}" {arguments}'

    def run_command(self, arguments, env=None):
        result, = self.drive("run", self.wrenfoldc(arguments), env=env)
        return result

    def visible(self, window):
        state = self.desk.window(window["hwnd"])
        return bool(state and state["visible"])

    def tips(self):
        return [icon["tip"] for icon in self.desk.tray_icons()]

    def exit_program_at_the_end(self):
        # Ended at the end of the test, whatever happens in it.
        self.addCleanup(lambda: self.drive("run", self.wrenfoldc("/exit")))


class FromCmd(CompanionCase):
    def test_a_batch_file_and_cmd_c_see_each_line_and_exit_code(self):
        self.program.start()
        self.exit_program_at_the_end()
        window, = TestWindows(self, self.desk, 40, 40).windows
        batch = self.tmp / "commands.cmd"
        companion = windows_path(self.companion)
        batch.write_bytes("\r\n".join([
            "@echo off",
            f'"{companion}" /tray "Wrenfold test window"',
            "echo tray=%errorlevel%",
            f'"{companion}" /hide "No such window"',
            "echo nothing=%errorlevel%",
            f'"{companion}" /bogus',
            "echo usage=%errorlevel%",
            "",
        ]).encode())
        (code, out, err), = self.drive("run", f'cmd /c "{windows_path(batch)}"')
        self.assertEqual(out.splitlines(), ["Put away 1 window.", "tray=0",
                                            'No window matching "No such window" was put away.', "nothing=1",
                                            "usage=2"])
        self.assertIn('Unknown command "/bogus"', err)
        self.assertFalse(self.visible(window))

        # On one line, with the exit code read as cmd has it once the command has ended.
        line = f'cmd /v:on /c "{self.wrenfoldc("/restoreall")} & echo !errorlevel!"'
        (code, out, _), = self.drive("run", line)
        self.assertEqual(out.splitlines(), ["Brought back 1 window.", "0"])
        self.assertTrue(self.desk.wait_visible(window["hwnd"], True, 10))
        (code, out, _), = self.drive("run", line)
        self.assertEqual(out.splitlines(), ["Wrenfold holds no window.", "1"])

        (code, out, _), = self.drive("run", f'cmd /v:on /c "{self.wrenfoldc("/exit")} & echo !errorlevel!"')
        self.assertEqual(out.splitlines(), ["Wrenfold ends; every window it held is back.", "0"])
        self.assertTrue(self.program.process.wait_exit(30), "the program did not end")
        # Nothing runs now: a command that does not start the program says so.
        (code, out, _), = self.drive("run", line)
        self.assertEqual(out.splitlines(), ["Wrenfold is not running.", "1"])

    def test_with_no_command_it_starts_the_program_beside_it_and_ends(self):
        before = len(self.program.trace())
        (code, out, err), = self.drive("run", f'cmd /v:on /c "{self.wrenfoldc("")} & echo !errorlevel!"')
        self.exit_program_at_the_end()
        self.assertEqual((out, err), ("0", ""))
        # The program comes up on its own after the companion has ended: the one beside it.
        self.program.wait_trace("^started$", after=before, timeout=30)
        wait_for(lambda: MAIN_ICON_TIP in self.tips(), 10, 0.2, f"icons: {self.tips()}")
        code, out, _ = self.run_command("/restoreall")
        self.assertEqual((code, out), (1, "Wrenfold holds no window."))


class StartingTheProgram(CompanionCase):
    def test_a_slow_start_still_takes_the_command(self):
        window, = TestWindows(self, self.desk, 40, 40).windows
        before = len(self.program.trace())
        hold_ms = 8000
        # The program it starts holds its pipe back that long after start-up, as a start at logon
        # on a loaded machine may take: longer than a command ever waited for an answer before.
        code, out, err = self.run_command('/tray "Wrenfold test window"',
                                          env={"WRENFOLD_TEST_READY_DELAY_MS": str(hold_ms)})
        self.exit_program_at_the_end()
        self.assertEqual((code, out, err), (0, "Put away 1 window.", ""))
        started = self.program.wait_trace("^started$", after=before)
        ready = self.program.wait_trace("^command pipe ready$", after=before)
        self.assertGreaterEqual(ready[1] - started[1], hold_ms, "the program was not held before it was ready")
        self.assertFalse(self.visible(window))
        wait_for(lambda: window["title"] in self.tips(), 10, 0.2, f"icons: {self.tips()}")

    def test_two_commands_that_each_start_the_program_both_get_theirs_done(self):
        first, = TestWindows(self, self.desk, 40, 40, "--title", "RaceA").windows
        second, = TestWindows(self, self.desk, 300, 40, "--title", "RaceB").windows
        before = len(self.program.trace())
        results = self.drive("run-together", self.wrenfoldc("/tray RaceA"), self.wrenfoldc("/tray RaceB"))
        self.exit_program_at_the_end()
        self.assertEqual(results, [(0, "Put away 1 window.", ""), (0, "Put away 1 window.", "")])
        for window in (first, second):
            self.assertFalse(self.visible(window), window["title"])
        wait_for(lambda: {"RaceA", "RaceB"} <= set(self.tips()), 10, 0.2, f"icons: {self.tips()}")
        # One program took both: whichever start lost gave way to it.
        texts = self.program.trace_texts()[before:]
        self.assertEqual(texts.count("started"), 1, texts)

    def test_a_program_that_never_becomes_ready_is_no_answer(self):
        # Without its hooks library the program it starts says so and ends once told: it never
        # became ready for commands.
        (self.program.folder / "wfnhooks.dll").unlink()
        window, = TestWindows(self, self.desk, 40, 40).windows
        self.desk.open()
        command = subprocess.Popen(
            [str(harness.WINE_RUN), str(harness.bin_dir() / "wfdrive.exe"), "--desktop", self.desk.name, "run",
             self.wrenfoldc('/tray "Wrenfold test window"')],
            env=harness.wine_env({"WRENFOLD_TRACE": windows_path(self.program.trace_file)}),
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        self.addCleanup(lambda: command.poll() is None and command.kill())
        box = self.desk.find("#32770", "Wrenfold", timeout=60, visible=True)
        self.assertIsNotNone(box, "the program did not say why it could not start")
        # OK, as a message: a key could come before the box has the keyboard.
        self.desk.post(box["hwnd"], WM_COMMAND, IDOK)
        self.assertTrue(self.desk.wait_gone(box["hwnd"], 20), "the box stayed")
        output, _ = command.communicate(timeout=60)
        answer = json.loads(next(line for line in output.decode(errors="replace").splitlines() if line.startswith("{")))
        self.assertEqual((answer["exit"], answer["err"].strip()), (3, "Wrenfold did not answer."))
        self.assertTrue(self.visible(window))


if __name__ == "__main__":
    unittest.main()
