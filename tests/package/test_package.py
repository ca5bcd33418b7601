"""The release archives that scripts/package.sh wrote into dist/, as a player and a server admin
use them: each archive holds exactly its files, the checksums match, the README.txt is the
players' one (CRLF in the Windows archive) with commands that can be pasted, the Linux archive
unpacks into one folder kolv2-<version>, kolv2-headless from the Linux archive and
kolv2-headless.exe from the Windows archive (under Wine) switch a demo game folder there and
back, and the menu-entry script writes one valid desktop entry for a folder with blanks in its
name, however often it runs.

  python3 -m pytest tests/package/test_package.py      (KOLV2_DIST names another dist folder)
"""

import os
import re
import shutil
import stat
import subprocess
import sys
import tarfile
import zipfile
from pathlib import Path

import pytest

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests/e2e"))

from harness import Headless, expect, make_folder  # noqa: E402  (the path above finds it)

WINE_RUN = REPO / "tests/wine/wine-run.sh"
os.environ.setdefault("KOLV2_WINE_RUN", str(WINE_RUN))
# File names sort and read the same everywhere.
os.environ["LC_ALL"] = "C.UTF-8"

VERSION = re.search(r"^project\(kolv2 VERSION ([0-9.]+)", (REPO / "CMakeLists.txt").read_text(), re.MULTILINE)[1]
TOP = f"kolv2-{VERSION}"
LINUX = f"kolv2-{VERSION}-linux-x86_64.tar.gz"
WINDOWS = f"kolv2-{VERSION}-windows-x86.zip"
# The names in main after a switch: archives, then folders with a trailing /.
MOD_NAMES = ["Custom Map.hpa", "Pak0.pk3", "Xmaps/", "video/", "zzz_kolv2_pak1.pk3"]
STANDARD_NAMES = ["Custom Map.pk3", "Pak0.pk3", "maps/", "video/", "zzz_kolv2_pak1.hpa"]


@pytest.fixture(scope="module")
def dist():
    return Path(os.environ.get("KOLV2_DIST") or REPO / "dist").resolve()


@pytest.fixture(scope="module")
def work(tmp_path_factory):
    folder = tmp_path_factory.mktemp("kolv2-package-test")
    yield folder
    subprocess.run([str(WINE_RUN), "--kill"], capture_output=True, check=False)


@pytest.fixture(scope="module")
def unpacked(dist, work):
    """The two archives unpacked: {"linux": the one folder of the Linux archive, "windows": ...}."""
    tar_folder = work / "unpacked"
    tar_folder.mkdir()
    with tarfile.open(dist / LINUX) as archive:
        archive.extractall(tar_folder)
    with zipfile.ZipFile(dist / WINDOWS) as archive:
        archive.extractall(work / "windows")
    return {"unpacked": tar_folder, "linux": tar_folder / TOP, "windows": work / "windows"}


def listing(path):
    """Names of the entries; in a tar archive with their kind and whether they may run."""
    if str(path).endswith(".zip"):
        with zipfile.ZipFile(path) as archive:
            return sorted(info.filename for info in archive.infolist())
    with tarfile.open(path) as archive:
        return sorted(f"{m.name} {'file' if m.isfile() else 'folder' if m.isdir() else 'other'} "
                      f"{'x' if m.mode & stat.S_IXUSR else '-'}" for m in archive.getmembers())


def test_checksums_and_contents(dist, unpacked):
    assert sorted(os.listdir(dist)) == sorted(["SHA256SUMS", LINUX, WINDOWS]), f"dist holds {os.listdir(dist)}"
    sums = (dist / "SHA256SUMS").read_text().splitlines()
    assert sorted(line.split(" ")[2] for line in sums) == sorted([LINUX, WINDOWS]), f"SHA256SUMS names {sums}"
    assert subprocess.run(["sha256sum", "--quiet", "-c", "SHA256SUMS"], cwd=dist, check=False).returncode == 0, \
        "SHA256SUMS does not match"
    # The Windows archive's files lie at its top, as in the game's folder; the Linux archive's in
    # one folder named after the program and the version. A folder entry is optional in a tar
    # archive; every file must be inside the one folder.
    expected_linux = [f"{TOP}/README.txt file -", f"{TOP}/add-menu-entry.sh file x", f"{TOP}/kolv2 file x",
                      f"{TOP}/kolv2-headless file x", f"{TOP}/kolv2.png file -"]
    linux = listing(dist / LINUX)
    assert [entry for entry in linux if not entry.startswith(f"{TOP} folder ")] == expected_linux, \
        f"Linux archive holds: {linux}"
    assert listing(dist / WINDOWS) == ["README.txt", "kolv2-headless.exe", "kolv2.exe"], \
        f"Windows archive holds: {listing(dist / WINDOWS)}"
    unpacked_names = os.listdir(unpacked["unpacked"])
    assert unpacked_names == [TOP], f"the Linux archive unpacks into: {unpacked_names}"


def test_readme_programs_icon(unpacked):
    source = (REPO / "packaging/README.txt").read_bytes().replace(b"@PROJECT_VERSION@", VERSION.encode())
    lin = (unpacked["linux"] / "README.txt").read_bytes()
    win = (unpacked["windows"] / "README.txt").read_bytes()
    assert b"\r" not in lin, "Linux README.txt has CR"
    assert win.count(b"\n") == win.count(b"\r\n") and not win.replace(b"\r\n", b"").count(b"\r"), \
        "Windows README.txt is not CRLF throughout"
    assert lin == source, "Linux README.txt is not packaging/README.txt"
    assert win.replace(b"\r\n", b"\n") == source, "Windows README.txt is not packaging/README.txt"
    assert VERSION.encode() in lin, "README.txt does not name the version"
    assert win.isascii(), "README.txt is not plain ASCII"
    for readme in (unpacked["linux"] / "README.txt", unpacked["windows"] / "README.txt"):
        checked = subprocess.run(["bash", str(REPO / "tests/package/readme_commands.sh"), str(readme)],
                                 capture_output=True, text=True, check=False)
        assert checked.returncode == 0, f"{readme}: commands: {checked.stderr}"
    icon = (unpacked["linux"] / "kolv2.png").read_bytes()
    assert icon[:8] == b"\x89PNG\r\n\x1a\n" and icon[12:16] == b"IHDR" and \
        (int.from_bytes(icon[16:20], "big"), int.from_bytes(icon[20:24], "big")) == (48, 48), \
        "kolv2.png is not a 48x48 PNG"
    libraries = subprocess.run(["ldd", str(unpacked["linux"] / "kolv2")], capture_output=True, text=True,
                               check=False).stdout
    assert "not found" not in libraries, f"the Linux launcher lacks a library: {libraries}"
    kind = subprocess.run(["file", "-b", str(unpacked["windows"] / "kolv2.exe")], capture_output=True, text=True,
                          check=False).stdout
    assert kind.startswith("PE32 executable (GUI) Intel 80386"), f"kolv2.exe is {kind}"


def demo_game(folder, program):
    """A demo game folder with a blank in its name: one foreign archive, one parked archive of
    the modification, one asset folder, and the scripted front end copied in."""
    shutil.rmtree(folder, ignore_errors=True)
    return make_folder(folder, {
        "mohaa.exe": "game\n",
        "main/Pak0.pk3": "game\n",
        "main/Custom Map.pk3": "custom\n",
        "main/zzz_kolv2_pak1.hpa": "kolv\n",
        "main/video/intro.RoQ": "movie\n",
        program.name: program,
    }, folders=["main/maps"])


def names(game):
    main = game / "main"
    return [name + "/" if (main / name).is_dir() else name for name in sorted(os.listdir(main))]


@pytest.mark.parametrize("platform,program", [("linux", "kolv2-headless"), ("windows", "kolv2-headless.exe")])
def test_headless_switches_a_demo_game(unpacked, work, platform, program):
    """Only activate switches the folder there and back without starting the game."""
    game = demo_game(work / f"{platform.capitalize()} Game", unpacked[platform] / program)
    run = Headless(game / program, game, work)
    result = run.run("", "--version")
    assert result.status == 0 and result.out == f"kolv2-headless {VERSION}\n", f"{platform} --version: {result}"
    result = run.run("only-activate\nmod\n")
    assert result.status == 0, f"{platform} Mod Play exited {result.status}"
    assert names(game) == MOD_NAMES, f"{platform} Mod Play left: {names(game)}"
    mod = result
    result = run.run("only-activate\nstandard\n")
    assert result.status == 0, f"{platform} Standard Play exited {result.status}"
    assert names(game) == STANDARD_NAMES, f"{platform} Standard Play left: {names(game)}"
    if platform == "linux":
        assert "show A1" in mod.lines, f"{platform} Mod Play: no Activated mark"
        assert run.run("", "--status").out == "prepared for: plain\n", f"{platform} --status after Standard Play"
        status = run.run("", "--dry-rn").status
        assert status == 2, f"{platform}: an unknown option ended with {status}"


def read_entry(path):
    """A desktop entry as its readers see it: the value escapes first, then Exec's quoting;
    its Path and its arguments."""
    values = {}
    for line in Path(path).read_text(encoding="utf-8").split("\n")[1:]:
        if "=" in line:
            key, value = line.split("=", 1)
            values[key] = re.sub(r"\\(.)", lambda m: {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}[m[1]],
                                 value)
    args, current, quoted, i, exec_ = [], None, False, 0, values["Exec"]
    while i < len(exec_):
        c = exec_[i]
        if quoted and c == "\\":
            current += exec_[i + 1]
            i += 2
            continue
        if c == '"':
            quoted = not quoted
            current = current or ""
        elif c == " " and not quoted:
            if current is not None:
                args.append(current)
            current = None
        else:
            current = (current or "") + c
        i += 1
    if current is not None:
        args.append(current)
    args = [a.replace("%%", "%") for a in args]
    if args[0] == "env":  # how the script names a launcher whose folder name holds a %
        args = args[1:]
    return values["Path"], args


def copy_linux_files(unpacked, game):
    game.mkdir(parents=True, exist_ok=True)
    for entry in unpacked["linux"].iterdir():
        shutil.copy2(entry, game)


@pytest.mark.parametrize("folder", ["Game Folder", "MOHAA  Allied Assault (2002)",
                                    "it's 100% \"Bob's\" $game `x` back\\slash", "Gry Łódź\\nowe\\\\c 🎮"])
def test_menu_entry(unpacked, work, folder):
    home = work / "home"
    home.mkdir(exist_ok=True)
    game = work / "games" / folder
    copy_linux_files(unpacked, game)
    (game / "mohaa.exe").write_text("game\n")
    entry = None
    for data_home in (None, work / "data home"):
        apps = (data_home or home / ".local/share") / "applications"
        shutil.rmtree(apps, ignore_errors=True)
        apps.mkdir(parents=True)
        (apps / "other.desktop").write_text("[Desktop Entry]\n")  # someone else's entry stays
        env = {k: v for k, v in os.environ.items() if k != "XDG_DATA_HOME"}
        env["HOME"] = str(home)
        if data_home:
            env["XDG_DATA_HOME"] = str(data_home)
        for attempt in (1, 2):
            made = subprocess.run([str(game / "add-menu-entry.sh")], cwd="/tmp", env=env, capture_output=True,
                                  text=True, check=False)
            assert made.returncode == 0, f"menu script run {attempt} in '{folder}': {made.stdout}{made.stderr}"
        entries = sorted(apps.glob("kolv2*.desktop"))
        assert len(entries) == 1 and entries[0].is_file(), f"'{folder}': entries {entries}"
        entry = entries[0]
        assert (apps / "other.desktop").is_file(), f"'{folder}': another entry was removed"
        valid = subprocess.run(["desktop-file-validate", str(entry)], capture_output=True, text=True, check=False)
        assert valid.returncode == 0, f"'{folder}': desktop-file-validate: {valid.stdout}{valid.stderr}"
        assert read_entry(entry) == (str(game), [str(game / "kolv2")]), \
            f"'{folder}': entry reads as {read_entry(entry)}"
    # GLib starts the entry: a stand-in launcher records where and how it was started.
    started = work / "started.txt"
    (game / "kolv2").write_text(f'#!/bin/sh\nprintf "%s\\n%s\\n" "$0" "$(pwd)" > "{started}"\n')
    started.unlink(missing_ok=True)
    env = dict(os.environ, HOME=str(home), XDG_DATA_HOME=str(work / "data home"))
    launched = subprocess.run(["gio", "launch", str(entry)], env=env, capture_output=True, text=True, check=False)
    assert launched.returncode == 0, f"'{folder}': gio launch: {launched.stderr}"
    expect(lambda: started.exists() and started.stat().st_size, 10, f"'{folder}': the stand-in launcher to start")
    assert started.read_text() == f"{game / 'kolv2'}\n{game}\n", f"'{folder}': started as {started.read_text()}"
    removed = subprocess.run([str(game / "add-menu-entry.sh"), "--remove"], env=env, capture_output=True, text=True,
                             check=False)
    assert removed.returncode == 0, f"--remove: {removed.stderr}"
    assert removed.stdout == f"Removed the menu entry for {game}\n", f"'{folder}': --remove said {removed.stdout}"
    assert not list((work / "data home/applications").glob("kolv2*")), f"'{folder}': --remove left an entry"


@pytest.mark.parametrize("folder", [b"tab\tname", b"latin1 \xe9t\xe9", b"line\nbreak", b"ends in a break\n",
                                    b"two breaks\n\n", b"\nat the start"])
def test_menu_entry_refused(unpacked, work, folder):
    """A folder name that a desktop entry cannot hold is refused, and nothing is written: not for
    it, and not for the folder its name would read as with a line break at its end cut off
    (which exists here, beside it)."""
    refused = work / "refused"
    (refused / "ends in a break").mkdir(parents=True, exist_ok=True)
    game = Path(os.fsdecode(bytes(refused) + b"/" + folder))
    copy_linux_files(unpacked, game)
    data = work / "refused-data"
    shutil.rmtree(data, ignore_errors=True)
    env = dict(os.environ, XDG_DATA_HOME=str(data))
    made = subprocess.run([str(game / "add-menu-entry.sh")], env=env, capture_output=True, check=False)
    assert made.returncode != 0, f"menu script accepted the folder name {folder!r}"
    if b"\n" in folder:
        assert b"holds a line break" in made.stdout + made.stderr, f"{folder!r}: said {made.stdout + made.stderr}"
    assert not (data / "applications").is_dir() or not os.listdir(data / "applications"), \
        f"an entry was written for {folder!r}"
    removed = subprocess.run([str(game / "add-menu-entry.sh"), "--remove"], env=env, capture_output=True, check=False)
    assert removed.returncode != 0, f"--remove accepted the folder name {folder!r}"
