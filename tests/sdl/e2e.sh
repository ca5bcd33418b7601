#!/usr/bin/env bash
# The real launcher on its own Xvfb display, driven by xdotool: hover highlights read back from
# screenshots, Mod Play with only-activate and with a stub game, the information window, the
# exit question answered Cancel and No (input and close requests given meanwhile dropped),
# closing the main window with the advisory message, windows left for the window manager to
# place, and termination signals that end the launcher at once whatever is open.
#
# Usage: e2e.sh KOLV2 CLOSE_WINDOW THEME_MP3 [SCREENSHOT_FOLDER]
# "A && B || fail" is meant: fail when either test fails. Stub scripts are written unexpanded.
# shellcheck disable=SC2015,SC2016
set -euo pipefail

kolv2=$1
closer=$2
theme=$3
work=$(mktemp -d)
shots=${4:-$work/shots}
mkdir -p "$shots"

export SDL_AUDIODRIVER=dummy
# D-Bus and the X11 modules that SDL_Quit unloads leave blocks behind at exit; leaks of the
# launcher's own code are left to sdl_test, which runs on the dummy drivers.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
unset WAYLAND_DISPLAY

xvfb=""
launcher=""
cleanup() {
  [ -n "$launcher" ] && kill "$launcher" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  import -window root "$shots/failure.png" 2>/dev/null && echo "screen at the failure: $shots/failure.png"
  if [ -s "$work/kolv2.log" ]; then
    echo "--- launcher output:"
    cat "$work/kolv2.log"
  fi
  exit 1
}
step() { echo "-- $*"; }

# ---- the display ----
# Xvfb picks a free display number itself and writes it to the file.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
DISPLAY=":$(head -1 "$work/display")"
export DISPLAY
xdpyinfo >/dev/null 2>&1 || fail "cannot reach Xvfb on $DISPLAY"

# ---- helpers ----
# wait_until SECONDS COMMAND...: retries the command until it succeeds.
wait_until() {
  local tries=$(($1 * 10))
  shift
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# The id of the viewable top-level window with exactly that title, if any. xdotool cannot
# read the title of SDL's message boxes, xwininfo can.
window_id() {
  local id
  for id in $(xwininfo -root -tree | grep -F "\"$1\":" | awk '{print $1}'); do
    if grep -q "Map State: IsViewable" <<<"$(xwininfo -id "$id")"; then
      echo "$id"
      return 0
    fi
  done
  return 1
}
has_window() { window_id "$1" >/dev/null; }
no_window() { ! window_id "$1" >/dev/null; }
# (Each listing is read whole before grep looks at it: grep -q in a pipe would break it off.)
window_known() { grep -qF "$1" <<<"$(xwininfo -root -tree)"; }

# Sets GX GY GW GH to a window's client area on the screen.
geometry() {
  local info
  info=$(xwininfo -id "$1")
  GX=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  GY=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  GW=$(awk '/Width:/ {print $2}' <<<"$info")
  GH=$(awk '/Height:/ {print $2}' <<<"$info")
}

shot() { import -window root "$1"; }

# screen_until SECONDS FILE CHECK...: takes screenshots into FILE until CHECK FILE succeeds.
screen_until() {
  local tries=$(($1 * 4)) file=$2
  shift 2
  for _ in $(seq "$tries"); do
    shot "$file"
    "$@" "$file" && return 0
    sleep 0.25
  done
  return 1
}
not() { ! "$@"; }

# A screenshot once two in a row agree: the launcher has finished drawing.
stable_shot() {
  shot "$1"
  for _ in $(seq 20); do
    sleep 0.25
    shot "$work/again.png"
    [ "$(compare -metric AE "$1" "$work/again.png" null: 2>&1 || true)" = "0" ] && return 0
    mv "$work/again.png" "$1"
  done
  return 1
}

# Number of pixels that differ between two screenshots inside WxH+X+Y.
differing() {
  local area=$3
  convert "$1" -crop "$area" +repage "$work/a.png"
  convert "$2" -crop "$area" +repage "$work/b.png"
  compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true
}

# Number of pixels of one colour inside WxH+X+Y of a screenshot.
count_colour() {
  convert "$1" -crop "$2" +repage -fill black +opaque "$3" -fill white -opaque "$3" \
    -format '%[fx:round(mean*w*h)]' info:
}

# Moves the pointer in two steps, as a hand would, and lets the launcher catch up.
point() {
  xdotool mousemove "$1" "$(($2 + 1))"
  sleep 0.05
  xdotool mousemove "$1" "$2"
  sleep 0.3
}
click_at() {
  point "$1" "$2"
  xdotool click 1
  sleep 0.4
}

kMain="Varrowmere 2.0 - Medal of Honor Allied Assault Launcher"
kInfo="KOLV Mohaa Launcher Info"
kBox="Kolv2"

make_game() {
  game=$work/game$1
  mkdir -p "$game/main/sound/music" "$game/main/video" "$game/main/maps"
  # The stub game logs how it was started: its own path, then its arguments.
  printf '#!/bin/sh\nprintf "%%s|%%s\\n" "$0" "$*" >> game.log\n' >"$game/mohaa.exe"
  chmod +x "$game/mohaa.exe"
  for pak in Pak0.pk3 pak1.pk3 MyMap.pk3 custom.PK3 zzz_kolv2_pak1.hpa Parked.hpa; do
    echo "$pak" >"$game/main/$pak"
  done
  for music in mus_MainThemeORIGINAL1.mp3 SS_KOLV_Mus00.mp3 SS_KOLV_Main.mp3 mus_MainTheme.mp3; do
    cp "$theme" "$game/main/sound/music/$music"
  done
  echo "the game's own intro" >"$game/main/video/intro.RoQ"
  echo "the modification's intro, longer" >"$game/main/video/KOLVintro.RoQ"
  # The launcher is one file dropped into the game folder.
  cp "$kolv2" "$game/kolv2"
}

start_launcher() {
  # A background job of a script starts with SIGINT ignored, which the launcher keeps.
  (cd "$game" && exec env --default-signal=INT,HUP,TERM ./kolv2) >>"$work/kolv2.log" 2>&1 &
  launcher=$!
  wait_until 20 has_window "$kMain" || fail "the main window did not appear"
  main=$(window_id "$kMain")
  # Out of the way of the information window, which opens in the middle of the screen.
  timeout 5 xdotool windowmove --sync "$main" 20 20 || fail "cannot move the main window"
  geometry "$main"
  MX=$GX
  MY=$GY
  [ "$GW" -eq 426 ] && [ "$GH" -eq 281 ] || fail "main window client is ${GW}x$GH, not 426x281"
  hints=$(xprop -id "$main" WM_NORMAL_HINTS)
  grep -q "minimum size: 426 by 281" <<<"$hints" && grep -q "maximum size: 426 by 281" <<<"$hints" ||
    fail "the main window can be resized: $hints"
  grep -q "Icon (48 x 48)" <<<"$(xprop -id "$main" _NET_WM_ICON)" || fail "the main window has no 48x48 icon"
  placed_by_window_manager "$main"
}

# The window asks for no position of its own: a window manager places it like any new window.
placed_by_window_manager() {
  local hints
  hints=$(xprop -id "$1" WM_NORMAL_HINTS)
  ! grep -q "specified location" <<<"$hints" || fail "the window asks to be put at a place of its own: $hints"
}

# Shows the information window through the main window's Info hotspot; sets IX IY.
open_info() {
  click_at $((MX + 24)) $((MY + 48))
  wait_until 10 has_window "$kInfo" || fail "the information window did not open"
  info=$(window_id "$kInfo")
  placed_by_window_manager "$info"
  timeout 5 xdotool windowmove --sync "$info" 700 20 || fail "cannot move the information window"
  geometry "$info"
  IX=$GX
  IY=$GY
}

# Whether a process runs; one that has ended but not been reaped does not.
running() { [ -r "/proc/$1/status" ] && ! grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null; }
launcher_ends() { ! kill -0 "$launcher" 2>/dev/null; }
exit_status() {
  local status=0
  wait "$launcher" || status=$?
  launcher=""
  echo "$status"
}

# A message box's buttons sit centred on its bottom row: with three, No is the middle one.
click_middle_button() {
  geometry "$1"
  click_at $((GX + GW / 2)) $((GY + GH - 42))
}

export PATH="$work/bin:$PATH"
mkdir -p "$work/bin"
# The desktop's opener, logging what it is given.
printf '#!/bin/sh\nprintf "%%s\\n" "$#:$1" >> "%s/opened.log"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"

# ======== Run 1: hover, switching, the information window, Exit ========
make_game 1
start_launcher
step "main window at $MX,$MY"

kMP="80x21+$((MX + 96))+$((MY + 133))"
kSP="127x23+$((MX + 257))+$((MY + 131))"
kBoxArea="15x16+$((MX + 138))+$((MY + 241))"
kA1="56x14+$((MX + 97))+$((MY + 155))"

point 1200 700
stable_shot "$work/idle.png" || fail "the main window does not settle"

lit() { [ "$(differing "$work/idle.png" "$1" "$kMP")" -gt 400 ]; }
has_tooltip() { [ "$(count_colour "$1" "200x30+$((MX + 90))+$((MY + 160))" "#FFFFE1")" -gt 500 ]; }
ticked() { [ "$(count_colour "$1" "$kBoxArea" "#FFFFFF")" -gt 10 ]; }
unticked() { [ "$(count_colour "$1" "$kBoxArea" "#FFFFFF")" -eq 0 ]; }
marked() { [ "$(differing "$work/idle.png" "$1" "$kA1")" -gt 30 ]; }
hover_shown() { lit "$1" && has_tooltip "$1"; }

step "hover over Mod Play lights it and shows its tooltip"
point $((MX + 100)) $((MY + 145))
screen_until 5 "$work/hover.png" hover_shown ||
  fail "no Mod Play highlight with its tooltip ($(differing "$work/idle.png" "$work/hover.png" "$kMP") pixels changed)"
[ "$(differing "$work/idle.png" "$work/hover.png" "$kSP")" -eq 0 ] || fail "Standard Play changed too"
convert "$work/hover.png" -crop "426x281+$MX+$MY" +repage "$shots/main-hover.png"

step "leaving the window at once puts the highlight out"
xdotool mousemove 1200 700
screen_until 5 "$work/left.png" not lit || fail "Mod Play still lit"

step "space bar ticks the only-activate box"
click_at $((MX + 212)) $((MY + 70))
xdotool key space
screen_until 5 "$work/ticked.png" ticked || fail "no tick in the check box"

step "Mod Play with only-activate switches the folder, marks it and starts nothing"
click_at $((MX + 100)) $((MY + 145))
point 1200 700
screen_until 5 "$work/activated.png" marked || fail "no Activated mark under Mod Play"
[ -e "$game/main/MyMap.hpa" ] && [ -e "$game/main/custom.hpa" ] || fail "foreign paks not parked"
[ -e "$game/main/zzz_kolv2_pak1.pk3" ] || fail "the modification's pak not brought back"
[ -d "$game/main/Xmaps" ] || fail "asset folder not parked"
[ ! -e "$game/game.log" ] || fail "the game was started with only-activate ticked"

step "a click on the sentence unticks the box"
click_at $((MX + 300)) $((MY + 248))
point 1200 700
screen_until 5 "$work/unticked.png" unticked || fail "box still ticked"

step "Mod Play starts the stub game with the game's command line"
click_at $((MX + 100)) $((MY + 145))
wait_until 10 test -s "$game/game.log" || fail "the game was not started"
expected="$game/mohaa.exe|+set developer 0 +set cl_playintro 1"
[ "$(cat "$game/game.log")" = "$expected" ] || fail "game started as '$(cat "$game/game.log")', expected '$expected'"
cmp -s "$game/main/video/intro.RoQ" "$game/main/video/KOLVintro.RoQ" || fail "the modification's intro not installed"

step "the information window opens, hides with its Exit, comes back, closes"
point 1200 700
open_info
shot "$work/info.png"
convert "$work/info.png" -crop "499x597+$IX+$IY" +repage "$shots/info.png"
[ "$GW" -eq 499 ] && [ "$GH" -eq 597 ] || fail "info window client is ${GW}x$GH, not 499x597"
click_at $((IX + 192 + 56)) $((IY + 544 + 8))
wait_until 10 test -s "$work/opened.log" || fail "the community link did not reach xdg-open"
grep -q '^1:https://' "$work/opened.log" || fail "xdg-open got '$(cat "$work/opened.log")'"
has_window "$kInfo" || fail "the link closed the information window"
first=$info
click_at $((IX + 456 + 20)) $((IY + 576 + 12))
wait_until 5 no_window "$kInfo" || fail "the information window's Exit did not hide it"
window_known "$first" || fail "the information window's Exit destroyed it"
open_info
[ "$info" = "$first" ] || fail "Info made a second window instead of showing the hidden one"
"$closer" "$info"
wait_until 5 not window_known "$first" || fail "the close box did not destroy it"
open_info

step "Exit asks; Cancel keeps everything"
point 1200 700
click_at $((MX + 24)) $((MY + 18))
wait_until 10 has_window "$kBox" || fail "Exit did not ask the question"
box=$(window_id "$kBox")
geometry "$box"
shot "$work/question.png"
convert "$work/question.png" -crop "${GW}x$GH+$GX+$GY" +repage "$shots/exit-question.png"
# The box is modal: a click on Mod Play or a close request to the main window meanwhile must
# not run afterwards.
click_at $((MX + 100)) $((MY + 145))
"$closer" "$main"
sleep 0.5
xdotool key --window "$box" Escape
wait_until 5 no_window "$kBox" || fail "Escape did not close the question"
sleep 1
has_window "$kMain" || fail "Cancel closed the launcher"
[ -e "$game/main/MyMap.hpa" ] || fail "Cancel changed the folder"
[ "$(wc -l <"$game/game.log")" -eq 1 ] || fail "a click given while the question was open ran afterwards"

step "Exit answered No restores the folder and ends the launcher, with no advisory"
click_at $((MX + 24)) $((MY + 18))
wait_until 10 has_window "$kBox" || fail "the second Exit did not ask"
click_middle_button "$(window_id "$kBox")"
wait_until 15 launcher_ends || fail "the launcher did not end after No"
status=$(exit_status)
[ "$status" -eq 0 ] || fail "the launcher exited with status $status"
for restored in MyMap.pk3 custom.pk3 Parked.pk3 zzz_kolv2_pak1.pk3 maps; do
  [ -e "$game/main/$restored" ] || fail "No did not restore main/$restored: $(ls "$game/main")"
done
[ "$(cat "$game/main/video/intro.RoQ")" = "the game's own intro" ] || fail "the game's intro not restored"

# ======== Run 2: closing the main window with the information window open ========
step "closing the main window closes both and shows the advisory"
make_game 2
start_launcher
open_info
"$closer" "$main"
wait_until 10 has_window "$kBox" || fail "no advisory message after the close box"
no_window "$kMain" || fail "the main window is still there"
no_window "$kInfo" || fail "the information window is still there"
box=$(window_id "$kBox")
geometry "$box"
shot "$work/advisory.png"
convert "$work/advisory.png" -crop "${GW}x$GH+$GX+$GY" +repage "$shots/advisory.png"
xdotool key --window "$box" Return
wait_until 10 launcher_ends || fail "the launcher did not end after the advisory"
status=$(exit_status)
[ "$status" -eq 0 ] || fail "the launcher exited with status $status"
[ -e "$game/main/Parked.hpa" ] && [ -e "$game/main/MyMap.pk3" ] || fail "closing changed the folder"

# ======== Runs 3 to 5: a termination request ends the launcher at once ========
# Whatever is open, the process ends within moments: no question, no advisory, both windows
# gone, the folder as the last switch left it, nothing left running.
for request in "TERM switched" "HUP info" "INT question"; do
  read -r signal state <<<"$request"
  step "SIG$signal with the launcher $state ends it promptly"
  make_game "3$signal"
  start_launcher
  case $state in
    switched)
      click_at $((MX + 212)) $((MY + 70))
      xdotool key space
      click_at $((MX + 100)) $((MY + 145))
      [ -e "$game/main/MyMap.hpa" ] || fail "Mod Play with only-activate did not switch the folder"
      ;;
    info) open_info ;;
    question)
      click_at $((MX + 24)) $((MY + 18))
      wait_until 10 has_window "$kBox" || fail "Exit did not ask the question"
      ;;
  esac
  before=$(ls -R "$game/main")
  children=$(pgrep -P "$launcher" || true)
  started=$(date +%s%N)
  kill -s "$signal" "$launcher"
  # Generous: the machine is shared. The time taken is printed.
  wait_until 10 launcher_ends || fail "SIG$signal did not end the launcher"
  step "ended after $((($(date +%s%N) - started) / 1000000)) ms"
  status=$(exit_status)
  [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || fail "the launcher exited with status $status after SIG$signal"
  for title in "$kMain" "$kInfo" "$kBox"; do
    # The display drops a gone client's windows in its own time.
    wait_until 5 no_window "$title" || fail "\"$title\" is still on the screen after SIG$signal"
  done
  [ "$(ls -R "$game/main")" = "$before" ] || fail "SIG$signal changed the folder: $(ls -R "$game/main")"
  for child in $children; do
    wait_until 5 not running "$child" || fail "process $child of the launcher is still running"
  done
  for left in $(pgrep -x kolv2 || true); do
    [ "$(readlink "/proc/$left/cwd" 2>/dev/null)" != "$game" ] || fail "launcher process $left is left running"
  done
done

echo "ok: all end-to-end checks passed; screenshots in $shots"
