"""kolv2.exe under Wine from the keyboard and at a higher DPI: Tab and Shift+Tab walk the focus,
a focused hotspot lights up and Enter or Space runs it, the focus frame shows on the screen; and
with Wine's LogPixels at 192 both windows, their pictures, the pointer's places and the focus
frame are twice the size.

The same configuration and prefix as test_win32.py, whose runs these share.
"""

import subprocess
import time

import pytest

from harness import count_colour, crop, expect, Rect
from harness import windows_path
from test_win32 import run  # noqa: F401 (the fixture)

FOCUS_FRAME = (0xFF, 0xEC, 0x80)
AWAY = (1010, 750)  # a screen point beside the main window at either scale
MOD_PLAY, STANDARD_PLAY, CHECK_BOX, INFO, EXIT = "Label4", "Label3", "Check1", "Label2", "Label1"


def set_log_pixels(run, dpi):
    """Wine's screen DPI in the prefix, read by each program as it starts; 96 removes it."""
    value = f'dword:{dpi:08x}' if dpi != 96 else "-"
    reg = run.work / f"dpi-{dpi}.reg"
    reg.write_text(f'REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"LogPixels"={value}\n')
    done = subprocess.run([run.wine_run, "--gui", "--timeout", "60", "regedit", "/S", windows_path(reg)],
                          capture_output=True, check=False)
    assert done.returncode == 0, f"regedit failed: {done.stderr.decode(errors='replace')}"


def framed(run, image, control, factor=1):
    """Whether the focus frame runs round a main-window control at that scale."""
    rect = run.geometry["main"][control]
    inner = Rect(run.origin[0] + rect.x * factor, run.origin[1] + rect.y * factor, rect.w * factor, rect.h * factor)
    grow = 4 * factor
    ring = Rect(inner.x - grow, inner.y - grow, inner.w + 2 * grow, inner.h + 2 * grow)
    return count_colour(crop(image, ring), FOCUS_FRAME, 0.03) >= (inner.w + inner.h) * 2 * factor * 0.8


def gold(run, image, name, factor=1):
    """Pixels of a highlight's place in the gold of the lit words (not the focus frame's yellow)."""
    rect = run.geometry["main"][name]
    area = Rect(run.origin[0] + rect.x * factor, run.origin[1] + rect.y * factor, rect.w * factor, rect.h * factor)
    return sum(r > 150 and r - b > 60 and g < 225 for r, g, b in crop(image, area).getdata())


def lit_compared(run, idle, name, factor=1):
    """Whether a highlight is up: far more gold at its place than before it was lit."""
    rect = run.geometry["main"][name]
    margin = rect.w * rect.h * factor * factor // 20
    return lambda image: gold(run, image, name, factor) > gold(run, idle, name, factor) + margin


def expect_on_screen(run, label, check, what):
    deadline = time.monotonic() + 6
    while not check(run.shot(label)):
        assert time.monotonic() < deadline, f"timed out waiting for {what}"
        time.sleep(0.3)


def test_keyboard(run):
    """Tab walks Mod Play, Standard Play, the box, Info, Exit with the light and the frame; a
    pointer move takes the light back; Enter and Space run the focused control."""
    set_log_pixels(run, 96)  # whatever a run stopped midway may have left in the shared prefix
    run.start()
    run.x.move(*AWAY)  # off the window: no hotspot under the pointer
    expect_on_screen(run, "opened", lambda image: framed(run, image, CHECK_BOX), "the frame round the check box")
    idle = run.shot("idle")
    run.key("Tab")
    expect_on_screen(run, "tab-info", lambda image: framed(run, image, INFO) and lit_compared(run, idle, "INf")(image),
                     "Info lit and framed after Tab")
    for _ in range(3):
        run.key("shift+Tab")
    expect_on_screen(run, "mod-play", lambda image: framed(run, image, MOD_PLAY) and lit_compared(run, idle, "MP")(image)
                     and not lit_compared(run, idle, "INf")(image), "Mod Play lit and framed after Shift+Tab")

    # The pointer takes the light back to where it is; the focus stays.
    run.point_main(STANDARD_PLAY)
    expect_on_screen(run, "pointer", lambda image: framed(run, image, MOD_PLAY) and lit_compared(run, idle, "SP")(image)
                     and not lit_compared(run, idle, "MP")(image), "the pointer to take the light to Standard Play")
    run.x.move(*AWAY)

    # Space on the box ticks it; Enter on Mod Play then only activates.
    run.key("Tab")
    run.key("Tab")
    run.key("space")
    expect(lambda: run.mci_has("stop TheSong\t0") or run.mci_count("close TheSong wait\t0") > 0, 10,
           "Space on the box to stop the music")
    run.key("shift+Tab")
    run.key("shift+Tab")
    run.key("Return")
    expect(lambda: run.has("user_custom.hpa"), 15, "Enter on Mod Play to switch the folder")
    time.sleep(1)
    assert not run.game_started(), "the game started with only-activate ticked"

    # Enter on Info opens the information window with the focus on its Exit; three Tabs go round
    # its two links back to Exit, and Space there hides it.
    for _ in range(3):
        run.key("Tab")
    run.key("Return")
    expect(run.info_shown, 15, "Enter on Info to open the information window")
    for _ in range(3):
        run.key("Tab")
    run.key("space")
    expect(lambda: not run.info_shown(), 10, "Space on the information window's Exit to hide it")


def test_high_dpi(run):
    """At 192 DPI the client area is 852 x 562, the pictures fill it, hit tests follow."""
    set_log_pixels(run, 192)
    try:
        run.start()
        model = run.geometry["main"]
        window = run.main_window
        # The X window holds the whole frame: equal borders left, right and below, the caption above.
        border = (window.width - 2 * model.width) // 2
        assert 0 <= border <= 12 and (window.width - 2 * model.width) % 2 == 0, \
            f"main window {window.width} pixels wide with its frame, not 852 plus two borders"
        run.origin = (window.x + border, window.y + window.height - 2 * model.height - border)

        run.x.move(*AWAY)
        expect_on_screen(run, "dpi-opened", lambda image: framed(run, image, CHECK_BOX, 2),
                         "the frame round the check box at twice the size")
        idle = run.shot("dpi-idle")
        # The pointer at Standard Play's scaled centre lights it; its picture is drawn scaled.
        x, y = model.point(STANDARD_PLAY)
        run.point_main_at(2 * x, 2 * y)
        expect_on_screen(run, "dpi-standard-play", lit_compared(run, idle, "SP", 2), "Standard Play lit at its place")
        # Mod Play's scaled centre: below the window's layout height, so a back end that took
        # device pixels for the layout's would light nothing there.
        x, y = model.point(MOD_PLAY)
        run.point_main_at(2 * x, 2 * y)
        expect_on_screen(run, "dpi-mod-play", lambda image: lit_compared(run, idle, "MP", 2)(image)
                         and not lit_compared(run, idle, "SP", 2)(image), "Mod Play lit at its scaled place")
    finally:
        set_log_pixels(run, 96)
