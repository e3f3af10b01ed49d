"""The real wrenfold.exe in a test: where it keeps its files, its trace, its windows."""

import getpass
import re
import shutil
import sys
from pathlib import Path

import harness
from harness import E2ETestCase, wait_for, windows_path

FIRST_RUN_FILE = (
    b"[Default]\r\n"
    b"RCMinDest=-1\r\n"
    b"ReplMinWithTray=0\r\n"
    b"HideByRC=1\r\n"
    b"ShowOnFocusSteal=1\r\n"
    b"SkipAnimation=0\r\n"
    b"DontShowCancelConf=0\r\n"
    b"DontShowPopupsConf=0\r\n"
    b"DontShowCloseAllConf=0\r\n"
)

UNINSTALL_KEY = r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Quillmoor Utilities"
HOOKS_MESSAGE_CODES = {"hide": 0xD000, "tray": 0xD001, "close": 0xD002, "minimize": 0xD003, "trayalt": 0xD010}

WM_CLOSE = 0x0010
WM_QUERYENDSESSION = 0x0011
TRAY_CALLBACK = 0x8001  # WM_APP + 1
WM_RBUTTONUP = 0x0205
MENU_CLASS = "#32768"
# The program's version as its version block gives it: the project's, four numbers.
VERSION = ".".join((re.search(r"project\(Wrenfold VERSION ([0-9.]+)", (harness.REPO / "CMakeLists.txt").read_text())
                    .group(1).split(".") + ["0"] * 4)[:4])
MAIN_ICON_TIP = f"Wrenfold v.{VERSION} (EN)"


def plain(item):
    """A menu item's caption without the "[off]" the trace marks disabled items with."""
    return item[:-len("[off]")] if item.endswith("[off]") else item


def user_folder():
    """The prefix's profile folder of the user Wine runs as."""
    users = Path(harness.wine_prefix()) / "drive_c" / "users"
    own = users / getpass.getuser()
    return own if own.is_dir() else next(p for p in users.iterdir() if p.name not in ("Public", "public"))


def data_folder():
    """Where the program keeps wrenfold.ini when it does not run from a removable drive."""
    return user_folder() / "Local Settings" / "Application Data" / "Pellbrook" / "QuillmoorUtilities"


def startup_shortcut():
    return (user_folder() / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs" / "StartUp"
            / "Wrenfold.lnk")


def hex_handle(hwnd):
    return f"0x{hwnd:X}"


class Wrenfold:
    """One copy of the program in a folder of the test's, started in a desktop, with its trace."""

    def __init__(self, test, desktop, folder=None, hooks=True):
        self.test = test
        self.desktop = desktop
        self.folder = Path(folder) if folder else test.tmp / "app"
        self.exe = harness.copy_program(self.folder, hooks=hooks)
        self.trace_file = test.tmp / "trace.txt"
        self.process = None

    def start(self, exe_path=None, wait=True, env=None):
        """Starts the program (from exe_path, a Windows path, when given; with more environment
        variables in env); with wait, until it has finished starting up."""
        before = len(self.trace())
        env = {"WRENFOLD_TRACE": windows_path(self.trace_file), **(env or {})}
        self.process = self.desktop.start(exe_path or self.exe, env=env)
        if wait:
            self.wait_trace("started", after=before, timeout=30)
        return self.process

    # the trace: lines of "pid tick text"

    def trace(self):
        if not self.trace_file.exists():
            return []
        lines = []
        for line in self.trace_file.read_text(errors="replace").splitlines():
            pid, tick, text = (line.split(" ", 2) + ["", ""])[:3]
            lines.append((int(pid), int(tick), text))
        return lines

    def trace_texts(self, pattern=None):
        texts = [text for _, _, text in self.trace()]
        return [t for t in texts if pattern is None or re.search(pattern, t)]

    def wait_trace(self, pattern, after=0, timeout=10, interval=0.2):
        """The first trace entry (pid, tick, text) from position `after` on whose text matches; waits
        for it, looking every `interval` seconds."""
        def seen():
            return next((entry for entry in self.trace()[after:] if re.search(pattern, entry[2])), None)
        return wait_for(seen, timeout, interval, f"the program's trace never showed {pattern!r}")

    # its windows

    def app_window(self):
        return self.desktop.find("TApplication", "Wrenfold", timeout=10)

    def options_window(self):
        return self.desktop.find("TfrmOptions", timeout=10)

    def open_menu_by_message(self):
        """Opens the main tray menu as a right-button release on the tray icon does; returns the
        captions of its items ("-" for a separator)."""
        before = len(self.trace())
        self.desktop.post(self.app_window()["hwnd"], TRAY_CALLBACK, 1, WM_RBUTTONUP)
        return self.menu_opened(after=before)

    def menu_opened(self, after):
        """The captions of the menu whose opening the trace shows from `after` on, once the menu is
        on the screen and takes keys."""
        _, _, text = self.wait_trace(r"^menu ", after=after)
        self.test.assertIsNotNone(self.desktop.find(MENU_CLASS, timeout=10, visible=True), "the menu did not show")
        return text[len("menu "):].split("|")

    def close_menu(self):
        """Closes the open menu the way a user does: Escape. A menu that has closed already (the
        system closes it when another window comes to the front) is left so."""
        if self._menu_closed():
            return
        self._keys_to_menu("escape")
        wait_for(self._menu_closed, 10, 0.2, "the menu stayed open")

    def choose_menu_item(self, items, caption):
        """Chooses the item of the open menu with this caption by keys; `items` as the menu's opening
        gave them.

        Keys need no knowledge of how the menu is drawn: Home selects the first item, wherever the
        pointer left the selection, and each Down the next one, passing over separators but not over
        disabled items."""
        selectable = [plain(item) for item in items if item != "-"]
        self.test.assertIn(caption, selectable, f"no item {caption!r} in the menu")
        self.test.assertNotIn(caption + "[off]", items, f"{caption} is disabled")
        self._keys_to_menu("home", *["down"] * selectable.index(caption), "return")
        wait_for(self._menu_closed, 10, 0.2, f"the menu stayed open after choosing {caption!r}")

    def _keys_to_menu(self, *keys):
        # Keys go to the program in front; the menu's owner is put in front as the menu opens.
        menu = self.desktop.find(MENU_CLASS, timeout=5, visible=True)
        self.test.assertIsNotNone(menu, "no menu is open")
        wait_for(lambda: self.desktop.foreground().get("pid") == menu["pid"], 5, 0.2,
                 "the menu's program is not in front: keys would go elsewhere")
        self.desktop.keys(*keys)

    def _menu_closed(self):
        menu = self.desktop.find(MENU_CLASS, timeout=0)
        return not menu or not menu["visible"]

    def exit_by_message(self):
        """Ends the program as another program's WM_CLOSE to the hidden settings window does."""
        self.desktop.post(self.options_window()["hwnd"], WM_CLOSE)
        self.test.assertTrue(self.process.wait_exit(20), "the program did not end")


def write_settings(sections="", **default_keys):
    """A settings file with these [Default] keys (and no animation), so that start-up keeps it, and
    the given further sections."""
    data_folder().mkdir(parents=True, exist_ok=True)
    lines = ["[Default]", "SkipAnimation=1"] + [f"{key}={value}" for key, value in default_keys.items()]
    lines += [line for line in sections.splitlines() if line.strip()]
    (data_folder() / "wrenfold.ini").write_text("\r\n".join(lines) + "\r\n")


class ProgramCase(E2ETestCase):
    """A test with the program running in a desktop of its own, on the class's `settings`."""
    settings = {}
    sections = ""  # more of the settings file: [SpecApp0] and so on
    environment = {}  # more environment variables for the program

    def setUp(self):
        super().setUp()
        shutil.rmtree(data_folder(), ignore_errors=True)
        startup_shortcut().unlink(missing_ok=True)
        self.addCleanup(shutil.rmtree, data_folder(), True)
        write_settings(self.sections, **self.settings)
        self.desk = self.desktop()
        self.program = Wrenfold(self, self.desk)
        self.program.start(env=self.environment)

    def tearDown(self):
        # The program's own account of a failed test, before the cleanups remove it.
        if self._failed_so_far():
            lines = self.program.trace()[-40:]
            print("\nthe program's trace, last lines:\n" + "\n".join(f"  {tick} {text}" for _, tick, text in lines),
                  file=sys.stderr)
        super().tearDown()
