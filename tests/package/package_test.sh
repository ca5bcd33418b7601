#!/usr/bin/env bash
# Checks the release archives that scripts/package.sh wrote into dist/, as a player and a
# server admin would use them: each archive holds exactly its files, the checksums match, the
# README.txt is the players' one (CRLF in the Windows archive) with commands that can be pasted,
# the Linux archive unpacks into one folder kolv2-<version>, kolv2-headless from the Linux
# archive and kolv2-headless.exe from the Windows archive (under Wine) switch a demo game
# folder there and back, and the menu-entry script writes one valid desktop entry for a folder
# with blanks in its name, however often it runs.
#   package_test.sh [DIST_FOLDER]     (default: dist/ of this repository)
set -euo pipefail
export LC_ALL=C.UTF-8  # file names sort and read the same everywhere
repo=$(cd "$(dirname "$0")/../.." && pwd)
dist=$(realpath "${1:-$repo/dist}")
wine_run="$repo/tests/wine/wine-run.sh"

work=$(mktemp -d /tmp/kolv2-package-test.XXXXXX)
trap '"$wine_run" --kill >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
check() {  # check "what" command...: the command must succeed
  local what="$1"
  shift
  "$@" || fail "$what"
}

version=$(sed -n 's/^project(kolv2 VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")
[ -n "$version" ] || { echo "no project version in CMakeLists.txt" >&2; exit 1; }
linux="kolv2-$version-linux-x86_64.tar.gz"
windows="kolv2-$version-windows-x86.zip"

echo "== checksums and contents"
[ "$(cd "$dist" && ls)" = "$(printf '%s\n' SHA256SUMS "$linux" "$windows" | sort)" ] ||
  fail "dist holds $(find "$dist" -mindepth 1 -maxdepth 1 -printf '%f ')"
[ "$(cut -d' ' -f3 "$dist/SHA256SUMS" | sort)" = "$(printf '%s\n' "$linux" "$windows" | sort)" ] ||
  fail "SHA256SUMS names $(cut -d' ' -f3 "$dist/SHA256SUMS" | tr '\n' ' ')"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"

# Names, kinds and modes of the entries: the Windows archive's files lie at its top, as in the
# game's folder; the Linux archive's in one folder named after the program and the version.
listing() { python3 - "$@" <<'PY'
import stat, sys, tarfile, zipfile
path = sys.argv[1]
if path.endswith(".zip"):
    with zipfile.ZipFile(path) as z:
        for i in z.infolist():
            print(i.filename)
else:
    with tarfile.open(path) as t:
        for m in t.getmembers():
            kind = "file" if m.isfile() else "folder" if m.isdir() else "other"
            print(m.name, kind, "x" if m.mode & stat.S_IXUSR else "-")
PY
}
top="kolv2-$version"
expected_linux="$top folder x
$top/README.txt file -
$top/add-menu-entry.sh file x
$top/kolv2 file x
$top/kolv2-headless file x
$top/kolv2.png file -"
# A folder entry is optional in a tar archive; every file must be inside the one folder.
[ "$(listing "$dist/$linux" | grep -v "^$top folder " | sort)" = "$(grep -v "^$top folder " <<<"$expected_linux")" ] ||
  fail "Linux archive holds: $(listing "$dist/$linux")"
[ "$(listing "$dist/$windows" | sort)" = $'README.txt\nkolv2-headless.exe\nkolv2.exe' ] ||
  fail "Windows archive holds: $(listing "$dist/$windows")"

mkdir -p "$work/unpacked" "$work/windows"
tar -xzf "$dist/$linux" -C "$work/unpacked"
[ "$(ls -A "$work/unpacked")" = "$top" ] || fail "the Linux archive unpacks into: $(ls -A "$work/unpacked")"
ln -s "$work/unpacked/$top" "$work/linux"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$dist/$windows" "$work/windows"

echo "== README.txt, programs, icon"
python3 - "$repo/packaging/README.txt" "$work/linux/README.txt" "$work/windows/README.txt" "$version" <<'PY' ||
import sys
source, linux, windows, version = sys.argv[1:]
src = open(source, "rb").read().replace(b"@PROJECT_VERSION@", version.encode())
lin = open(linux, "rb").read()
win = open(windows, "rb").read()
problems = []
if b"\r" in lin: problems.append("Linux README.txt has CR")
if win.count(b"\n") != win.count(b"\r\n") or win.replace(b"\r\n", b"") .count(b"\r"):
    problems.append("Windows README.txt is not CRLF throughout")
if lin != src: problems.append("Linux README.txt is not packaging/README.txt")
if win.replace(b"\r\n", b"\n") != src: problems.append("Windows README.txt is not packaging/README.txt")
if version.encode() not in lin: problems.append("README.txt does not name the version")
try:
    win.decode("ascii")
except UnicodeDecodeError:
    problems.append("README.txt is not plain ASCII")
if problems:
    sys.exit("\n".join(problems))
PY
  fail "README.txt"
for readme in "$work/linux/README.txt" "$work/windows/README.txt"; do
  check "$readme: commands" bash "$repo/tests/package/readme_commands.sh" "$readme"
done
check "kolv2.png is not a 48x48 PNG" python3 - "$work/linux/kolv2.png" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
ok = data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR" and struct.unpack(">II", data[16:24]) == (48, 48)
sys.exit(0 if ok else 1)
PY
check "the Linux launcher lacks a library" bash -c "! ldd '$work/linux/kolv2' | grep -q 'not found'"
[[ "$(file -b "$work/windows/kolv2.exe")" == "PE32 executable (GUI) Intel 80386"* ]] ||
  fail "kolv2.exe is $(file -b "$work/windows/kolv2.exe")"
[ "$("$work/linux/kolv2-headless" --version </dev/null)" = "kolv2-headless $version" ] || fail "Linux --version"

# A demo game folder with a blank in its name: one foreign archive, one parked archive of the
# modification, one asset folder. Only activate switches it without starting the game.
demo_folder() {
  rm -rf "$1"
  mkdir -p "$1/main/maps" "$1/main/video"
  echo game > "$1/mohaa.exe"
  echo game > "$1/main/Pak0.pk3"
  echo custom > "$1/main/Custom Map.pk3"
  echo kolv > "$1/main/zzz_kolv2_pak1.hpa"
  echo movie > "$1/main/video/intro.RoQ"
}
# The names in main after a switch, one line: archives, then folders with a trailing /.
names() { (cd "$1/main" && for f in *; do [ -d "$f" ] && echo "$f/" || echo "$f"; done) | tr '\n' ' '; }
mod_names='Custom Map.hpa Pak0.pk3 Xmaps/ video/ zzz_kolv2_pak1.pk3 '
standard_names='Custom Map.pk3 Pak0.pk3 maps/ video/ zzz_kolv2_pak1.hpa '

echo "== kolv2-headless from the Linux archive"
game="$work/Linux Game"
demo_folder "$game"
cp "$work/linux/kolv2-headless" "$game/"
(cd "$game" && printf 'only-activate\nmod\n' | ./kolv2-headless >"$work/linux-mod.txt" 2>&1) || fail "Linux Mod Play exited $?"
[ "$(names "$game")" = "$mod_names" ] || fail "Linux Mod Play left: $(names "$game")"
(cd "$game" && printf 'only-activate\nstandard\n' | ./kolv2-headless >"$work/linux-standard.txt" 2>&1) ||
  fail "Linux Standard Play exited $?"
[ "$(names "$game")" = "$standard_names" ] || fail "Linux Standard Play left: $(names "$game")"
grep -qx 'show A1' "$work/linux-mod.txt" || fail "Linux Mod Play: no Activated mark"
[ "$(cd "$game" && ./kolv2-headless --status)" = "prepared for: plain" ] || fail "Linux --status after Standard Play"
status=0
(cd "$game" && ./kolv2-headless --dry-rn </dev/null >/dev/null 2>&1) || status=$?
[ "$status" = 2 ] || fail "Linux: an unknown option ended with $status"

echo "== kolv2-headless.exe from the Windows archive, under Wine"
game="$work/Windows Game"
demo_folder "$game"
cp "$work/windows/kolv2-headless.exe" "$game/"
wine_headless() {  # wine_headless SCRIPT OUT [ARG...]
  local script="$1" out="$2"
  shift 2
  (cd "$game" && printf '%b' "$script" | "$wine_run" --timeout 120 ./kolv2-headless.exe "$@" >"$out.raw" 2>"$out.err") &&
    tr -d '\r' <"$out.raw" >"$out"
}
wine_headless '' "$work/wine-version.txt" --version || fail "Windows --version exited $?"
[ "$(cat "$work/wine-version.txt")" = "kolv2-headless $version" ] || fail "Windows --version: $(cat "$work/wine-version.txt")"
wine_headless 'only-activate\nmod\n' "$work/wine-mod.txt" || fail "Windows Mod Play exited $?"
[ "$(names "$game")" = "$mod_names" ] || fail "Windows Mod Play left: $(names "$game")"
wine_headless 'only-activate\nstandard\n' "$work/wine-standard.txt" || fail "Windows Standard Play exited $?"
[ "$(names "$game")" = "$standard_names" ] || fail "Windows Standard Play left: $(names "$game")"

echo "== the menu-entry script"
# Desktop entries as their readers see them: the value escapes first, then Exec's quoting.
read_entry() { python3 - "$1" <<'PY'
import re, sys
values = {}
for line in open(sys.argv[1], encoding="utf-8").read().split("\n")[1:]:
    if "=" in line:
        key, value = line.split("=", 1)
        value = re.sub(r"\\(.)", lambda m: {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}[m.group(1)], value)
        values[key] = value
args, current, quoted, i, exec_ = [], None, False, 0, values["Exec"]
while i < len(exec_):
    c = exec_[i]
    if quoted and c == "\\":
        current += exec_[i + 1]; i += 2; continue
    if c == '"':
        quoted = not quoted; current = current or ""
    elif c == " " and not quoted:
        if current is not None: args.append(current)
        current = None
    else:
        current = (current or "") + c
    i += 1
if current is not None: args.append(current)
args = [a.replace("%%", "%") for a in args]
if args[0] == "env":  # how the script names a launcher whose folder name holds a %
    args = args[1:]
print("\n".join(["Path=" + values["Path"]] + ["arg=" + a for a in args]))
PY
}
home="$work/home"
mkdir -p "$home"
for folder in "Game Folder" "MOHAA  Allied Assault (2002)" "it's 100% \"Bob's\" \$game \`x\` back\\slash" \
  'Gry Łódź\nowe\\c 🎮'; do
  game="$work/games/$folder"
  mkdir -p "$game"
  cp -p "$work/linux/"* "$game/"
  echo game > "$game/mohaa.exe"
  for data_home in "" "$work/data home"; do
    apps="${data_home:-$home/.local/share}/applications"
    rm -rf "$apps"
    mkdir -p "$apps"
    echo "[Desktop Entry]" > "$apps/other.desktop"  # someone else's entry stays
    environment=(-u XDG_DATA_HOME HOME="$home")
    [ -z "$data_home" ] || environment+=(XDG_DATA_HOME="$data_home")
    for run in 1 2; do
      (cd /tmp && env "${environment[@]}" "$game/add-menu-entry.sh" >"$work/menu.txt" 2>&1) ||
        fail "menu script run $run in '$folder': $(cat "$work/menu.txt")"
    done
    entries=("$apps"/kolv2*.desktop)
    if [ ${#entries[@]} -ne 1 ] || [ ! -f "${entries[0]}" ]; then
      fail "'$folder': entries ${entries[*]}"
      continue
    fi
    [ -f "$apps/other.desktop" ] || fail "'$folder': another entry was removed"
    check "'$folder': desktop-file-validate" desktop-file-validate "${entries[0]}"
    [ "$(read_entry "${entries[0]}")" = "$(printf 'Path=%s\narg=%s' "$game" "$game/kolv2")" ] ||
      fail "'$folder': entry reads as $(read_entry "${entries[0]}")"
  done
  # GLib starts the entry: a stand-in launcher records where and how it was started (its
  # script is written unexpanded).
  # shellcheck disable=SC2016
  printf '#!/bin/sh\nprintf "%%s\\n%%s\\n" "$0" "$(pwd)" > "%s/started.txt"\n' "$work" > "$game/kolv2"
  rm -f "$work/started.txt"
  check "'$folder': gio launch" env HOME="$home" XDG_DATA_HOME="$work/data home" gio launch "${entries[0]}"
  for _ in $(seq 100); do
    [ -s "$work/started.txt" ] && break
    sleep 0.1
  done
  [ "$(cat "$work/started.txt" 2>/dev/null)" = "$(printf '%s\n%s' "$game/kolv2" "$game")" ] ||
    fail "'$folder': started as $(cat "$work/started.txt" 2>/dev/null)"
  (HOME="$home" XDG_DATA_HOME="$work/data home" "$game/add-menu-entry.sh" --remove >"$work/menu.txt") || fail "--remove"
  [ "$(cat "$work/menu.txt")" = "Removed the menu entry for $game" ] || fail "'$folder': --remove said $(cat "$work/menu.txt")"
  ! compgen -G "$work/data home/applications/kolv2*" >/dev/null || fail "'$folder': --remove left an entry"
done

# A folder name that a desktop entry cannot hold is refused, and nothing is written: not for
# it, and not for the folder its name would read as with a line break at its end cut off
# (which exists here, beside it).
mkdir -p "$work/refused/ends in a break"
for folder in $'tab\tname' $'latin1 \xe9t\xe9' $'line\nbreak' $'ends in a break\n' $'two breaks\n\n' $'\nat the start'; do
  game="$work/refused/$folder"
  mkdir -p "$game"
  cp -p "$work/linux/"* "$game/"
  rm -rf "$work/refused-data"
  if XDG_DATA_HOME="$work/refused-data" "$game/add-menu-entry.sh" >"$work/menu.txt" 2>&1; then
    fail "menu script accepted the folder name $(printf '%q' "$folder")"
  fi
  case "$folder" in
    *$'\n'*) grep -q 'holds a line break' "$work/menu.txt" || fail "$(printf '%q' "$folder"): said $(cat "$work/menu.txt")" ;;
  esac
  [ -z "$(ls -A "$work/refused-data/applications" 2>/dev/null)" ] || fail "an entry was written for $(printf '%q' "$folder")"
  XDG_DATA_HOME="$work/refused-data" "$game/add-menu-entry.sh" --remove >/dev/null 2>&1 &&
    fail "--remove accepted the folder name $(printf '%q' "$folder")"
done

if [ $failures -gt 0 ]; then
  echo "package test: $failures failures" >&2
  exit 1
fi
echo "package test: passed"
