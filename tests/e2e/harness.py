"""What every end-to-end test shares: game folders (`make_folder`), one set of verbs for running a
launcher and reading what happened (`LauncherRun`, and `Headless` for the scripted front end,
a .exe under Wine), folders that refuse changes, a private X display, screenshots read with
Pillow, pointer and keys through xdotool, top-level windows by title, pixel measures, and the
windows' geometry as the models define it (printed by the kolv2_geometry tool).

Every run of a launcher speaks the same verbs: `start` (in the background; a window back end
waits for its main window), `ended`, `expect_end`, `stop`, `output`; a run of the scripted
front end to its end is `run`, and a background one is fed with `send` and closed with `finish`.

CTest configures the tests through the environment:
  KOLV2_E2E_GEOMETRY   the kolv2_geometry program (a .exe is run through KOLV2_WINE_RUN)
  KOLV2_WINE_RUN       tests/wine/wine-run.sh, for the Windows launcher
  KOLV2_E2E_SHOTS      a folder for the screenshots worth keeping (optional)
and the variables each test module names.
"""

import json
import math
import os
import re
import signal
import shutil
import subprocess
import tempfile
import time
from dataclasses import dataclass

from pathlib import Path

from PIL import Image, ImageGrab

BOX_CAPTION = "Kolv2"


def setting(name):
    """A configuration value from the environment; a missing one fails the test clearly."""
    value = os.environ.get(name)
    if not value:
        raise AssertionError(f"{name} is not set: run the end-to-end tests through ctest")
    return value


def wait_until(predicate, seconds, interval=0.1):
    """Calls predicate until it returns something true or the time is up; returns the last value."""
    deadline = time.monotonic() + seconds
    while True:
        value = predicate()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(interval)


def expect(predicate, seconds, what):
    """Like wait_until, but fails with "timed out waiting for WHAT"."""
    value = wait_until(predicate, seconds)
    assert value, f"timed out waiting for {what}"
    return value


# ---- game folders ----

def make_folder(game, files, folders=()):
    """Writes a game folder (or any folder of test files): FILES maps a path below GAME to its content (text, where a text that
    begins with #! is a script that may run; bytes; or a Path whose file is copied with its mode),
    FOLDERS names empty folders. Returns GAME as a Path."""
    game = Path(game)
    for folder in folders:
        (game / folder).mkdir(parents=True, exist_ok=True)
    for name, content in files.items():
        path = game / name
        path.parent.mkdir(parents=True, exist_ok=True)
        if isinstance(content, Path):
            shutil.copy(content, path)
        elif isinstance(content, bytes):
            path.write_bytes(content)
        else:
            path.write_text(content, encoding="utf-8")
            if content.startswith("#!"):
                path.chmod(0o755)
    return game


def snapshot(top, leave_out=()):
    """Every entry below a folder (itself included) with its size, sorted; names in LEAVE_OUT
    (the launcher's and the stub game's logs) left out."""
    top = Path(top)
    entries = [(".", top.stat().st_size)]
    for path, folders, files in os.walk(top):
        for name in folders + files:
            if name not in leave_out:
                full = Path(path) / name
                entries.append((str(full.relative_to(top)), full.lstat().st_size))
    return sorted(entries)


def windows_path(path):
    """A Unix path as a program under Wine sees it."""
    return "Z:" + str(path).replace("/", "\\")


class RefusedFolders:
    """Folders made to refuse new entries, renames and deletions, and given their rights back
    by `allow_all`: the immutable flag for root, whom permission bits do not stop, no write
    permission for anyone else."""

    def __init__(self):
        self.folders = []

    def refuse(self, folder):
        """Whether FOLDER now refuses changes; where this machine cannot make it, False."""
        folder = Path(folder)
        if os.getuid() == 0:
            if subprocess.run(["chattr", "+i", str(folder)], capture_output=True, check=False).returncode != 0:
                return False
        else:
            folder.chmod(0o555)
        self.folders.append(folder)
        try:
            (folder / ".kolv2-refusal-test").touch()
        except OSError:
            return True
        return False

    def allow(self, folder):
        folder = Path(folder)
        if os.getuid() == 0:
            subprocess.run(["chattr", "-i", str(folder)], capture_output=True, check=False)
        else:
            folder.chmod(0o755)
        if folder in self.folders:
            self.folders.remove(folder)

    def allow_all(self):
        for folder in list(self.folders):
            self.allow(folder)


# ---- running a launcher ----

class LauncherRun:
    """One launcher process in its game folder and what it did: the verbs that every back end's
    run shares. A subclass sets `game` and starts `process` in `start`, with its output in
    `output_path`."""

    game = None
    process = None
    output_path = None

    def ended(self):
        return self.process is not None and self.process.poll() is not None

    def expect_end(self, seconds=30, what="the launcher to end", status=0):
        expect(self.ended, seconds, what)
        assert self.process.returncode == status, f"the launcher exited with status {self.process.returncode}"

    def stop(self):
        """Ends the launcher if it still runs."""
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
        if self.process is not None:
            self.process.wait()

    def output(self):
        """What the launcher printed so far, CR LF read as LF."""
        try:
            return Path(self.output_path).read_bytes().decode("utf-8", errors="replace").replace("\r", "")
        except FileNotFoundError:
            return ""

    def lines(self):
        return self.output().splitlines()

    def has_line(self, pattern):
        """Whether a line of the output matches the regular expression PATTERN from its start."""
        return any(re.match(pattern, line) for line in self.lines())

    def expect_line(self, pattern, seconds, what):
        expect(lambda: self.has_line(pattern), seconds, what)

    def has(self, name):
        """Whether the game's main folder holds NAME (a path below it)."""
        return (Path(self.game) / "main" / name).exists()

    def stub_lines(self):
        """The log of the Windows stand-in game (tests/wine/stubgame.c): its command line,
        show=N, cwd=FOLDER, std=I,O,E."""
        try:
            return (Path(self.game) / "stub-game.log").read_text(encoding="utf-8").split("\n")
        except FileNotFoundError:
            return []

    def game_started(self):
        # The stand-in game writes its folder once it has written its command line and show state.
        return any(line.startswith("cwd=") for line in self.stub_lines())


@dataclass
class Result:
    """A finished run of the scripted front end: its exit status, standard output and error."""
    status: int
    out: str
    err: str

    @property
    def lines(self):
        return self.out.splitlines()


class Headless(LauncherRun):
    """kolv2-headless in a game folder: `run` carries out a whole script, `start` begins a run
    that `send` feeds line by line and `finish` closes. A .exe runs under Wine (KOLV2_WINE_RUN)."""

    def __init__(self, program, game, work, timeout=120):
        self.program = str(program)
        self.game = Path(game)
        self.work = Path(work)
        self.timeout = timeout
        self.output_path = self.work / "out.raw"
        self.errors_path = self.work / "err.raw"

    def command(self, arguments):
        if self.program.lower().endswith(".exe"):
            return [os.path.realpath(setting("KOLV2_WINE_RUN")), "--timeout", str(self.timeout), self.program,
                    *arguments]
        return [self.program, *arguments]

    def run(self, script="", *arguments, stdout=None):
        """The launcher with SCRIPT (text) on its input, to its end; STDOUT names a file that
        takes its output instead (such as /dev/full)."""
        if stdout is not None:
            self.output_path.write_bytes(b"")
        with open(stdout or self.output_path, "wb") as out, open(self.errors_path, "wb") as err:
            code = subprocess.run(self.command(arguments), cwd=self.game, input=script.encode(), stdout=out,
                                  stderr=err, timeout=self.timeout + 60, check=False).returncode
        return Result(code, self.output(), self.errors())

    def errors(self):
        """What the launcher wrote on standard error, CR LF read as LF."""
        try:
            return self.errors_path.read_bytes().decode("utf-8", errors="replace").replace("\r", "")
        except FileNotFoundError:
            return ""

    def start(self, *arguments, feed=True):
        """The launcher in the background, reading what `send` writes (or, with FEED false,
        nothing)."""
        with open(self.output_path, "wb") as out, open(self.errors_path, "wb") as err:
            self.process = subprocess.Popen(self.command(arguments), cwd=self.game,
                                            stdin=subprocess.PIPE if feed else subprocess.DEVNULL, stdout=out,
                                            stderr=err)

    def send(self, *lines):
        for line in lines:
            self.process.stdin.write(line.encode() + b"\n")
        self.process.stdin.flush()

    def finish(self, status=0):
        """Closes the launcher's input: it ends with STATUS."""
        if self.process.stdin:
            self.process.stdin.close()
        self.process.wait(self.timeout + 60)
        assert self.process.returncode == status, \
            f"exit status {self.process.returncode}\n--- output:\n{self.output()}\n--- errors:\n{self.errors()}"


@dataclass(frozen=True)
class Rect:
    x: int
    y: int
    w: int
    h: int

    def centre(self):
        return self.x + self.w // 2, self.y + self.h // 2

    def moved(self, dx, dy):
        return Rect(self.x + dx, self.y + dy, self.w, self.h)

    def inset(self, left, top, right, bottom):
        return Rect(self.x + left, self.y + top, self.w - left - right, self.h - top - bottom)

    def contains(self, x, y):
        return self.x <= x < self.x + self.w and self.y <= y < self.y + self.h

    def box(self):
        return (self.x, self.y, self.x + self.w, self.y + self.h)

    def __str__(self):
        return f"{self.w}x{self.h}+{self.x}+{self.y}"


@dataclass(frozen=True)
class WindowModel:
    caption: str
    width: int
    height: int
    controls: dict

    def __getitem__(self, name):
        return self.controls[name]

    def point(self, name):
        """The centre of a control: where a user points at it."""
        return self.controls[name].centre()

    def hit(self, x, y):
        """The names of the controls whose rectangles hold a client pixel."""
        return [name for name, rect in self.controls.items() if rect.contains(x, y)]


def load_geometry(wine_run=None):
    """Both windows as the models define them: {"main": WindowModel, "info": WindowModel}."""
    program = setting("KOLV2_E2E_GEOMETRY")
    command = [program]
    if program.lower().endswith(".exe"):
        command = [wine_run or setting("KOLV2_WINE_RUN"), "--timeout", "60", program]
    result = subprocess.run(command, capture_output=True, text=True, timeout=120, check=False)
    assert result.returncode == 0, f"{' '.join(command)} failed ({result.returncode}): {result.stderr}"
    # Wine may put its own lines before the program's output.
    data = json.loads(result.stdout[result.stdout.index("{"):])
    return {
        key: WindowModel(window["caption"], window["width"], window["height"],
                         {name: Rect(*rect) for name, rect in window["controls"].items()})
        for key, window in data.items()
    }


@dataclass(frozen=True)
class Window:
    """A top-level X window: its id and outer rectangle on the screen."""
    id: str
    x: int
    y: int
    width: int
    height: int


# The desktops every window test runs on: a bare X server, and one with a real window manager
# from Debian that places, decorates and focuses the windows as on a player's desktop.
DESKTOPS = ("bare", "openbox")


class XDisplay:
    """A private Xvfb display, with or without a window manager, and the tools that act on it as
    a user would."""

    def __init__(self, width, height, limit=None, window_manager=None, server_args=()):
        self.manager = None
        self.manager_home = None
        read_end, write_end = os.pipe()
        # With a limit, Xvfb ends by itself after that many seconds, should the test be killed.
        bound = ["timeout", str(limit)] if limit else []
        # Xvfb picks a free display number itself and writes it once it accepts clients.
        self.server = subprocess.Popen(
            [*bound, "Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
             *server_args],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as reader:
            while not number.endswith(b"\n"):
                chunk = reader.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            self.close()
            raise AssertionError("Xvfb did not start")
        self.name = ":" + number.decode().strip()
        self.size = (width, height)
        os.environ["DISPLAY"] = self.name
        os.environ.pop("WAYLAND_DISPLAY", None)
        self.desktop = window_manager or "bare"
        if window_manager not in (None, "bare"):
            try:
                self.start_window_manager(window_manager)
            except BaseException:
                self.close()
                raise

    def start_window_manager(self, name):
        """Starts the window manager on this display and waits until it manages windows: it
        then names itself on the root window (_NET_SUPPORTING_WM_CHECK)."""
        assert name == "openbox", f"unknown window manager {name}"
        # Its own empty configuration folder: nothing of the machine's user settings counts.
        home = tempfile.mkdtemp(prefix="kolv2-e2e-openbox-")
        self.manager_home = home
        env = dict(os.environ, DISPLAY=self.name, HOME=home, XDG_CONFIG_HOME=home, XDG_CONFIG_DIRS="/etc/xdg")
        log = os.path.join(home, "openbox.log")
        # Now and then openbox gives up at once on a display that has just started (its X
        # connection refused, seen under parallel tests); it is then started again.
        for attempt in range(3):
            with open(log, "wb") as output:
                self.manager = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdin=subprocess.DEVNULL,
                                                stdout=output, stderr=subprocess.STDOUT)

            def managing():
                return self.manager.poll() is not None or "window id #" in self.tool(
                    "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False)

            expect(managing, 20, "openbox to manage the display")
            if self.manager.poll() is None:
                return
            time.sleep(0.5)
        with open(log, encoding="utf-8", errors="replace") as output:
            said = output.read().strip()
        raise AssertionError(f"openbox ended with status {self.manager.returncode}: {said}")

    def close(self):
        if self.manager is not None and self.manager.poll() is None:
            self.manager.terminate()
            try:
                self.manager.wait(5)
            except subprocess.TimeoutExpired:
                self.manager.kill()
                self.manager.wait()
        # The server and the timeout that bounds it form one process group: killing the timeout
        # alone would leave the server running for good. Terminated, the timeout waits for it.
        for sent, grace in ((signal.SIGTERM, 10), (signal.SIGKILL, None)):
            try:
                os.killpg(self.server.pid, sent)
            except ProcessLookupError:
                pass
            try:
                self.server.wait(grace)
                break
            except subprocess.TimeoutExpired:
                continue
        if self.manager_home:
            shutil.rmtree(self.manager_home, ignore_errors=True)

    def tool(self, *args, timeout=20, check=True):
        result = subprocess.run(list(args), capture_output=True, text=True, timeout=timeout, check=False)
        if check and result.returncode != 0:
            raise AssertionError(f"{' '.join(args)} failed ({result.returncode}): {result.stderr.strip()}")
        return result.stdout

    # ---- what is on the screen ----

    def shot(self, save_as=None):
        """The whole screen as an RGB picture."""
        image = ImageGrab.grab(xdisplay=self.name).convert("RGB")
        if save_as:
            image.save(save_as)
        return image

    def tree(self):
        """The display's window tree. A window that goes while xwininfo reads the tree makes it
        fail; the tree is then read again."""
        for _ in range(20):
            result = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True, timeout=20,
                                    check=False)
            if result.returncode == 0:
                return result.stdout
            time.sleep(0.05)
        raise AssertionError(f"xwininfo -root -tree keeps failing: {result.stderr.strip()}")

    def window_ids(self, title):
        """Ids of the windows with exactly that title, top-level or not."""
        listing = self.tree()
        pattern = re.compile(r'^\s*(0x[0-9a-f]+) "(.*)":', re.MULTILINE)
        return [match.group(1) for match in pattern.finditer(listing) if match.group(2) == title]

    def window_info(self, window_id):
        info = self.tool("xwininfo", "-id", window_id, check=False)

        def number(label):
            match = re.search(rf"{label}:\s*(-?\d+)", info)
            return int(match.group(1)) if match else None

        return info, number

    def find(self, title):
        """The viewable window with exactly that title, or None."""
        for window_id in self.window_ids(title):
            info, number = self.window_info(window_id)
            # A window gone meanwhile has no information, and is not shown.
            if "Map State: IsViewable" in info and number("Width") is not None:
                return Window(window_id, number("Absolute upper-left X"), number("Absolute upper-left Y"),
                              number("Width"), number("Height"))
        return None

    def shown(self, title):
        return self.find(title) is not None

    def viewable_count(self, title):
        return sum("Map State: IsViewable" in self.window_info(i)[0] for i in self.window_ids(title))

    def known(self, window_id):
        """Whether the display still has a window of that id, shown or not."""
        return window_id in self.window_ids_all()

    def window_ids_all(self):
        listing = self.tree()
        return re.findall(r"^\s*(0x[0-9a-f]+) ", listing, re.MULTILINE)

    def wait_for_window(self, title, seconds, what):
        """The window once it is shown and has stopped moving: a new window may be placed or
        sized a moment after it appears."""
        window = expect(lambda: self.find(title), seconds, what)
        for _ in range(10):
            time.sleep(0.2)
            again = self.find(title)
            if again is None or again == window:
                break
            window = again
        return window

    def property(self, window_id, name):
        return self.tool("xprop", "-id", window_id, name)

    # ---- input ----

    def move(self, x, y, settle=0.4):
        self.tool("xdotool", "mousemove", str(x), str(y))
        time.sleep(settle)

    def click(self, settle=0.6):
        self.tool("xdotool", "click", "1")
        time.sleep(settle)

    def key(self, name, window=None, settle=0.6):
        target = ["--window", window] if window else []
        self.tool("xdotool", "key", *target, name)
        time.sleep(settle)

    def move_window(self, window_id, x, y):
        """Asks for the window to be moved there and waits until it has moved and stopped. A
        window manager puts its frame there, so the client area lands beside the decorations:
        read the window's place again afterwards."""

        def place():
            _, number = self.window_info(window_id)
            return number("Absolute upper-left X"), number("Absolute upper-left Y")

        before = place()
        self.tool("xdotool", "windowmove", window_id, str(x), str(y), timeout=5)
        last = before
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            time.sleep(0.15)
            now = place()
            if now == (x, y) or (now != before and now == last):
                break
            last = now


# ---- pixel measures on Pillow pictures ----

def crop(image, rect):
    return image.crop(rect.box())


def _distance(p, q):
    return math.sqrt(sum((a - b) * (a - b) for a, b in zip(p[:3], q[:3])))


def count_differing(a, b, fuzz=0.0):
    """Pixels of two pictures of one size whose colours lie further apart than fuzz (a fraction
    of the largest distance of one channel)."""
    assert a.size == b.size, f"pictures of different sizes: {a.size} and {b.size}"
    limit = fuzz * 255
    return sum(_distance(p, q) > limit for p, q in zip(a.convert("RGB").getdata(), b.convert("RGB").getdata()))


def count_colour(image, colour, fuzz=0.0):
    """Pixels within fuzz of one colour."""
    limit = fuzz * 255
    return sum(_distance(p, colour) <= limit for p in image.convert("RGB").getdata())


def count_light(image, fraction):
    """Pixels whose grey level lies above that fraction of white."""
    return sum(level > fraction * 255 for level in image.convert("L").getdata())


def count_dark(image, fraction):
    """Pixels whose grey level lies below that fraction of white."""
    return sum(level < fraction * 255 for level in image.convert("L").getdata())


def picture(path):
    return Image.open(path).convert("RGBA")


def over(background, overlay):
    """overlay drawn over background (both the same size), as a highlight image is drawn."""
    return Image.alpha_composite(background.convert("RGBA"), overlay.convert("RGBA")).convert("RGB")


# ---- processes ----

def children_of(pid):
    """Ids of the processes whose parent is pid."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="utf-8", errors="replace") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            found.append(int(entry))
    return found


def running(pid):
    """Whether a process runs; one that has ended but not been reaped does not."""
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8", errors="replace") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def descendants_of(pid):
    """Ids of every process below pid."""
    found, pending = [], [pid]
    while pending:
        children = children_of(pending.pop())
        found += children
        pending += children
    return found


def command_line(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            return cmdline.read().replace(b"\0", b" ").decode(errors="replace")
    except OSError:
        return ""


def processes_named(name):
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/comm", encoding="utf-8") as comm:
                    if comm.read().strip() == name:
                        found.append(int(entry))
            except OSError:
                pass
    return found
