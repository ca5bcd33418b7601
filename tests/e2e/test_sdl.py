"""The SDL launcher on its own Xvfb display, driven like a user: hover highlights and tooltips
read back from screenshots, Mod Play with only-activate and with a stub game, the information
window, the exit question answered Cancel and No (input and close requests given meanwhile
dropped), closing the main window with the advisory message, windows left for the window
manager to place, and termination signals that end the launcher at once whatever is open.

Every test runs twice: on a bare X server and under a window manager (openbox) that places and
decorates the windows. Places on the screen come from the models (the windows' controls, the
message boxes' buttons) and from where the windows are seen, never from fixed offsets.

Configuration (set by tests/sdl/CMakeLists.txt): KOLV2_E2E_LAUNCHER (kolv2), KOLV2_E2E_CLOSER
(asks a window to close as a window manager does), KOLV2_E2E_BOX_GEOMETRY (prints where the
message boxes put their buttons), KOLV2_E2E_THEME (an mp3).
"""

import os
import signal
import subprocess
import time
from pathlib import Path

import pytest

import json

from harness import (BOX_CAPTION, DESKTOPS, LauncherRun, Rect, XDisplay, children_of, count_colour, count_differing,
                     crop, expect, load_geometry, make_folder, processes_named, running, setting, wait_until)

FAR = (1200, 700)  # a screen point outside every window
TOOLTIP_COLOUR = (0xFF, 0xFF, 0xE1)
WHITE = (0xFF, 0xFF, 0xFF)
EMPTY_SPOT = (212, 70)  # a client pixel of the main window on no control


INFORMATION_BLUE = (30, 100, 200)
FOCUS_BLUE = (0, 120, 215)


@pytest.fixture(scope="module", params=DESKTOPS)
def display(request):
    x = XDisplay(1280, 800, window_manager=request.param)
    yield x
    x.close()


@pytest.fixture(scope="module")
def box_buttons():
    """Where the message boxes put their buttons: {"yes-no-cancel": {"Yes": (dx, dy, w, h), ...}},
    relative to the client area's bottom centre."""
    result = subprocess.run([setting("KOLV2_E2E_BOX_GEOMETRY")], capture_output=True, text=True, timeout=30,
                            check=False, env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
    assert result.returncode == 0, f"kolv2_box_geometry failed: {result.stderr}"
    return {kind: {label: tuple(rect) for label, rect in buttons.items()}
            for kind, buttons in json.loads(result.stdout).items()}


@pytest.fixture(scope="module")
def geometry():
    return load_geometry()


@pytest.fixture(scope="module")
def shots():
    folder = os.environ.get("KOLV2_E2E_SHOTS")
    if folder:
        os.makedirs(folder, exist_ok=True)
    return folder


class Run(LauncherRun):
    """One launcher in its own game folder, and what the test does with it."""

    def __init__(self, display, geometry, work):
        self.x = display
        self.main_model = geometry["main"]
        self.info_model = geometry["info"]
        self.work = work
        self.game = work / "game"
        self.process = None
        self.log = work / "kolv2.log"
        self.output_path = self.log
        self.main = None
        self.info = None
        self.make_folder()

    def make_folder(self):
        theme = Path(setting("KOLV2_E2E_THEME"))
        make_folder(self.game, {
            # The stub game logs how it was started: its own path, then its arguments.
            "mohaa.exe": '#!/bin/sh\nprintf "%s|%s\\n" "$0" "$*" >> game.log\n',
            **{f"main/{pak}": pak + "\n"
               for pak in ("Pak0.pk3", "pak1.pk3", "MyMap.pk3", "custom.PK3", "zzz_kolv2_pak1.hpa", "Parked.hpa")},
            **{f"main/sound/music/{music}": theme
               for music in ("mus_MainThemeORIGINAL1.mp3", "SS_KOLV_Mus00.mp3", "SS_KOLV_Main.mp3",
                             "mus_MainTheme.mp3")},
            "main/video/intro.RoQ": "the game's own intro\n",
            "main/video/KOLVintro.RoQ": "the modification's intro, longer\n",
            # The launcher is one file dropped into the game folder.
            "kolv2": Path(setting("KOLV2_E2E_LAUNCHER")),
        }, folders=["main/maps"])
        # The desktop's opener, logging what it is given.
        make_folder(self.work, {"bin/xdg-open": f'#!/bin/sh\nprintf "%s\\n" "$#:$1" >> "{self.work}/opened.log"\n'})

    # ---- the launcher ----

    def start(self):
        # The pointer left by an earlier test could lie where the new window opens or is moved
        # to, and a move over Exit, say, changes what the launcher does on closing.
        self.x.move(*FAR, settle=0)
        env = dict(os.environ)
        env["SDL_AUDIODRIVER"] = "dummy"
        # The display under test is X11: a failure to reach it is reported, not hidden by a fallback.
        env["SDL_VIDEODRIVER"] = "x11"
        # D-Bus and the X11 modules that SDL_Quit unloads leave blocks behind at exit; leaks of
        # the launcher's own code are left to sdl_test, which runs on the dummy drivers.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        env["PATH"] = f"{self.work / 'bin'}:{env['PATH']}"
        # On a loaded machine Xvfb may fail to take a new client now and then (Xlib's open of the
        # display fails, and the launcher says it has no desktop): that start is tried again,
        # and said so, while the display itself still answers.
        for attempt in range(3):
            before = self.log.stat().st_size if self.log.exists() else 0
            with open(self.log, "ab") as log:
                self.process = subprocess.Popen(["./kolv2"], cwd=self.game, env=env, stdin=subprocess.DEVNULL,
                                                stdout=log, stderr=subprocess.STDOUT,
                                                preexec_fn=default_termination_signals)
            wait_until(lambda: self.x.find(self.main_model.caption) or self.ended(), 20)
            refused = self.ended() and self.process.returncode == 1 and \
                "x11 not available" in self.log.read_bytes()[before:].decode(errors="replace")
            if not refused or attempt == 2 or not self.x.tool("xdpyinfo", check=False):
                break
            print(f"the X server did not take the launcher as a client (attempt {attempt + 1}); starting it again")
        window = self.x.wait_for_window(self.main_model.caption, 5, "the main window")
        # Out of the way of the information window, which opens in the middle of the screen.
        self.x.move_window(window.id, 20, 20)
        self.main = self.x.find(self.main_model.caption)
        size = (self.main.width, self.main.height)
        assert size == (self.main_model.width, self.main_model.height), f"main window client is {size}"
        hints = self.x.property(self.main.id, "WM_NORMAL_HINTS")
        fixed = f"{self.main_model.width} by {self.main_model.height}"
        assert f"minimum size: {fixed}" in hints and f"maximum size: {fixed}" in hints, \
            f"the main window can be resized: {hints}"
        assert "Icon (48 x 48)" in self.x.property(self.main.id, "_NET_WM_ICON"), "the main window has no 48x48 icon"
        self.placed_by_window_manager(self.main)

    def placed_by_window_manager(self, window):
        """The window asks for no position of its own: a window manager places it like any new one."""
        hints = self.x.property(window.id, "WM_NORMAL_HINTS")
        assert "specified location" not in hints, f"the window asks to be put at a place of its own: {hints}"

    # ---- input, in client pixels of the main or the information window ----

    def point(self, x, y):
        """Moves the pointer in two steps, as a hand would, and lets the launcher catch up."""
        self.x.move(x, y + 1, settle=0.05)
        self.x.move(x, y, settle=0.3)

    def point_main(self, control):
        x, y = self.main_model.point(control)
        self.point(self.main.x + x, self.main.y + y)

    def click_main(self, control):
        self.point_main(control)
        self.x.click(settle=0.4)

    def click_main_at(self, x, y):
        self.point(self.main.x + x, self.main.y + y)
        self.x.click(settle=0.4)

    def click_info(self, control):
        x, y = self.info_model.point(control)
        self.point(self.info.x + x, self.info.y + y)
        self.x.click(settle=0.4)

    def point_away(self):
        self.point(*FAR)

    def close_request(self, window):
        subprocess.run([setting("KOLV2_E2E_CLOSER"), window.id], check=True, timeout=10)

    def open_info(self):
        """Shows the information window through the main window's Info hotspot."""
        self.click_main("Label2")
        window = self.x.wait_for_window(self.info_model.caption, 10, "the information window to open")
        self.placed_by_window_manager(window)
        self.x.move_window(window.id, 700, 20)
        self.info = self.x.find(self.info_model.caption)
        return self.info

    def box(self, seconds, what):
        return self.x.wait_for_window(BOX_CAPTION, seconds, what)

    def box_button(self, box, buttons, label):
        """The screen rectangle of a message box's button, where the box model puts it."""
        dx, dy, w, h = buttons[label]
        return Rect(box.x + box.width // 2 + dx, box.y + box.height + dy, w, h)

    def expect_modal_over_main(self, box):
        """The box is a modal dialog transient for the main window and centred over it."""
        transient = self.x.property(box.id, "WM_TRANSIENT_FOR")
        assert int(transient.split("#")[-1].strip(), 16) == int(self.main.id, 16), \
            f"the box is not transient for the main window: {transient}"
        assert "_NET_WM_STATE_MODAL" in self.x.property(box.id, "_NET_WM_STATE"), "the box is not modal"
        assert "_NET_WM_WINDOW_TYPE_DIALOG" in self.x.property(box.id, "_NET_WM_WINDOW_TYPE")
        main = self.x.find(self.main_model.caption)
        # Centred over the main window, as far as the screen allows.
        screen_width, screen_height = self.x.size
        expected = (min(max(main.x + (main.width - box.width) / 2, 0), screen_width - box.width),
                    min(max(main.y + (main.height - box.height) / 2, 0), screen_height - box.height))
        # A window manager may move the box by its decorations' size.
        assert abs(box.x - expected[0]) <= 40 and abs(box.y - expected[1]) <= 40, \
            f"the box at {box} is not centred over the main window at {main}"

    # ---- what is on the screen ----

    def main_area(self, control):
        return self.main_model[control].moved(self.main.x, self.main.y)

    def screen_until(self, seconds, check):
        """Screenshots until check(shot) holds; returns the last one and whether it held."""
        deadline = time.monotonic() + seconds
        while True:
            image = self.x.shot()
            if check(image):
                return image, True
            if time.monotonic() >= deadline:
                return image, False
            time.sleep(0.25)

    def stable_shot(self):
        """A screenshot once two in a row agree: the launcher has finished drawing."""
        image = self.x.shot()
        for _ in range(20):
            time.sleep(0.25)
            again = self.x.shot()
            if list(again.getdata()) == list(image.getdata()):
                return image
            image = again
        raise AssertionError("the main window does not settle")

    def save(self, shots, name, image, window):
        if shots:
            crop(image, window_rect(window)).save(os.path.join(shots, name))


def window_rect(window):
    return Rect(window.x, window.y, window.width, window.height)


def default_termination_signals():
    # A background job of a script starts with SIGINT ignored, which the launcher would keep.
    for number in (signal.SIGINT, signal.SIGHUP, signal.SIGTERM):
        signal.signal(number, signal.SIG_DFL)


@pytest.fixture
def run(request, display, geometry, tmp_path, shots):
    current = Run(display, geometry, tmp_path)
    yield current
    if getattr(request.node, "failed_call", False):
        if shots:
            display.shot(os.path.join(shots, f"failure-{request.node.name}.png"))
            print(f"screen at the failure: {shots}/failure-{request.node.name}.png")
        if current.log.exists():
            print("--- launcher output:\n" + current.log.read_text(errors="replace"))
    current.stop()


def folder(run):
    return run.game / "main"


def test_hover_only_activate_and_mod_play(run, shots):
    run.start()
    m = run.main_model
    run.point_away()
    idle = run.stable_shot()
    mp, sp, a1 = run.main_area("MP"), run.main_area("SP"), run.main_area("A1")
    check_box = run.main_area("Check1")

    def lit(image):
        return count_differing(crop(idle, mp), crop(image, mp)) > 400

    def tooltip_area():
        x, y = m.point("Label4")
        # The tooltip comes below the pointer.
        return Rect(run.main.x + x - 10, run.main.y + y + 15, 200, 30)

    def has_tooltip(image):
        return count_colour(crop(image, tooltip_area()), TOOLTIP_COLOUR) > 500

    # Hover over Mod Play lights it and shows its tooltip.
    run.point_main("Label4")
    hover, shown = run.screen_until(5, lambda image: lit(image) and has_tooltip(image))
    assert shown, (f"no Mod Play highlight with its tooltip: {count_differing(crop(idle, mp), crop(hover, mp))} "
                   f"pixels of MP changed, {count_colour(crop(hover, tooltip_area()), TOOLTIP_COLOUR)} "
                   "tooltip pixels")
    assert count_differing(crop(idle, sp), crop(hover, sp)) == 0, "Standard Play changed too"
    run.save(shots, f"main-hover-{run.x.desktop}.png", hover, run.main)

    # Leaving the window at once puts the highlight out.
    run.x.move(*FAR, settle=0)
    _, out = run.screen_until(5, lambda image: not lit(image))
    assert out, "Mod Play still lit after the pointer left the window"

    # The space bar ticks the only-activate box.
    assert not m.hit(*EMPTY_SPOT), f"{EMPTY_SPOT} lies on {m.hit(*EMPTY_SPOT)}"
    run.click_main_at(*EMPTY_SPOT)
    run.x.key("space", settle=0)
    _, ticked = run.screen_until(5, lambda image: count_colour(crop(image, check_box), WHITE) > 10)
    assert ticked, "no tick in the check box after the space bar"

    # Mod Play with only-activate switches the folder, marks it and starts nothing.
    run.click_main("Label4")
    run.point_away()
    _, marked = run.screen_until(5, lambda image: count_differing(crop(idle, a1), crop(image, a1)) > 30)
    assert marked, "no Activated mark under Mod Play"
    main = folder(run)
    assert (main / "MyMap.hpa").exists() and (main / "custom.hpa").exists(), \
        f"foreign paks not parked: {sorted(os.listdir(main))}"
    assert (main / "zzz_kolv2_pak1.pk3").exists(), "the modification's pak not brought back"
    assert (main / "Xmaps").is_dir(), "asset folder not parked"
    assert not (run.game / "game.log").exists(), "the game was started with only-activate ticked"

    # A click on the sentence unticks the box.
    run.click_main("Label5")
    run.point_away()
    _, unticked = run.screen_until(5, lambda image: count_colour(crop(image, check_box), WHITE) == 0)
    assert unticked, "the check box is still ticked after a click on its sentence"

    # Mod Play starts the stub game with the game's command line.
    run.click_main("Label4")
    game_log = run.game / "game.log"
    expect(lambda: game_log.exists() and game_log.stat().st_size > 0, 10, "the game start")
    expected = f"{run.game}/mohaa.exe|+set developer 0 +set cl_playintro 1\n"
    assert game_log.read_text() == expected, f"game started as {game_log.read_text()!r}, expected {expected!r}"
    video = main / "video"
    assert (video / "intro.RoQ").read_bytes() == (video / "KOLVintro.RoQ").read_bytes(), \
        "the modification's intro not installed"


def test_information_window(run, shots):
    run.start()
    info = run.open_info()
    run.save(shots, f"info-{run.x.desktop}.png", run.x.shot(), info)
    size = (info.width, info.height)
    assert size == (run.info_model.width, run.info_model.height), f"info window client is {size}"

    # The community link goes to the desktop's opener and leaves the window open.
    run.click_info("Label1")
    opened = run.work / "opened.log"
    expect(lambda: opened.exists() and opened.stat().st_size > 0, 10, "the community link to reach xdg-open")
    assert opened.read_text().startswith("1:https://"), f"xdg-open got {opened.read_text()!r}"
    assert run.x.shown(run.info_model.caption), "the link closed the information window"

    # Its Exit hides it; Info shows the same window again; the close box destroys it.
    first = info.id
    run.click_info("Label3")
    expect(lambda: not run.x.shown(run.info_model.caption), 5, "the information window's Exit to hide it")
    assert run.x.known(first), "the information window's Exit destroyed it"
    again = run.open_info()
    assert again.id == first, "Info made a second window instead of showing the hidden one"
    run.close_request(again)
    expect(lambda: not run.x.known(first), 5, "the close box to destroy the information window")
    run.open_info()


def test_exit_question_cancel_then_no(run, shots, box_buttons):
    run.start()
    game_log = run.game / "game.log"
    run.click_main("Label4")
    expect(lambda: game_log.exists() and game_log.stat().st_size > 0, 10, "the game start")
    run.open_info()

    # Exit asks; Cancel keeps everything.
    run.point_away()
    run.click_main("Label1")
    box = run.box(10, "the exit question")
    run.expect_modal_over_main(box)
    run.save(shots, f"exit-question-{run.x.desktop}.png", run.x.shot(), box)
    # The box is modal: a click on Mod Play or a close request to the main window meanwhile must
    # not run afterwards. The box is moved off the main window first, so the click reaches it.
    run.x.move_window(box.id, 700, 500)
    box = run.box(5, "the exit question after its move")
    assert not window_rect(box).contains(*run.main_area("Label4").centre()), "the box still covers Mod Play"
    run.click_main("Label4")
    run.close_request(run.main)
    time.sleep(0.5)
    # The box has the keyboard: Escape needs no window of its own.
    run.x.key("Escape", settle=0)
    expect(lambda: not run.x.shown(BOX_CAPTION), 5, "Escape to close the question")
    time.sleep(1)
    assert run.x.shown(run.main_model.caption), "Cancel closed the launcher"
    assert (folder(run) / "MyMap.hpa").exists(), "Cancel changed the folder"
    starts = game_log.read_text().splitlines()
    assert len(starts) == 1, f"a click given while the question was open ran afterwards: {starts}"

    # Exit answered No restores the folder and ends the launcher, with no advisory.
    run.click_main("Label1")
    box = run.box(10, "the second exit question")
    run.point(*run.box_button(box, box_buttons["yes-no-cancel"], "No").centre())
    run.x.click(settle=0.4)
    run.expect_end(15, "the launcher to end after No")
    main = folder(run)
    for restored in ("MyMap.pk3", "custom.pk3", "Parked.pk3", "zzz_kolv2_pak1.pk3", "maps"):
        assert (main / restored).exists(), f"No did not restore main/{restored}: {sorted(os.listdir(main))}"
    assert (main / "video/intro.RoQ").read_text() == "the game's own intro\n", "the game's intro not restored"


def test_exit_question_by_keyboard(run, box_buttons):
    """The question opens with the keyboard on Yes, its default, shown where the model puts the
    button; Tab moves on, Enter takes the focused button, the underlined letters answer."""
    run.start()
    run.click_main("Label1")
    box = run.box(10, "the exit question")
    buttons = box_buttons["yes-no-cancel"]

    def focused(label, image):
        return count_colour(crop(image, run.box_button(box, buttons, label)), FOCUS_BLUE, fuzz=0.1) > 20

    _, shown = run.screen_until(5, lambda image: focused("Yes", image) and not focused("No", image))
    assert shown, "the question does not open with the focus on Yes"
    # Tab twice: Cancel; Enter answers it and the launcher stays.
    run.x.key("Tab", settle=0.2)
    run.x.key("Tab", settle=0)
    _, moved = run.screen_until(5, lambda image: focused("Cancel", image) and not focused("Yes", image))
    assert moved, "Tab did not move the focus to Cancel"
    run.x.key("Return", settle=0)
    expect(lambda: not run.x.shown(BOX_CAPTION), 5, "Enter on Cancel to close the question")
    time.sleep(0.5)
    assert run.x.shown(run.main_model.caption), "Cancel closed the launcher"
    # N answers No: the folder is restored and the launcher ends.
    run.click_main("Label1")
    run.box(10, "the second exit question")
    run.x.key("n", settle=0)
    run.expect_end(15, "the launcher to end after N")
    assert (folder(run) / "MyMap.pk3").exists() and (folder(run) / "Parked.pk3").exists(), \
        f"No did not restore the folder: {sorted(os.listdir(folder(run)))}"


def test_close_box_with_information_window_open(run, shots):
    run.start()
    run.open_info()
    run.close_request(run.main)
    box = run.box(10, "the advisory message after the close box")
    assert not run.x.shown(run.main_model.caption), "the main window is still there"
    assert not run.x.shown(run.info_model.caption), "the information window is still there"
    image = run.x.shot()
    run.save(shots, f"advisory-{run.x.desktop}.png", image, box)
    # An information box shows its icon.
    assert count_colour(crop(image, window_rect(box)), INFORMATION_BLUE, fuzz=0.08) > 100, \
        "the advisory message shows no information icon"
    # Return takes the default button, OK; the box has the keyboard.
    run.x.key("Return", settle=0)
    run.expect_end(10, "the launcher to end after the advisory")
    main = folder(run)
    assert (main / "Parked.hpa").exists() and (main / "MyMap.pk3").exists(), "closing changed the folder"


def listing(top):
    return sorted((os.path.relpath(os.path.join(path, name), top))
                  for path, folders, files in os.walk(top) for name in folders + files)


@pytest.mark.parametrize("name,state", [("TERM", "switched"), ("HUP", "info"), ("INT", "question")])
def test_termination_signal_ends_at_once(run, name, state):
    """Whatever is open, the process ends within moments: no question, no advisory, both windows
    gone, the folder as the last switch left it, nothing left running."""
    run.start()
    main = folder(run)
    if state == "switched":
        run.click_main_at(*EMPTY_SPOT)
        run.x.key("space", settle=0)
        run.click_main("Label4")
        assert (main / "MyMap.hpa").exists(), "Mod Play with only-activate did not switch the folder"
    elif state == "info":
        run.open_info()
    else:
        run.click_main("Label1")
        run.box(10, "the exit question")
    before = listing(main)
    children = children_of(run.process.pid)
    number = getattr(signal, "SIG" + name)
    started = time.monotonic()
    run.process.send_signal(number)
    # Generous: the machine is shared. The time taken is printed.
    run.expect_end(10, f"SIG{name} to end the launcher", status=128 + number)
    print(f"SIG{name} ended the launcher after {(time.monotonic() - started) * 1000:.0f} ms")
    for title in (run.main_model.caption, run.info_model.caption, BOX_CAPTION):
        # The display drops a gone client's windows in its own time.
        assert wait_until(lambda: not run.x.shown(title), 5), f'"{title}" is still on the screen after SIG{name}'
    assert listing(main) == before, f"SIG{name} changed the folder: {listing(main)}"
    for child in children:
        assert wait_until(lambda: not running(child), 5), f"process {child} of the launcher is still running"
    for left in processes_named("kolv2"):
        try:
            cwd = os.readlink(f"/proc/{left}/cwd")
        except OSError:
            continue
        assert cwd != str(run.game), f"launcher process {left} is left running"
