"""kolv2-headless.exe under Wine, as an admin would script it on a Windows server, and where
players really keep the game: a main folder the launcher may not change, files that another
program holds open, folder names outside ASCII, a copy killed midway.

A failed test keeps its folder and names it.

Configuration (set by tests/wine/CMakeLists.txt): KOLV2_E2E_HEADLESS (kolv2-headless.exe),
KOLV2_E2E_STUBGAME (stubgame.exe, which logs how it was started), KOLV2_E2E_HOLDFILE
(holdfile.exe, which holds a file open without sharing), KOLV2_WINE_RUN (wine-run.sh).
"""

import glob
import os
import re
import shutil
import signal
import subprocess
import tempfile
from pathlib import Path

import pytest

from harness import (Headless, RefusedFolders, command_line, descendants_of, expect, make_folder, setting, snapshot,
                     wait_until, windows_path)

PLAY = "+set developer 0 +set cl_playintro 1"
FAILURE = "Please check for other programs using Mohaa files/folders and terminate them before launch!"
EXIT_QUESTION = r"^box yes-no-cancel none: Do you want to leave files"


def game_folder(game, assets="maps"):
    """A game folder with the stub game, a foreign archive, a parked archive of the mod, the
    asset folder (active "maps" or parked "Xmaps") and both intros."""
    return make_folder(game, {
        "mohaa.exe": Path(setting("KOLV2_E2E_STUBGAME")),
        "main/custom.pk3": "custom\n",
        "main/zzz_kolv2_pak1.hpa": "kolv\n",
        "main/video/intro.RoQ": "game\n",
        "main/video/KOLVintro.RoQ": "kolv, longer\n",
    }, folders=[f"main/{assets}"])


class Run(Headless):
    """kolv2-headless.exe in a game folder of its own, the stub game's log, and files held by
    another program."""

    def __init__(self, work, game):
        super().__init__(setting("KOLV2_E2E_HEADLESS"), game, work)
        self.refused = RefusedFolders()
        self.holder = None

    def text(self, name):
        return (self.game / name).read_text()

    def hold(self, path, milliseconds):
        """Another program holds PATH open without sharing; returns once it does."""
        signals = self.work / "signal"
        signals.mkdir(exist_ok=True)
        for name in ("held", "released"):
            (signals / name).unlink(missing_ok=True)
        with open(self.work / "holder.txt", "wb") as log:
            self.holder = subprocess.Popen(
                [os.path.realpath(setting("KOLV2_WINE_RUN")), "--timeout", "60", setting("KOLV2_E2E_HOLDFILE"),
                 windows_path(path), str(milliseconds), windows_path(signals)], stdout=log, stderr=subprocess.STDOUT)
        expect(lambda: (signals / "held").exists(), 60, "the file to be held")

    def released(self):
        return (self.work / "signal" / "released").exists()

    def wait_for_holder(self):
        self.holder.wait(90)
        self.holder = None

    def tear_down(self, passed):
        """Gives refused folders their rights back, ends what still runs, and shows the output of
        a failed run."""
        self.refused.allow_all()
        if self.process and self.process.stdin:
            self.process.stdin.close()
        self.stop()
        if self.holder:
            self.holder.kill()
            self.holder.wait()
        if not passed:
            print(f"--- output:\n{self.output()}\n--- errors:\n{self.errors()}")


@pytest.fixture
def work(request):
    folder = Path(tempfile.mkdtemp(prefix="kolv2-headless-wine.", dir="/tmp"))
    runs = []

    def make(game):
        current = Run(folder, game)
        runs.append(current)
        return current

    yield folder, make
    passed = not getattr(request.node, "failed_call", True)
    for current in runs:
        current.tear_down(passed)
    if passed:
        shutil.rmtree(folder, ignore_errors=True)
    else:
        print(f"kept for inspection: {folder}")


def test_admin_session(work):
    """Mod Play starts the game minimized with the quoted path and switches the folder, Exit
    answered No puts every parked name back; then the failed start, a full output, the options,
    the status, the dry run, a clash of an archive's two names and a folder without the game."""
    folder, make = work
    run = make(game_folder(folder / "Game Folder"))
    game = run.game
    result = run.run("# as a person would\nmod\nanswer no\nexit\n")
    assert result.status == 0, f"exit status {result.status}"
    starts = [line.removeprefix("start: ") for line in result.lines if line.startswith("start: ")]
    assert starts and starts[0].endswith(f"\\Game Folder\\mohaa.exe {PLAY}"), f"start line: {starts}"
    assert "show A3" in result.lines, "no intro notice"
    assert run.has_line(EXIT_QUESTION), "no exit question"
    assert result.lines[-1] == "mci: close TheSong wait", "did not end after the exit"
    # The stub game wrote how it was started.
    wait_until(lambda: any(line.startswith("show=") for line in run.stub_lines()), 10)
    stub = run.stub_lines()
    assert any(re.fullmatch(rf'"[A-Z]:\\.*\\Game Folder\\mohaa\.exe" {re.escape(PLAY)}', line) for line in stub), \
        f"game command line: {stub}"
    assert "show=2" in stub, "game not started minimized"
    # The game reads and writes NUL, not the script's pipe or this test's output.
    assert "std=char,char,char" in stub, f"game standard handles: {stub}"
    # Exit answered No: the foreign archive is back, the modification's stays active, the asset
    # folder and the game's intro are restored.
    assert run.has("custom.pk3"), "custom.pk3 not restored"
    assert run.has("zzz_kolv2_pak1.pk3"), "zzz_kolv2_pak1.pk3 missing"
    assert (game / "main/maps").is_dir(), "maps not restored"
    assert run.text("main/video/intro.RoQ") == "game\n", "game intro not restored"

    # A game that is no program: no start line, a critical box naming it and the system's reason,
    # and the script goes on to the exit question.
    (game / "mohaa.exe").write_text("not a program\n")
    (game / "stub-game.log").unlink(missing_ok=True)
    result = run.run("standard\nanswer yes\nexit\n")
    assert result.status == 5, f"exit status {result.status} for a failed start"
    assert not run.has_line("start: "), "start line for a failed start"
    assert run.has_line(r"box ok critical: The game could not be started!\\n[A-Z]:\\.*\\Game Folder\\mohaa\.exe"
                        r"\\n.* \(error 193\)$"), "no box for the failed start"
    assert run.has_line(EXIT_QUESTION), "script stopped after the box"

    # Output that cannot be written: the script still runs, then a message and status 1.
    result = run.run("only-activate\nstandard\n", stdout="/dev/full")
    assert result.status == 1, f"exit status {result.status} with a full standard output"
    assert "kolv2-headless: standard output could not be written" in result.err.splitlines(), \
        f"no message for the full standard output: {result.err}"

    # The same exit statuses, options, status and dry run as on Linux.
    shutil.copy(setting("KOLV2_E2E_STUBGAME"), game / "mohaa.exe")
    result = run.run("mod\n", "--dry-rn")
    assert result.status == 2, "an unknown option"
    assert result.out == "", "output for a usage error"
    assert re.search(r"^kolv2-headless: unknown option --dry-rn$", result.err, re.MULTILINE), "usage error output"
    result = run.run("mod now\nanswer yes\nexit\n")
    assert result.status == 6, "an unknown line"
    assert "line 1: unknown input: mod now" in result.err.splitlines(), "the unknown line was not reported"
    result = run.run("", "--status")
    assert result.status == 0, "--status"
    assert result.out == "prepared for: plain\n", f"--status said {result.out}"
    before = snapshot(game)
    result = run.run("mod\nanswer yes\nexit\n", "--dry-run")
    assert result.status == 0, "--dry-run"
    assert snapshot(game) == before, "the dry run changed the folder"
    assert "would rename main\\custom.pk3 -> main\\custom.hpa" in result.lines, "no plan to park custom.pk3"
    assert "would rename main\\maps -> main\\Xmaps" in result.lines, "no plan to park maps"
    assert run.has_line(rf"would start: [A-Z]:\\.*\\mohaa\.exe {re.escape(PLAY)}$"), "no planned start"
    assert not run.has_line("start: "), "the dry run started the game"

    # The clash of the archive's two names stops Mod Play with a message that says so.
    (game / "main/custom.hpa").write_text("parked\n")
    result = run.run("mod\nanswer yes\nexit\n")
    assert result.status == 5, "exit status of a clash"
    assert run.has_line(re.escape(f"box ok none: {FAILURE}\\nmain\\custom.pk3 could not be renamed to custom.hpa: "
                                  "main\\custom.hpa already exists. The archive custom is there twice")), \
        "the clash was not named"
    (game / "main/custom.hpa").unlink()
    (game / "mohaa.exe").unlink()
    assert run.run("mod\n").status == 3, "exit status without the game"


def test_protected(work):
    """A main folder that refuses changes: with and without the developer switch, one critical
    message that names the folder and what to do, then the end: nothing changed, nothing started."""
    folder, make = work
    run = make(game_folder(folder / "Program Files/MOHAA", assets="Xmaps"))
    before = snapshot(run.game)
    if not run.refused.refuse(run.game / "main"):
        pytest.skip("cannot make a folder refuse changes here")
    expected = (f'box ok critical: The launcher may not change files in the folder "{windows_path(run.game / "main")}".'
                '\\n\\nStart the launcher as administrator (right-click it, then "Run as administrator"), or move the '
                'game out of the protected folder (such as Program Files), then start the launcher there.\n')
    for arguments in ([], ["-kolvdev"]):
        result = run.run("mod\nanswer no\nexit\n", *arguments)
        assert result.status == 4, f"exit status {result.status} ({arguments})"
        assert result.out == expected, f"not the one message ({arguments}): {result.out}"
    run.refused.allow_all()
    assert snapshot(run.game) == before, "the game folder changed"
    assert not (run.game / "stub-game.log").exists(), "the game was started"


def started(run):
    run.start()
    run.expect_line(r"mci: play TheSong$", 60, "the launcher to start")
    return run


def test_held_briefly(work):
    """Held for a moment, as a scanner does: Mod Play waits it out and switches the folder."""
    folder, make = work
    run = started(make(game_folder(folder / "Game", assets="Xmaps")))
    run.hold(run.game / "main/custom.pk3", 450)
    run.send("mod")
    run.expect_line("start: ", 30, "the game start")
    assert not run.has_line(f".*{re.escape(FAILURE)}"), "the failure message for a brief hold"
    assert run.has("custom.hpa") and not run.has("custom.pk3"), "custom.pk3 was not parked"
    assert run.has("zzz_kolv2_pak1.pk3"), "the mod's archive is not active"
    run.send("answer yes", "exit")
    run.finish()
    run.wait_for_holder()


def test_held_long(work):
    """Held for long, as by a running game: the usual message while the file is still held (the
    launcher gave up in bounded time), nothing started, the file keeps its name."""
    folder, make = work
    run = started(make(game_folder(folder / "Game", assets="Xmaps")))
    run.hold(run.game / "main/custom.pk3", 8000)
    run.send("mod")
    # The sentence, then the file and why.
    run.expect_line(re.escape(f"box ok none: {FAILURE}\\nmain\\custom.pk3 could not be renamed to custom.hpa: "
                              "another program is using it") + "$", 30, "the failure message")
    assert not run.released(), "the launcher waited the whole hold out"
    assert run.has("custom.pk3"), "custom.pk3 lost its name"
    assert not run.has_line("start: "), "the game was started"
    run.send("answer yes", "exit")
    run.finish(5)
    run.wait_for_holder()


def test_held_intro(work):
    """The intro movie held for long while Mod Play installs the modification's intro: its sound
    track stays the game's too (the game's intro is not mixed with the modification's), and the
    next Mod Play, once the movie is free, installs both."""
    folder, make = work
    game = game_folder(folder / "Game", assets="Xmaps")
    make_folder(game, {"main/video/intro.mp3": "game sound\n", "main/video/KOLVintro.mp3": "kolv sound, longer\n"})
    run = started(make(game))
    run.hold(game / "main/video/intro.RoQ", 3000)
    run.send("mod")
    run.expect_line("start: ", 30, "the game start")
    assert not run.released(), "the launcher waited the whole hold out"
    assert run.text("main/video/intro.RoQ") == "game\n", "the held movie changed"
    assert run.text("main/video/intro.mp3") == "game sound\n", "the sound track changed under a held movie"
    run.wait_for_holder()
    run.send("mod")
    expect(lambda: sum(line.startswith("start: ") for line in run.lines()) >= 2, 30, "the second game start")
    assert run.text("main/video/intro.RoQ") == "kolv, longer\n", "the second Mod Play left the movie"
    assert run.text("main/video/intro.mp3") == "kolv sound, longer\n", "the second Mod Play left the sound track"
    assert run.text("main/video/ORGintro.mp3") == "game sound\n", "the kept sound track changed"
    run.send("answer yes", "exit")
    run.finish()


def test_non_ascii(work):
    """Folder names outside ASCII and outside the Western code page: Mod Play switches the folder
    and the game starts with its full path in its own folder."""
    folder, make = work
    run = make(game_folder(folder / "Gry Łódź/Игры", assets="Xmaps"))
    result = run.run("mod\nanswer yes\nexit\n")
    assert result.status == 0, f"exit status {result.status}"
    program = f"{windows_path(run.game)}\\mohaa.exe"
    assert f"start: {program} {PLAY}" in result.lines, f"start line: {result.out}"
    expect(run.game_started, 20, "the game start")
    stub = run.stub_lines()
    assert stub[0] == f'"{program}" {PLAY}', f"game command line: {stub[0]}"
    assert stub[2] == f"cwd={windows_path(run.game)}", f"game folder: {stub[2]}"
    assert run.has("custom.hpa") and run.has("zzz_kolv2_pak1.pk3"), "the folder was not switched"
    assert run.text("main/video/intro.RoQ") == "kolv, longer\n", "the mod's intro is not in place"


def test_killed_copy(work):
    """The launcher killed while it copies the game's intro at start-up leaves no temporary file,
    and the next run makes the copy whole."""
    folder, make = work
    game = game_folder(folder / "Game", assets="Xmaps")
    with open(game / "main/video/intro.RoQ", "wb") as intro:
        for _ in range(400):
            intro.write(bytes(1_000_000))
    run = make(game)

    def temporaries():
        return glob.glob(str(game / "main/video/~kolv2-*.tmp"))

    run.start(feed=False)
    expect(temporaries, 60, "the copy to begin")
    # The launcher's own process, below wine-run.sh and its time limit.
    victims = [pid for pid in descendants_of(run.process.pid)
               if "kolv2-headless.exe" in command_line(pid)
               and not re.search("wine-run|timeout", command_line(pid))]
    assert victims, "the launcher's process was not found"
    for pid in victims:
        os.kill(pid, signal.SIGKILL)
    run.process.wait(60)
    expect(lambda: not temporaries(), 10, "the killed copy to go")

    result = run.run("answer yes\nexit\n")
    assert result.status == 0, f"exit status {result.status} of the next run"
    assert not temporaries(), "a temporary file after the next run"
    assert (game / "main/video/ORGintro.RoQ").stat().st_size == 400_000_000, "the next run did not copy the intro whole"
