#!/usr/bin/env bash
# kolv2-headless.exe under Wine where players really keep the game: a main folder the launcher
# may not change, files that another program holds open, folder names outside ASCII, a copy
# killed midway.
#   headless_edges_e2e.sh SCENARIO WINE_RUN HEADLESS_EXE STUBGAME_EXE HOLDFILE_EXE
# Scenarios: protected, held_briefly, held_long, held_intro, non_ascii, killed_copy.
# Exit status 0 when every check passed, 77 when this machine cannot make a folder refuse
# changes. A failed run keeps its folder and names it.
set -uo pipefail
scenario=$1
wine_run=$(realpath "$2") headless=$(realpath "$3") stubgame=$(realpath "$4") holdfile=$(realpath "$5")

work=$(mktemp -d /tmp/kolv2-edges.XXXXXX)
refused=""
launcher_pid=""
holder_pid=""

# Makes a folder refuse new entries, renames and deletions: the immutable flag for root, whom
# permission bits do not stop, no write permission for anyone else.
refuse_changes() {
  if [ "$(id -u)" = 0 ]; then
    chattr +i "$1" 2>/dev/null || return 1
  else
    chmod 0555 "$1" || return 1
  fi
  refused=$1
  ! touch "$1/.kolv2-refusal-test" 2>/dev/null
}
allow_changes() {
  if [ "$(id -u)" = 0 ]; then chattr -i "$1" 2>/dev/null; else chmod 0755 "$1"; fi
}

cleanup() {
  local status=$?
  exec 3>&- 2>/dev/null
  [ -n "$refused" ] && allow_changes "$refused"
  for pid in $launcher_pid $holder_pid; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  if [ $status -eq 0 ] || [ $status -eq 77 ]; then
    rm -rf "$work"
  else
    echo "[$scenario] kept for inspection: $work" >&2
  fi
  exit $status
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

fail() {
  echo "[$scenario] FAIL: $*" >&2
  echo "--- output:" >&2
  tr -d '\r' <"$work/out.raw" >&2 2>/dev/null
  exit 1
}

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# A game folder with a foreign archive, a parked archive of the mod, a parked asset folder and
# both intros.
make_game() {
  game=$1
  mkdir -p "$game/main/video" "$game/main/Xmaps"
  cp "$stubgame" "$game/mohaa.exe"
  echo custom >"$game/main/custom.pk3"
  echo kolv >"$game/main/zzz_kolv2_pak1.hpa"
  echo game >"$game/main/video/intro.RoQ"
  echo "kolv, longer" >"$game/main/video/KOLVintro.RoQ"
}

# Every entry below a folder with its size, sorted.
snapshot() { (cd "$1" && find . -printf '%p %s\n' | sort); }

out() { tr -d '\r' <"$work/out.raw"; }

# run_script FOLDER SCRIPT [ARGUMENTS...]: the launcher in FOLDER with SCRIPT on its input.
run_script() {
  local folder=$1 script=$2
  shift 2
  (cd "$folder" && printf '%b' "$script" | "$wine_run" --timeout 120 "$headless" "$@" >"$work/out.raw" 2>"$work/err.txt")
}

# The launcher in FOLDER in the background, reading the lines that `send` writes.
start_interactive() {
  mkfifo "$work/in"
  (
    cd "$1" || exit 1
    "$wine_run" --timeout 120 "$headless" <"$work/in" >"$work/out.raw" 2>"$work/err.txt"
    echo $? >"$work/status"
  ) &
  launcher_pid=$!
  exec 3>"$work/in"
}
send() { printf '%s\n' "$@" >&3; }
finish() {  # finish [STATUS]: the launcher ends with STATUS (default 0)
  exec 3>&-
  wait "$launcher_pid"
  launcher_pid=""
  [ "$(cat "$work/status")" = "${1:-0}" ] || fail "exit status $(cat "$work/status")"
}

# wait_for WHAT SECONDS COMMAND...: polls COMMAND until it succeeds.
wait_for() {
  local what=$1 seconds=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || fail "timed out waiting for $what"
    sleep 0.05
  done
}
has_line() { out | grep -q -- "$1"; }

# hold FILE MILLISECONDS: another program holds FILE open without sharing; returns once it does.
hold() {
  mkdir -p "$work/signal"
  rm -f "$work/signal/held" "$work/signal/released"
  "$wine_run" --timeout 60 "$holdfile" "$(windows_path "$1")" "$2" "$(windows_path "$work/signal")" \
    >"$work/holder.txt" 2>&1 &
  holder_pid=$!
  wait_for "the file to be held" 60 test -e "$work/signal/held"
}

game_started() { grep -q '^cwd=' "$game/stub-game.log" 2>/dev/null; }

# ---- scenarios ---------------------------------------------------------------------------------

# A main folder that refuses changes: with and without the developer switch, one critical message
# that names the folder and what to do, then the end: nothing changed, nothing started.
scenario_protected() {
  make_game "$work/Program Files/MOHAA"
  local before
  before=$(snapshot "$game")
  refuse_changes "$game/main" || { echo "[$scenario] cannot make a folder refuse changes here: skipped"; exit 77; }
  local expected
  expected="box ok critical: The launcher may not change files in the folder \"$(windows_path "$game/main")\".\\n\\n"
  expected+='Start the launcher as administrator (right-click it, then "Run as administrator"), or move the game '
  expected+='out of the protected folder (such as Program Files), then start the launcher there.'
  local arguments
  for arguments in "" "-kolvdev"; do
    local status=0
    run_script "$game" 'mod\nanswer no\nexit\n' $arguments || status=$?
    [ "$status" = 4 ] || fail "exit status $status ($arguments)"
    [ "$(out)" = "$expected" ] || fail "not the one message ($arguments)"
  done
  allow_changes "$game/main"
  refused=""
  [ "$(snapshot "$game")" = "$before" ] || fail "the game folder changed"
  [ -e "$game/stub-game.log" ] && fail "the game was started"
  return 0
}

# Held for a moment, as a scanner does: Mod Play waits it out and switches the folder.
scenario_held_briefly() {
  make_game "$work/Game"
  start_interactive "$game"
  wait_for "the launcher to start" 60 has_line '^mci: play TheSong$'
  hold "$game/main/custom.pk3" 450
  send mod
  wait_for "the game start" 30 has_line '^start: '
  has_line 'Please check for other programs' && fail "the failure message for a brief hold"
  if [ ! -e "$game/main/custom.hpa" ] || [ -e "$game/main/custom.pk3" ]; then fail "custom.pk3 was not parked"; fi
  [ -e "$game/main/zzz_kolv2_pak1.pk3" ] || fail "the mod's archive is not active"
  send "answer yes" exit
  finish
  wait "$holder_pid"
  holder_pid=""
}

# Held for long, as by a running game: the usual message while the file is still held (the
# launcher gave up in bounded time), nothing started, the file keeps its name.
scenario_held_long() {
  make_game "$work/Game"
  start_interactive "$game"
  wait_for "the launcher to start" 60 has_line '^mci: play TheSong$'
  hold "$game/main/custom.pk3" 8000
  send mod
  # The sentence, then the file and why.
  wait_for "the failure message" 30 has_line \
    '^box ok none: Please check for other programs using Mohaa files/folders and terminate them before launch!\\nmain\\custom\.pk3 could not be renamed to custom\.hpa: another program is using it$'
  [ -e "$work/signal/released" ] && fail "the launcher waited the whole hold out"
  [ -e "$game/main/custom.pk3" ] || fail "custom.pk3 lost its name"
  has_line '^start: ' && fail "the game was started"
  send "answer yes" exit
  finish 5
  wait "$holder_pid"
  holder_pid=""
}

starts_at_least() { [ "$(out | grep -c '^start: ')" -ge "$1" ]; }

# The intro movie held for long while Mod Play installs the modification's intro: its sound
# track stays the game's too (the game's intro is not mixed with the modification's), and the
# next Mod Play, once the movie is free, installs both.
scenario_held_intro() {
  make_game "$work/Game"
  echo "game sound" >"$game/main/video/intro.mp3"
  echo "kolv sound, longer" >"$game/main/video/KOLVintro.mp3"
  start_interactive "$game"
  wait_for "the launcher to start" 60 has_line '^mci: play TheSong$'
  hold "$game/main/video/intro.RoQ" 3000
  send mod
  wait_for "the game start" 30 has_line '^start: '
  [ -e "$work/signal/released" ] && fail "the launcher waited the whole hold out"
  [ "$(cat "$game/main/video/intro.RoQ")" = game ] || fail "the held movie changed"
  [ "$(cat "$game/main/video/intro.mp3")" = "game sound" ] || fail "the sound track changed under a held movie"
  wait "$holder_pid"
  holder_pid=""
  send mod
  wait_for "the second game start" 30 starts_at_least 2
  [ "$(cat "$game/main/video/intro.RoQ")" = "kolv, longer" ] || fail "the second Mod Play left the movie"
  [ "$(cat "$game/main/video/intro.mp3")" = "kolv sound, longer" ] || fail "the second Mod Play left the sound track"
  [ "$(cat "$game/main/video/ORGintro.mp3")" = "game sound" ] || fail "the kept sound track changed"
  send "answer yes" exit
  finish
}

# Folder names outside ASCII and outside the Western code page: Mod Play switches the folder and
# the game starts with its full path in its own folder.
scenario_non_ascii() {
  make_game "$work/Gry Łódź/Игры"
  run_script "$game" 'mod\nanswer yes\nexit\n' || fail "exit status $?"
  local program
  program="$(windows_path "$game")\\mohaa.exe"
  has_line "^start: $(printf '%s' "$program" | sed 's/[\\.]/\\&/g') +set developer 0 +set cl_playintro 1\$" ||
    fail "start line"
  wait_for "the game start" 20 game_started
  [ "$(sed -n 1p "$game/stub-game.log")" = "\"$program\" +set developer 0 +set cl_playintro 1" ] ||
    fail "game command line: $(sed -n 1p "$game/stub-game.log")"
  [ "$(sed -n 3p "$game/stub-game.log")" = "cwd=$(windows_path "$game")" ] ||
    fail "game folder: $(sed -n 3p "$game/stub-game.log")"
  if [ ! -e "$game/main/custom.hpa" ] || [ ! -e "$game/main/zzz_kolv2_pak1.pk3" ]; then
    fail "the folder was not switched"
  fi
  [ "$(cat "$game/main/video/intro.RoQ")" = "kolv, longer" ] || fail "the mod's intro is not in place"
}

# The launcher killed while it copies the game's intro at start-up leaves no temporary file, and
# the next run makes the copy whole.
temporary_present() { compgen -G "$game/main/video/~kolv2-*.tmp" >/dev/null; }
no_temporary() { ! temporary_present; }
# The launcher's own process among this script's descendants.
launcher_process() {
  local pid children
  local pending=("$launcher_pid")
  while [ ${#pending[@]} -gt 0 ]; do
    pid=${pending[0]}
    pending=("${pending[@]:1}")
    if tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q 'kolv2-headless\.exe' &&
      ! tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q 'wine-run\|timeout'; then
      echo "$pid"
    fi
    children=$(ps -o pid= --ppid "$pid" 2>/dev/null)
    for child in $children; do pending+=("$child"); done
  done
}

scenario_killed_copy() {
  make_game "$work/Game"
  rm "$game/main/video/intro.RoQ"
  head -c 400000000 /dev/zero >"$game/main/video/intro.RoQ"
  (
    cd "$game" || exit 1
    exec "$wine_run" --timeout 120 "$headless" </dev/null >"$work/out.raw" 2>"$work/err.txt"
  ) &
  launcher_pid=$!
  wait_for "the copy to begin" 60 temporary_present
  local victims
  mapfile -t victims < <(launcher_process)
  [ ${#victims[@]} -gt 0 ] || fail "the launcher's process was not found"
  kill -KILL "${victims[@]}"
  wait "$launcher_pid"
  launcher_pid=""
  wait_for "the killed copy to go" 10 no_temporary

  run_script "$game" 'answer yes\nexit\n' || fail "exit status $? of the next run"
  temporary_present && fail "a temporary file after the next run"
  [ "$(stat -c %s "$game/main/video/ORGintro.RoQ")" = 400000000 ] || fail "the next run did not copy the intro whole"
}

case "$scenario" in
  protected | held_briefly | held_long | held_intro | non_ascii | killed_copy) ;;
  *) echo "unknown scenario: $scenario" >&2; exit 2 ;;
esac
"scenario_$scenario"
echo "[$scenario] passed"
