"""kolv2.exe under Wine on a private Xvfb display, driven like a user: pointer moves, clicks,
keys. Checks what the user would see (screenshot pixels against the pictures in assets/), what
the game was started with (the stub game's log), what the game folder holds afterwards and which
music commands succeeded (the launcher's KOLV2_MCI_LOG).

Each test makes its own game folder (with a blank in its name) and its own display, uses the
Wine prefix in $KOLV2_WINE_HOME (not the one other Wine tests use, whose server this ends) and
ends that prefix's Wine server afterwards, since its desktop lives on the display of this run. A
failed test keeps its folder, with the screenshots, and names it; KOLV2_E2E_KEEP=1 keeps it after
a passed test too.

Configuration (set by tests/win32/CMakeLists.txt): KOLV2_E2E_LAUNCHER (kolv2.exe),
KOLV2_E2E_STUBGAME (stubgame.exe), KOLV2_E2E_RUNEXACT (runexact.exe), KOLV2_E2E_ASSETS (the
assets folder), KOLV2_WINE_RUN (wine-run.sh).
"""

import glob
import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

import pytest

from harness import (BOX_CAPTION, LauncherRun, Rect, RefusedFolders, XDisplay, count_colour, count_dark,
                     count_differing, count_light, crop, expect, load_geometry, make_folder, over, picture, setting,
                     snapshot, wait_until, windows_path)

DEVELOPER_ARGUMENTS = "+set developer 1 +set quietharborlamp 1 +set cheats 1 +set ui_console 1"
LABEL_GREY = (192, 192, 192)
WHITE = (255, 255, 255)
# The controls a user points at, by what they are.
EXIT, INFO, MOD_PLAY, STANDARD_PLAY, SENTENCE, CHECK_BOX = "Label1", "Label2", "Label4", "Label3", "Label5", "Check1"
INFO_EXIT = "Label3"


class Run(LauncherRun):
    """kolv2.exe in a game folder of its own, on a display of its own, and what the test does
    with it."""

    def __init__(self, name, work):
        self.name = name
        self.work = work
        self.wine_run = os.path.realpath(setting("KOLV2_WINE_RUN"))
        self.assets = Path(setting("KOLV2_E2E_ASSETS"))
        # Letters outside ASCII and outside the Western code page.
        self.game = work / ("Gry Łódź/Игры" if name == "non_ascii" else "Game Folder")
        self.main_folder = self.game / "main"
        self.music = self.main_folder / "sound/music"
        self.mci_log = work / "mci.log"
        self.stub_log = self.game / "stub-game.log"
        self.elevation_log = work / "elevation.log"
        self.output_path = work / "wine.out"
        self.refused = RefusedFolders()
        self.x = None
        self.geometry = None
        self.origin = (0, 0)
        self.main_window = None

    # ---- display, prefix, game folder ----

    def set_up(self):
        for tool in ("Xvfb", "xdotool", "xwininfo", "sox"):
            assert shutil.which(tool), f"{tool} is not installed"
        # Bounded, so that a run killed before its cleanup leaves no display behind for long.
        self.x = XDisplay(1024, 768, limit=300)
        self.configure_fonts()
        self.geometry = load_geometry(self.wine_run)
        self.make_game_folder()

    def configure_fonts(self):
        """Fonts of the labels mapped to the closest fonts of this machine, once per prefix; only
        the look of the screenshots depends on it."""
        home = Path(os.environ.get("KOLV2_WINE_HOME", f"/tmp/kolv2-wine-{os.getuid()}"))
        marker = home / ".kolv2-win32-fonts"
        if marker.exists():
            return
        reg = self.work / "fonts.reg"
        reg.write_text('REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\n'
                       '"Comic Sans MS"="Comic Neue"\n"Monotype Corsiva"="Z003"\n')
        with open(self.work / "regedit.log", "wb") as log:
            if subprocess.run([self.wine_run, "--gui", "--timeout", "60", "regedit", "/S", windows_path(reg)],
                              stdout=log, stderr=subprocess.STDOUT, check=False).returncode != 0:
                return
        # Wine's own fonts (package fonts-wine), when installed: the caption buttons need Marlett.
        fonts = home / "prefix/drive_c/windows/Fonts"
        if fonts.is_dir():
            for font in glob.glob("/usr/share/wine/fonts/*.ttf"):
                if not (fonts / os.path.basename(font)).exists():
                    shutil.copy(font, fonts)
        marker.touch()

    def make_game_folder(self):
        paks = ("Pak0", "Pak1", "Pak2", "Pak3", "Pak4", "Pak5", "Pak6", "entdefs", "zzz_kolv2_pak_core",
                "zzz_kolv2_map_beach", "user_custom")
        make_folder(self.game, {"kolv2.exe": Path(setting("KOLV2_E2E_LAUNCHER")),
                              "mohaa.exe": Path(setting("KOLV2_E2E_STUBGAME")),
                              **{f"main/{pak}.pk3": pak + "\n" for pak in paks}}, folders=["main/sound/music"])
        for name, tone in (("SS_KOLV_Mus00.mp3", "440"), ("mus_MainThemeORIGINAL1.mp3", "660")):
            made = subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", str(self.music / name), "synth", "3",
                                   "sine", tone], capture_output=True, check=False)
            assert made.returncode == 0, f"sox could not make the theme files: {made.stderr.decode()}"

    def tear_down(self, passed):
        self.refused.allow_all()
        if self.process and self.process.poll() is None:
            self.process.kill()
        subprocess.run([self.wine_run, "--kill"], capture_output=True, check=False)
        self.stop()
        if self.x:
            self.x.close()
        if passed and not os.environ.get("KOLV2_E2E_KEEP"):
            shutil.rmtree(self.work, ignore_errors=True)
        else:
            print(f"[{self.name}] kept for inspection: {self.work}")

    # ---- the launcher ----

    def launch(self, command, cwd, elevation_log=False):
        env = dict(os.environ, KOLV2_MCI_LOG=windows_path(self.mci_log))
        if elevation_log:
            env["KOLV2_ELEVATION_LOG"] = windows_path(self.elevation_log)
        with open(self.work / "wine.out", "ab") as out:
            self.process = subprocess.Popen([self.wine_run, "--gui", "--timeout", "120", *command], cwd=cwd, env=env,
                                            stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)

    def run_launcher(self, *arguments, elevation_log=False):
        """Starts kolv2.exe in the game folder, in the background."""
        self.launch(["./kolv2.exe", *arguments], self.game, elevation_log)

    def run_elevated(self, arguments=""):
        """Starts kolv2.exe in the background as an elevation request does: in another folder,
        with the game folder handed over in front of ARGUMENTS, verbatim."""
        elsewhere = self.work / "elsewhere"
        elsewhere.mkdir(exist_ok=True)
        command = f'"{windows_path(self.game)}\\kolv2.exe" --kolv2-elevated-in="{windows_path(self.game)}"'
        if arguments:
            command += " " + arguments
        self.launch([setting("KOLV2_E2E_RUNEXACT"), windows_path(elsewhere), command], elsewhere)

    def wait_for_main_window(self):
        model = self.geometry["main"]
        window = self.x.wait_for_window(model.caption, 60, "the main window to appear")
        self.main_window = window
        # The X window holds the whole frame: equal borders left, right and below, the caption above.
        border = (window.width - model.width) // 2
        self.origin = (window.x + border, window.y + window.height - model.height - border)
        time.sleep(1)

    def start(self, how=None, *arguments):
        """Starts the launcher (by default kolv2.exe in the game folder) and waits for its main
        window."""
        (how or self.run_launcher)(*arguments)
        self.wait_for_main_window()

    # ---- input ----

    def point_main_at(self, x, y):
        """The pointer to client pixel X, Y of the main window (may lie outside it)."""
        self.x.move(self.origin[0] + x, self.origin[1] + y, settle=0.4)

    def point_main(self, control):
        self.point_main_at(*self.geometry["main"].point(control))

    def click_main(self, control):
        self.point_main(control)
        self.click()

    def click(self):
        self.x.click(settle=0.6)

    def key(self, name):
        self.x.key(name, settle=0.6)

    def answer_lone_box(self, name):
        """Gives a key to a message box that is the launcher's only window. Wine's desktop now and
        then gives that box no keyboard, so a key meant for it goes nowhere: the box is then
        activated by a click on its caption and the key given again."""
        for _ in range(3):
            self.key(name)
            if wait_until(lambda: not self.box_shown(), 5):
                return
            box = self.x.find(BOX_CAPTION)
            if box is not None:
                self.x.move(box.x + box.width // 2, box.y + 8, settle=0.2)
                self.click()
        raise AssertionError(f"the message box took no {name}")

    # ---- observations ----

    def shot(self, label):
        return self.x.shot(self.work / f"{label}.png")

    def client(self, rect):
        return rect.moved(*self.origin)

    def mismatch(self, image, name, state):
        """Pixels of the highlight image NAME's place that differ noticeably from what it should
        show: the picture drawn over the background (lit) or the background alone (unlit)."""
        rect = self.geometry["main"][name]
        expected = crop(picture(self.assets / "modl.jpg"), rect)
        if state == "lit":
            expected = over(expected, picture(self.assets / f"{name}.png"))
        return count_differing(crop(image, self.client(rect)), expected, fuzz=0.12)

    def expect_highlights(self, label, *pairs):
        """Screenshots (the last kept as LABEL.png) until every highlight named is in its state."""
        deadline = time.monotonic() + 5
        while True:
            image = self.shot(label)
            pending = []
            for name, state in pairs:
                rect = self.geometry["main"][name]
                differing = self.mismatch(image, name, state)
                # A few pixels of slack for the JPEG decoders' rounding.
                if differing > rect.w * rect.h // 40:
                    pending.append(f"{name} {state} ({differing} pixels differ)")
            if not pending:
                return
            assert time.monotonic() < deadline, f"{label}: expected " + ", ".join(pending)
            time.sleep(0.3)

    def count_in(self, label, rect, measure):
        return measure(crop(self.shot(label), self.client(rect)))

    def mci_lines(self):
        try:
            text = self.mci_log.read_text(encoding="utf-8")
        except FileNotFoundError:
            return []
        return text.removesuffix("\n").split("\n") if text else []

    def mci_count(self, line):
        return self.mci_lines().count(line)

    def mci_has(self, line):
        return line in self.mci_lines()

    def music_opened(self):
        return any(line.startswith("open ") for line in self.mci_lines())

    def theme_open(self, name):
        return f'open "{windows_path(self.game)}\\main\\sound\\music\\{name}" type MPEGVideo alias TheSong wait\t0'

    def expect_game_start(self, arguments):
        """The stub game's log: the quoted full path, one blank, ARGUMENTS; started minimized."""
        lines = self.stub_lines() + ["", ""]
        expected = f'"{windows_path(self.game)}\\mohaa.exe" {arguments}'
        assert lines[0] == expected, f"game command line: {lines[0]} (expected {expected})"
        assert lines[1] == "show=2", f"game show state: {lines[1]}"

    def expect_game_folder(self):
        line = (self.stub_lines() + ["", "", ""])[2]
        assert line == f"cwd={windows_path(self.game)}", f"game folder: {line}"

    def box_shown(self):
        return self.x.shown(BOX_CAPTION)

    def info_shown(self):
        return self.x.shown(self.geometry["info"].caption)

    def main_shown(self):
        return self.x.shown(self.geometry["main"].caption)

    def elevation_requests(self):
        return self.elevation_log.read_text().count("\n") if self.elevation_log.exists() else 0

    def snapshot(self):
        """Every entry below the game folder with its size, the stub game's log left out."""
        return snapshot(self.game, leave_out=("stub-game.log",))


@pytest.fixture
def run(request):
    name = request.node.name.removeprefix("test_")
    work = Path(tempfile.mkdtemp(prefix="kolv2-e2e.", dir="/tmp"))
    current = Run(name, work)
    try:
        current.set_up()
        yield current
    finally:
        passed = not getattr(request.node, "failed_call", True)
        if not passed and current.x:
            try:
                current.shot("failure")
            except Exception:  # the display may be gone: the folder is kept either way
                pass
        current.tear_down(passed)


def test_mod_play(run):
    """Hover lights the choices and switches the theme, leaving the window puts the light out, a
    click on Mod Play starts the game and parks the foreign archive, Exit answered No restores."""
    run.start()
    expect(lambda: run.mci_has(run.theme_open("SS_KOLV_Mus00.mp3")), 20, "the modification's theme")
    assert run.mci_has("play TheSong\t0"), "the theme did not play"
    run.expect_highlights("start", ("MP", "unlit"), ("SP", "unlit"))

    run.point_main(MOD_PLAY)
    run.point_main(MOD_PLAY)
    run.expect_highlights("mod-play-lit", ("MP", "lit"), ("SP", "unlit"))
    # The tooltip comes after a short rest, below the pointer.
    x, y = run.geometry["main"].point(MOD_PLAY)
    tooltip = Rect(x, y + 26, 150, 14)
    expect(lambda: run.count_in("tooltip", tooltip, lambda image: count_light(image, 0.8)) > 600, 5, "the tooltip")

    run.point_main(STANDARD_PLAY)
    expect(lambda: run.mci_has(run.theme_open("mus_MainThemeORIGINAL1.mp3")), 10, "the game's theme")
    assert run.mci_has("stop TheSong\t0") and run.mci_has("close TheSong wait\t0"), \
        "the modification's theme was not stopped and closed"
    run.expect_highlights("standard-play-lit", ("SP", "lit"), ("MP", "unlit"))

    # Straight out of the window: no move over the window's own area tells it.
    run.point_main_at(600, 450)
    run.expect_highlights("left-window", ("SP", "unlit"))

    run.click_main(MOD_PLAY)
    expect(run.game_started, 20, "the game start")
    run.expect_game_start("")
    assert run.has("user_custom.hpa") and not run.has("user_custom.pk3"), "the foreign archive was not parked"
    assert run.has("zzz_kolv2_pak_core.pk3"), "the mod archive is not active"
    run.expect_highlights("after-launch", ("MP", "unlit"))

    run.point_main(EXIT)
    run.expect_highlights("exit-lit", ("EX", "lit"))
    run.click()
    expect(run.box_shown, 15, "the exit question")
    run.shot("exit-question")
    run.key("n")
    run.expect_end()
    assert run.has("user_custom.pk3") and not run.has("user_custom.hpa"), "No did not restore the foreign archive"


def test_exit_cancel_close(run):
    """Escape cancels the exit question and the launcher stays; its close box then leaves the
    folder as switched and shows the advisory message once the window is gone."""
    run.start()
    run.click_main(STANDARD_PLAY)
    expect(run.game_started, 20, "the game start")
    assert run.has("zzz_kolv2_pak_core.hpa"), "Standard Play did not park the mod archive"

    run.click_main(EXIT)
    expect(run.box_shown, 15, "the exit question")
    run.key("Escape")
    expect(lambda: not run.box_shown(), 10, "the question to close")
    assert run.main_shown(), "Cancel closed the launcher"
    assert run.has("zzz_kolv2_pak_core.hpa"), "Cancel changed the game folder"

    # The close box: top right of the frame, inside the caption.
    run.point_main_at(300, 200)
    frame = run.x.find(run.geometry["main"].caption)
    assert frame, "the main window went away"
    run.x.move(frame.x + frame.width - 12, frame.y + (run.origin[1] - frame.y) // 2, settle=0.3)
    run.click()
    expect(run.box_shown, 15, "the advisory message")
    assert not run.main_shown(), "the main window is still shown under the advisory message"
    stops = sum(line.startswith("stop TheSong\t") for line in run.mci_lines())
    assert stops >= 3, f"the music was not stopped on closing ({stops} stops)"
    run.shot("advisory")
    run.answer_lone_box("Return")
    run.expect_end()
    assert run.has("zzz_kolv2_pak_core.hpa"), "closing restored the folder"


def test_info_window(run):
    """The Info hotspot opens the information window; its Exit only hides it, Info shows it
    again, its close box destroys it. Exit answered with the default button (Yes) ends the
    launcher and leaves the folder as switched."""
    run.start()
    model = run.geometry["info"]
    run.point_main(INFO)
    run.expect_highlights("info-lit", ("INf", "lit"))
    run.click()
    expect(run.info_shown, 15, "the information window")
    time.sleep(0.5)
    window = run.x.find(model.caption)
    border = (window.width - model.width) // 2
    ix, iy = window.x + border, window.y + window.height - model.height - border
    image = run.shot("info")
    # The background picture, unscaled, at the client area's corner (version line left out).
    background = Rect(0, 0, 480, 500)
    off = count_differing(crop(image, background.moved(ix, iy)), crop(picture(run.assets / "info.jpg"), background),
                          fuzz=0.12)
    assert off <= 6000, f"the information window's picture differs in {off} pixels"
    # The version line is drawn in white at the bottom left.
    white = count_colour(crop(image, model["KOLVver"].moved(ix, iy)), WHITE, fuzz=0.05)
    assert white > 40, f"no version line ({white} white pixels)"

    # Exit on the information window hides it.
    x, y = model.point(INFO_EXIT)
    run.x.move(ix + x, iy + y, settle=0.4)
    run.click()
    expect(lambda: not run.info_shown(), 10, "the information window to hide")
    assert run.main_shown(), "the main window went away with the information window"

    run.click_main(INFO)
    expect(run.info_shown, 10, "the information window again")
    again = run.x.viewable_count(model.caption)
    assert again == 1, f"{again} information windows"
    run.key("alt+F4")
    expect(lambda: not run.info_shown(), 10, "the information window to close")
    assert run.main_shown(), "the main window went away with the information window"

    run.click_main(MOD_PLAY)
    expect(run.game_started, 20, "the game start")
    run.click_main(EXIT)
    expect(run.box_shown, 15, "the exit question")
    # Yes, the default button, keeps the folder as switched.
    run.key("Return")
    run.expect_end()
    assert run.has("user_custom.hpa"), "Yes restored the game folder"


def test_only_activate(run):
    """The space bar ticks the box (it has the focus), which silences the music; Mod Play then
    only activates and marks it; a click on the sentence unticks the box and the theme starts
    again. The status label A1 under Mod Play adds light grey text to what was there before."""
    run.start()
    model = run.geometry["main"]
    a1 = model["A1"]

    def grey(label):
        return run.count_in(label, a1, lambda image: count_colour(image, LABEL_GREY, fuzz=0.06))

    expect(lambda: run.mci_has(run.theme_open("SS_KOLV_Mus00.mp3")), 20, "the modification's theme")
    before = grey("before")
    run.key("space")
    expect(lambda: run.mci_has("stop TheSong\t0"), 10, "the music to stop")
    run.point_main(CHECK_BOX)
    run.expect_highlights("box-ticked", ("AcT", "lit"))
    # The tick: dark pixels inside the box's white square.
    square = model[CHECK_BOX].inset(3, 4, 3, 3)
    expect(lambda: run.count_in("box-ticked", square, lambda image: count_dark(image, 0.5)) >= 6, 5,
           "the tick in the box")

    run.click_main(MOD_PLAY)
    time.sleep(1)
    assert not run.stub_log.exists(), "only-activate started the game"
    assert run.has("user_custom.hpa"), "only-activate did not switch the folder"
    run.point_main_at(300, 60)
    expect(lambda: grey("activated") - before >= 15, 5, "the Activated mark under Mod Play")

    opens = run.mci_count(run.theme_open("SS_KOLV_Mus00.mp3"))
    run.click_main(SENTENCE)
    expect(lambda: run.mci_count(run.theme_open("SS_KOLV_Mus00.mp3")) > opens, 10, "the theme to start again")
    run.point_main_at(300, 60)
    expect(lambda: grey("unticked") - before < 15, 5, "the Activated mark to go")

    run.click_main(EXIT)
    expect(run.box_shown, 15, "the exit question")
    run.key("y")
    run.expect_end()
    assert not run.stub_log.exists(), "only-activate started the game"


def test_no_window(run):
    """The paths without a window: no game beside the launcher (a message, then the end), and
    the developer start (the game started with developer settings, no window, no message)."""
    (run.game / "mohaa.exe").unlink()
    run.run_launcher()
    expect(run.box_shown, 30, "the missing-game message")
    assert not run.main_shown(), "a window opened without the game"
    run.shot("missing-game")
    run.key("Return")
    run.expect_end()
    assert run.has("user_custom.pk3"), "the folder changed without the game"

    shutil.copy(setting("KOLV2_E2E_STUBGAME"), run.game / "mohaa.exe")
    run.run_launcher("-KolvDev")
    expect(run.ended, 60, "the developer start to end")
    assert not run.box_shown(), "a message after the developer start"
    run.expect_end()
    # The launcher does not wait for the game it starts.
    expect(run.game_started, 20, "the game start")
    run.expect_game_start(DEVELOPER_ARGUMENTS)
    assert run.has("user_custom.hpa"), "the developer start did not park the foreign archive"
    assert not run.music_opened(), "music played in developer mode"


def test_start_fails(run):
    """A game that is no program: Mod Play shows the critical message instead of starting it, and
    after OK the launcher goes on (the highlight follows the pointer, Exit asks); the developer
    start shows the message and ends."""
    (run.game / "mohaa.exe").write_text("not a program\n")
    run.start()
    run.click_main(MOD_PLAY)
    expect(run.box_shown, 15, "the start-failure message")
    run.shot("start-failed")
    run.key("Return")
    expect(lambda: not run.box_shown(), 10, "the message to close")
    assert run.has("user_custom.hpa"), "Mod Play did not park the foreign archive"
    assert not run.stub_log.exists(), "something was started"
    run.point_main(STANDARD_PLAY)
    run.point_main(MOD_PLAY)
    run.expect_highlights("lit-after-failure", ("MP", "lit"), ("SP", "unlit"))
    run.click_main(EXIT)
    expect(run.box_shown, 15, "the exit question")
    run.key("n")
    run.expect_end()
    assert run.has("user_custom.pk3"), "No did not restore the foreign archive"

    run.run_launcher("-kolvdev")
    expect(run.box_shown, 30, "the developer start-failure message")
    run.answer_lone_box("Return")
    run.expect_end()
    assert not run.main_shown(), "a window after the developer start"


def test_non_ascii(run):
    """In folders named with letters outside ASCII the themes play (every music command
    succeeds), Mod Play switches the folder and starts the game."""
    run.start()
    expect(lambda: run.mci_has(run.theme_open("SS_KOLV_Mus00.mp3")), 20, "the modification's theme")
    assert run.mci_has("play TheSong\t0"), "the theme did not play"
    run.point_main(STANDARD_PLAY)
    expect(lambda: run.mci_has(run.theme_open("mus_MainThemeORIGINAL1.mp3")), 10, "the game's theme")
    assert run.mci_count("play TheSong\t0") >= 2, "the game's theme did not play"
    failed = [line for line in run.mci_lines() if not line.endswith("\t0")]
    assert not failed, f"music commands failed: {failed}"
    run.click_main(MOD_PLAY)
    expect(run.game_started, 20, "the game start")
    run.expect_game_start("")
    run.expect_game_folder()
    assert run.has("user_custom.hpa") and not run.has("user_custom.pk3"), "the foreign archive was not parked"
    run.click_main(EXIT)
    expect(run.box_shown, 15, "the exit question")
    run.key("y")
    run.expect_end()


def test_protected_folder(run):
    """A main folder the launcher may not change. Wine runs every program with full rights, so
    the test hook KOLV2_ELEVATION_LOG makes the launcher count as not elevated and records each
    request for elevation: the launcher asks once, with its game folder and its own command
    line, and ends; the instance started so does not ask again, shows one critical message and
    ends. No window, no music, nothing changed, nothing started."""
    if not run.refused.refuse(run.main_folder):
        pytest.skip("cannot make a folder refuse changes here")
    before = run.snapshot()
    run.run_launcher("+set", "name", "John Doe", elevation_log=True)
    expect(run.box_shown, 60, "the message")
    assert not run.main_shown(), "a window opened"
    expected = f'--kolv2-elevated-in="{windows_path(run.game)}" +set name "John Doe"'
    assert run.elevation_requests() == 1, f"{run.elevation_requests()} elevation requests"
    request = run.elevation_log.read_text().rstrip("\n")
    assert request == expected, f"elevation request: {request}"
    # The message is the new instance's: the first one ended after its request.
    expect(run.ended, 30, "the first launcher to end")
    assert run.process.returncode == 0, f"exit code {run.process.returncode}"
    run.shot("protected-folder")
    run.answer_lone_box("Return")
    expect(lambda: not run.box_shown(), 15, "the message to close")
    time.sleep(2)
    assert not run.box_shown(), "a second message"
    assert run.elevation_requests() == 1, f"asked again: {run.elevation_requests()} elevation requests"
    run.refused.allow(run.main_folder)
    assert run.snapshot() == before, "the game folder changed"
    assert not run.stub_log.exists(), "the game was started"
    assert not run.music_opened(), "music played"


def test_elevated_start(run):
    """A launcher started by an elevation request runs in another folder (Windows may start it in
    its system folder) and finds the game folder in front of its command line: the game starts
    there, the player's own command line reaches it unchanged, and -kolvdev keeps its meaning."""
    run.run_elevated("-KolvDev")
    expect(run.ended, 60, "the developer start to end")
    assert not run.box_shown(), "a message after the developer start"
    run.expect_end()
    expect(run.game_started, 20, "the game start")
    run.expect_game_start(DEVELOPER_ARGUMENTS)
    run.expect_game_folder()
    assert run.has("user_custom.hpa"), "the developer start did not park the foreign archive"

    run.stub_log.unlink()
    run.start(run.run_elevated, '+set name "John Doe"')
    expect(lambda: run.mci_has(run.theme_open("SS_KOLV_Mus00.mp3")), 20, "the modification's theme")
    run.click_main(STANDARD_PLAY)
    expect(run.game_started, 20, "the game start")
    run.expect_game_start('+set name "John Doe"')
    run.expect_game_folder()
    assert run.has("user_custom.pk3"), "Standard Play did not bring the foreign archive back"
    run.click_main(EXIT)
    expect(run.box_shown, 15, "the exit question")
    run.key("y")
    run.expect_end()
