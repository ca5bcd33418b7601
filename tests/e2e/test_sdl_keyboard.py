"""The SDL launcher from the keyboard and at the desktop's scale, on its own Xvfb display, both
on a bare X server and under a window manager (openbox): Tab and Shift+Tab walk the focus, a
focused hotspot lights up and Enter or Space runs it, the focus frame shows on the screen; and
both windows, their pictures, the pointer's places and the tooltip grow with GDK_SCALE or the
X resource Xft.dpi.

Configuration (set by tests/sdl/CMakeLists.txt): KOLV2_E2E_LAUNCHER (kolv2).
"""

import os
import signal
import subprocess
from pathlib import Path

import pytest

from harness import (DESKTOPS, LauncherRun, Rect, XDisplay, count_colour, count_differing, crop, expect, load_geometry,
                     make_folder, setting, wait_until)

FOCUS_FRAME = (0xFF, 0xEC, 0x80)
TOOLTIP_COLOUR = (0xFF, 0xFF, 0xE1)
FAR = (1500, 950)  # a screen point outside every window


@pytest.fixture(scope="module", params=DESKTOPS)
def display(request):
    # Without -noreset the server would forget the desktop's resources (Xft.dpi) whenever its
    # last client leaves, as between xrdb and the launcher.
    x = XDisplay(1600, 1000, window_manager=request.param, server_args=("-noreset",))
    yield x
    x.close()


@pytest.fixture(scope="module")
def geometry():
    return load_geometry()


class Launcher(LauncherRun):
    """kolv2 in a game folder of its own, with its desktop settings."""

    def __init__(self, display, geometry, work, gdk_scale=None, xft_dpi=None):
        self.x = display
        self.model = geometry["main"]
        self.info_model = geometry["info"]
        self.work = work
        self.game = make_folder(work / "game", {"mohaa.exe": '#!/bin/sh\nprintf "%s\\n" "$*" >> game.log\n',
                                              "main/MyMap.pk3": "foreign\n",
                                              "kolv2": Path(setting("KOLV2_E2E_LAUNCHER"))})
        opener = f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{work}/opened.log"\n'
        bin_folder = make_folder(work, {"bin/xdg-open": opener}) / "bin"
        self.display.tool("xrdb", "-remove")
        if xft_dpi:
            resources = work / "resources"
            resources.write_text(f"Xft.dpi: {xft_dpi}\n")
            self.display.tool("xrdb", "-nocpp", "-merge", str(resources))
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", PATH=f"{bin_folder}:{os.environ['PATH']}")
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        env.pop("GDK_SCALE", None)
        if gdk_scale:
            env["GDK_SCALE"] = gdk_scale
        self.output_path = work / "kolv2.log"
        self.log = open(self.output_path, "wb")
        self.process = subprocess.Popen(["./kolv2"], cwd=self.game, env=env, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        self.main = self.x.wait_for_window(self.model.caption, 30, "the main window")
        self.x.move_window(self.main.id, 40, 40)
        self.main = self.x.find(self.model.caption)

    @property
    def display(self):
        return self.x

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()
        self.x.tool("xrdb", "-remove")

    # ---- places on the screen, in device pixels ----

    def factor(self):
        return self.main.width / self.model.width

    def area(self, control, grow=0):
        """A control's rectangle on the screen, at the window's scale, grown by that many device
        pixels on every side."""
        rect, f = self.model[control], self.factor()
        left, top = round(rect.x * f), round(rect.y * f)
        right, bottom = round((rect.x + rect.w) * f), round((rect.y + rect.h) * f)
        return Rect(self.main.x + left - grow, self.main.y + top - grow, right - left + 2 * grow,
                    bottom - top + 2 * grow)

    def point_main(self, control):
        area = self.area(control)
        x, y = area.centre()
        self.x.move(x, y + 1, settle=0.05)
        self.x.move(x, y, settle=0.3)

    def framed(self, image, control):
        """Whether the focus frame runs round a control: its colour on most of the ring around it."""
        f = self.factor()
        ring = self.area(control, grow=round(4 * f))
        inner = self.area(control)
        return count_colour(crop(image, ring), FOCUS_FRAME, 0.02) >= (inner.w + inner.h) * 2 * f * 0.8

    def shot_until(self, check, seconds=5):
        image = None

        def holds():
            nonlocal image
            image = self.x.shot()
            return check(image)

        held = bool(wait_until(holds, seconds, 0.2))
        return image, held


@pytest.fixture
def launchers(display, geometry, tmp_path):
    started = []

    def start(**settings):
        folder = tmp_path / f"run{len(started)}"
        folder.mkdir()
        launcher = Launcher(display, geometry, folder, **settings)
        started.append(launcher)
        return launcher

    yield start
    for launcher in started:
        launcher.stop()


def test_keyboard_walks_lights_and_runs_the_controls(launchers):
    run = launchers()
    x = run.x
    # Gives the main window the keyboard as a player does: a click on no control.
    empty = next((px, py) for py in range(0, run.model.height, 5) for px in range(0, run.model.width, 5)
                 if not run.model.hit(px, py))
    x.move(run.main.x + empty[0], run.main.y + empty[1])
    x.click()
    x.move(*FAR)
    idle, framed = run.shot_until(lambda image: run.framed(image, "Check1"))
    assert framed, "no focus frame round the check box when the window opens"

    def lit(image, highlight):
        area = run.area(highlight)
        return count_differing(crop(idle, area), crop(image, area), 0.1) > area.w * area.h // 10

    x.key("Tab", settle=0)
    _, ok = run.shot_until(lambda image: lit(image, "INf") and run.framed(image, "Label2")
                           and not run.framed(image, "Check1"))
    assert ok, "Tab from the check box did not move the focus onto Info and light it"

    for _ in range(3):
        x.key("shift+Tab", settle=0.2)
    image, ok = run.shot_until(lambda image: lit(image, "MP") and run.framed(image, "Label4")
                               and not lit(image, "INf"))
    assert ok, "three Shift+Tab from Info did not reach Mod Play"

    # A pointer move takes the highlight back; the focus stays on Mod Play.
    x.move(run.main.x + empty[0], run.main.y + empty[1] + 1)
    image, ok = run.shot_until(lambda image: not lit(image, "MP") and run.framed(image, "Label4"))
    assert ok, "a pointer move did not take the highlight back from the keyboard"

    # Enter on Info opens the information window; its keys are its own.
    x.key("Tab", settle=0.2)
    x.key("Tab", settle=0.2)
    x.key("Tab", settle=0.2)
    x.key("Return", settle=0)
    info = x.wait_for_window(run.info_model.caption, 10, "Enter on Info to open the information window")
    x.key("Tab", settle=0)  # from its Exit onto the community link
    x.key("Return", settle=0)
    opened = run.work / "opened.log"
    expect(lambda: opened.exists() and opened.stat().st_size > 0, 10, "Enter on the community link")
    assert opened.read_text().startswith("https://"), opened.read_text()
    x.key("shift+Tab", settle=0)
    x.key("space", settle=0)
    expect(lambda: not x.shown(run.info_model.caption), 10, "Space on its Exit to hide the information window")
    assert x.known(info.id), "the information window was destroyed instead of hidden"

    # Back on the main window (which has the keyboard again), Space on Mod Play starts the game.
    expect(lambda: run.framed(x.shot(), "Label2"), 10, "the main window to take the keyboard back")
    x.key("shift+Tab", settle=0.2)
    x.key("shift+Tab", settle=0.2)
    x.key("shift+Tab", settle=0.2)
    x.key("space", settle=0)
    game_log = run.game / "game.log"
    expect(lambda: game_log.exists() and game_log.stat().st_size > 0, 15, "Space on Mod Play to start the game")
    assert (run.game / "main" / "MyMap.hpa").exists(), "Mod Play did not park the foreign archive"


@pytest.mark.parametrize("settings,factor", [
    ({"xft_dpi": "192"}, 2),
    ({"gdk_scale": "2"}, 2),
    ({"gdk_scale": "1", "xft_dpi": "192"}, 1),  # GDK_SCALE comes first
    ({"xft_dpi": "144"}, 1.5),
], ids=["Xft.dpi 192", "GDK_SCALE 2", "GDK_SCALE 1 over Xft.dpi 192", "Xft.dpi 144"])
def test_windows_follow_the_desktop_scale(launchers, settings, factor):
    run = launchers(**settings)
    x = run.x
    size = (run.main.width, run.main.height)
    expected = (round(run.model.width * factor), round(run.model.height * factor))
    assert size == expected, f"main window client {size} with {settings}, expected {expected}: {run.output()}"
    x.move(*FAR)
    idle = x.shot()

    # The pointer at Mod Play's scaled centre lights it, inside its scaled rectangle only, and
    # its tooltip comes at the scaled text size.
    run.point_main("Label4")
    mp = run.area("MP", grow=round(2 * factor))

    def tooltip_box(image):
        window = crop(image, Rect(run.main.x, run.main.y, run.main.width, run.main.height))
        pixels = window.load()
        rows = [y for y in range(window.height) if sum(pixels[x_, y] == TOOLTIP_COLOUR
                                                      for x_ in range(0, window.width, 2)) > 10]
        return (min(rows), max(rows)) if rows else None

    def ready(image):
        return count_differing(crop(idle, mp), crop(image, mp), 0.1) > mp.w * mp.h // 10 and tooltip_box(image)

    hover, ok = run.shot_until(ready)
    assert ok, f"no Mod Play highlight with its tooltip at factor {factor}"
    outside = run.area("Label4", grow=round(10 * factor))
    whole = Rect(run.main.x, run.main.y, run.main.width, run.main.height)
    changed = count_differing(crop(idle, whole), crop(hover, whole), 0.1)
    changed_near = count_differing(crop(idle, outside), crop(hover, outside), 0.1)
    top, bottom = tooltip_box(hover)
    tip_pixels = count_colour(crop(hover, whole), TOOLTIP_COLOUR)
    assert changed - changed_near <= tip_pixels * 1.5 + 200 * factor * factor, \
        "the hover changed the window far from Mod Play"
    # The tooltip's box is about its text's height at that scale: a line of the 11-pixel font and
    # a margin, each scaled (checked against the size at factor 1, between 15 and 20 pixels).
    height = bottom - top + 1
    assert 15 * factor <= height <= 21 * factor, f"tooltip {height} pixels high at factor {factor}"


def test_message_boxes_follow_the_desktop_scale(launchers):
    """The exit question is drawn at the windows' scale: at GDK_SCALE 2 its box is twice the size
    of the one at scale 1, its text laid out the same way at twice the font size."""
    sizes = {}
    for scale in ("1", "2"):
        run = launchers(gdk_scale=scale)
        x = run.x
        # Given the keyboard by a click on no control, the window's focus starts on the check box,
        # two Tabs from Exit.
        empty = next((px, py) for py in range(0, run.model.height, 5) for px in range(0, run.model.width, 5)
                     if not run.model.hit(px, py))
        x.move(run.main.x + round(empty[0] * run.factor()), run.main.y + round(empty[1] * run.factor()))
        x.click()
        x.move(*FAR)
        x.key("Tab", settle=0.2)
        x.key("Tab", settle=0.2)
        x.key("Return", settle=0)
        box = x.wait_for_window("Kolv2", 10, f"the exit question at scale {scale}")
        sizes[scale] = (box.width, box.height)
        x.key("Escape", settle=0)
        expect(lambda: not x.shown("Kolv2"), 10, "Escape to close the exit question")
        run.stop()
    (w1, h1), (w2, h2) = sizes["1"], sizes["2"]
    # Font line heights do not grow exactly with the size: a few per cent either way.
    assert abs(w2 - 2 * w1) <= 0.06 * w2 and abs(h2 - 2 * h1) <= 0.06 * h2, \
        f"the exit question is {w2}x{h2} at scale 2 and {w1}x{h1} at scale 1"
