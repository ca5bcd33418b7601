#!/usr/bin/env bash
# End-to-end runs of kolv2.exe under Wine on a private Xvfb display, driven by xdotool like a
# user: pointer moves, clicks, keys. Checks what the user would see (screenshot pixels), what
# the game was started with (the stub game's log), what the game folder holds afterwards and
# which music commands succeeded (the launcher's KOLV2_MCI_LOG).
#
#   launcher_e2e.sh SCENARIO KOLV2_EXE STUBGAME_EXE ASSETS_DIR WINE_RUN [RUNEXACT_EXE]
#
# Scenarios: mod_play, exit_cancel_close, info_window, only_activate, no_window, start_fails,
# non_ascii, protected_folder, elevated_start (needs RUNEXACT_EXE).
# Each run makes its own game folder (with a blank in its name) and its own display, uses the
# Wine prefix in $KOLV2_WINE_HOME (default /tmp/kolv2-wine-UID-win32gui, made on first use by
# WINE_RUN; not the one other Wine tests use, whose server this ends) and ends that prefix's Wine server afterwards, since its desktop lives on the display
# of this run. Exit status 0 when every check passed. A failed run keeps its folder, with the
# screenshots, and names it; KOLV2_E2E_KEEP=1 keeps it after a passed run too.
set -u

scenario=$1
kolv2_exe=$(realpath "$2")
stub_exe=$(realpath "$3")
assets=$(realpath "$4")
wine_run=$(realpath "$5")
runexact_exe=${6:+$(realpath "$6")}

export KOLV2_WINE_HOME="${KOLV2_WINE_HOME:-/tmp/kolv2-wine-$(id -u)-win32gui}"
work=$(mktemp -d /tmp/kolv2-e2e.XXXXXX)
game="$work/Game Folder"
# Letters outside ASCII and outside the Western code page.
[ "$scenario" = non_ascii ] && game="$work/Gry Łódź/Игры"
elevation_log="$work/elevation.log"
main_folder="$game/main"
music="$main_folder/sound/music"
mci_log="$work/mci.log"
stub_log="$game/stub-game.log"
xvfb_pid=""
launcher_pid=""

# Client-area geometry of the main window (pixels) and where the highlights are drawn.
kModlWidth=426
kModlHeight=281
declare -A kHighlight=(
  [EX]="5 5 35 21" [INf]="4 35 36 19" [MP]="96 133 80 21" [SP]="257 131 127 23"
  [AcT]="157 236 261 22")
# A point inside each hotspot, and the check box.
declare -A kPoint=(
  [Exit]="24 18" [Info]="24 48" [ModPlay]="108 144" [StandardPlay]="296 144"
  [Sentence]="300 248" [CheckBox]="145 248")

log() { echo "[$scenario] $*"; }

cleanup() {
  local status=$?
  [ -n "${refused:-}" ] && allow_changes "$refused"
  [ -n "$launcher_pid" ] && kill "$launcher_pid" 2>/dev/null
  "$wine_run" --kill >/dev/null 2>&1
  [ -n "$launcher_pid" ] && wait "$launcher_pid" 2>/dev/null
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  if [ $status -eq 0 ] && [ -z "${KOLV2_E2E_KEEP:-}" ]; then
    rm -rf "$work"
  else
    log "kept for inspection: $work"
  fi
  exit $status
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

fail() {
  log "FAIL: $*"
  shot "failure" >/dev/null 2>&1
  exit 1
}

# The stub game's log: the quoted full path, one blank, ARGUMENTS; started minimized.
expect_game_start() {
  local expected_line
  expected_line="$(quoted "$(windows_path "$game")\\mohaa.exe") $1"
  [ "$(sed -n 1p "$stub_log")" = "$expected_line" ] ||
    fail "game command line: $(sed -n 1p "$stub_log") (expected $expected_line)"
  [ "$(sed -n 2p "$stub_log")" = "show=2" ] || fail "game show state: $(sed -n 2p "$stub_log")"
}

# ---- display, prefix, game folder --------------------------------------------------------

start_display() {
  local display_file="$work/display"
  # Bounded, so that a run killed before its cleanup leaves no display behind for long.
  timeout 300 Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" \
    >"$work/xvfb.log" 2>&1 </dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  [ -s "$display_file" ] || fail "Xvfb did not start"
  DISPLAY=":$(head -n1 "$display_file")"
  export DISPLAY
}

# Fonts of the labels mapped to the closest fonts of this machine, once per prefix; only the
# look of the screenshots depends on it.
configure_fonts() {
  local marker="$KOLV2_WINE_HOME/.kolv2-win32-fonts"
  [ -f "$marker" ] && return 0
  cat > "$work/fonts.reg" <<'EOF'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Comic Sans MS"="Comic Neue"
"Monotype Corsiva"="Z003"
EOF
  "$wine_run" --gui --timeout 60 regedit /S "$(windows_path "$work/fonts.reg")" \
    >"$work/regedit.log" 2>&1 || return 0
  # Wine's own fonts (package fonts-wine), when installed: the caption buttons need Marlett.
  local fonts="$KOLV2_WINE_HOME/prefix/drive_c/windows/Fonts"
  if [ -d /usr/share/wine/fonts ] && [ -d "$fonts" ]; then
    cp -n /usr/share/wine/fonts/*.ttf "$fonts/" 2>/dev/null
  fi
  touch "$marker"
}

windows_path() {
  local path=$1
  printf 'Z:%s' "${path//\//\\}"
}

make_game_folder() {
  mkdir -p "$music"
  cp "$kolv2_exe" "$game/kolv2.exe"
  cp "$stub_exe" "$game/mohaa.exe"
  local pak
  for pak in Pak0 Pak1 Pak2 Pak3 Pak4 Pak5 Pak6 entdefs zzz_kolv2_pak_core zzz_kolv2_map_beach \
             user_custom; do
    echo "$pak" > "$main_folder/$pak.pk3"
  done
  sox -n -r 44100 -c 2 "$music/SS_KOLV_Mus00.mp3" synth 3 sine 440 2>/dev/null &&
    sox -n -r 44100 -c 2 "$music/mus_MainThemeORIGINAL1.mp3" synth 3 sine 660 2>/dev/null ||
    fail "sox could not make the theme files"
}

# run_launcher [ARGUMENTS]: starts kolv2.exe in the game folder, in the background.
run_launcher() {
  rm -f "$work/exit.code"
  (
    cd "$game" || exit 1
    env KOLV2_MCI_LOG="$(windows_path "$mci_log")" ${KOLV2_ELEVATION_LOG:+KOLV2_ELEVATION_LOG="$KOLV2_ELEVATION_LOG"} \
      "$wine_run" --gui --timeout 120 ./kolv2.exe "$@" \
      >>"$work/wine.out" 2>&1
    echo $? > "$work/exit.code"
  ) &
  launcher_pid=$!
}

# run_elevated [ARGUMENTS]: starts kolv2.exe in the background as an elevation request does:
# in another folder, with the game folder handed over in front of ARGUMENTS, verbatim.
run_elevated() {
  rm -f "$work/exit.code"
  mkdir -p "$work/elsewhere"
  local command
  command="\"$(windows_path "$game")\\kolv2.exe\" --kolv2-elevated-in=\"$(windows_path "$game")\""
  [ $# -gt 0 ] && command+=" $*"
  (
    cd "$work/elsewhere" || exit 1
    KOLV2_MCI_LOG="$(windows_path "$mci_log")" "$wine_run" --gui --timeout 120 "$runexact_exe" \
      "$(windows_path "$work/elsewhere")" "$command" >>"$work/wine.out" 2>&1
    echo $? >"$work/exit.code"
  ) &
  launcher_pid=$!
}

# start_launcher [HOW [ARGUMENTS]]: starts the launcher (run_launcher unless HOW says otherwise)
# and waits for its main window.
start_launcher() {
  "${1:-run_launcher}" "${@:2}"
  local window
  window=$(timeout 60 xdotool search --sync --onlyvisible \
    --name '^Varrowmere 2\.0 - Medal of Honor Allied Assault Launcher$' 2>/dev/null | head -n1)
  [ -n "$window" ] || fail "the main window did not appear"
  main_window=$window
  # The X window holds the whole frame: equal borders left, right and below, the caption above.
  # shellcheck disable=SC2034  # set by getwindowgeometry --shell
  local X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$window")"
  local border=$(((WIDTH - kModlWidth) / 2))
  origin_x=$((X + border))
  origin_y=$((Y + HEIGHT - kModlHeight - border))
  sleep 1
}

# ---- input -----------------------------------------------------------------------------------

# move X Y: the pointer to client pixel X, Y of the main window (may lie outside it).
move() {
  xdotool mousemove $((origin_x + $1)) $((origin_y + $2))
  sleep 0.4
}
move_to() { move ${kPoint[$1]}; }
click() {
  xdotool click 1
  sleep 0.6
}
key() {
  xdotool key "$1"
  sleep 0.6
}

# ---- observations ----------------------------------------------------------------------------

shot() {
  import -window root "$work/$1.png" 2>/dev/null || fail "no screenshot"
  echo "$work/$1.png"
}

# differing SHOT X Y W H EXPECTED: pixels of the main window's client area at X, Y that differ
# noticeably from the picture EXPECTED (W x H).
differing() {
  local shot=$1 x=$2 y=$3 w=$4 h=$5 expected=$6
  convert "$shot" -crop "${w}x${h}+$((origin_x + x))+$((origin_y + y))" +repage "$work/crop.png"
  compare -metric AE -fuzz 12% "$work/crop.png" "$expected" null: 2>&1 | cut -d' ' -f1
}

# matches SHOT NAME lit|unlit: whether the highlight image NAME is drawn over the background
# (lit) or the background shows there (unlit). Leaves the count of differing pixels in $mismatch.
matches() {
  local shot=$1 name=$2 state=$3
  local x y w h
  read -r x y w h <<<"${kHighlight[$name]}"
  local expected="$work/expected-$name-$state.png"
  if [ "$state" = lit ]; then
    convert "$assets/modl.jpg" -crop "${w}x${h}+$x+$y" +repage "$assets/$name.png" \
      -compose over -composite "$expected"
  else
    convert "$assets/modl.jpg" -crop "${w}x${h}+$x+$y" +repage "$expected"
  fi
  mismatch=$(differing "$shot" "$x" "$y" "$w" "$h" "$expected")
  # A few pixels of slack for the JPEG decoders' rounding.
  [ "${mismatch%.*}" -le $((w * h / 40)) ]
}

# expect LABEL NAME STATE [NAME STATE ...]: takes screenshots (the last kept as LABEL.png) until
# every highlight named is in its state; fails after a few seconds.
expect() {
  local label=$1
  shift
  local deadline=$((SECONDS + 5)) s pending i
  local pairs=("$@")
  while :; do
    s=$(shot "$label")
    pending=""
    for ((i = 0; i < ${#pairs[@]}; i += 2)); do
      matches "$s" "${pairs[i]}" "${pairs[i + 1]}" ||
        pending+=" ${pairs[i]} ${pairs[i + 1]} ($mismatch pixels differ)"
    done
    [ -z "$pending" ] && return 0
    [ $SECONDS -lt $deadline ] || fail "$label: expected$pending"
    sleep 0.3
  done
}

# light_pixels LABEL X Y W H: screenshot LABEL, then the count of light pixels in that client
# rectangle (a tooltip).
light_pixels() {
  local s
  s=$(shot "$1")
  convert "$s" -crop "${4}x${5}+$((origin_x + $2))+$((origin_y + $3))" +repage -colorspace gray \
    -threshold 80% -format '%[fx:round(mean*w*h)]' info:
}

# grey_pixels LABEL X Y W H: screenshot LABEL, then the count of pixels in the status labels'
# light grey in that client rectangle.
grey_pixels() {
  local x=$2 y=$3 w=$4 h=$5 shot
  shot=$(shot "$1")
  convert "$shot" -crop "${w}x${h}+$((origin_x + x))+$((origin_y + y))" +repage -fuzz 6% \
    -fill white -opaque 'rgb(192,192,192)' -fill black +opaque white \
    -format '%[fx:round(mean*w*h)]' info:
}

wait_for() {
  local what=$1 seconds=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || fail "timed out waiting for $what"
    sleep 0.2
  done
}

mci_has() { grep -qxF "$1" "$mci_log" 2>/dev/null; }
mci_count() { grep -cxF "$1" "$mci_log" 2>/dev/null || true; }
# The stub game writes its last line (its folder) once it has written the others.
game_started() { grep -q '^cwd=' "$stub_log" 2>/dev/null; }
launcher_ended() { [ -s "$work/exit.code" ]; }
box_shown() { xdotool search --onlyvisible --name '^Kolv2$' >/dev/null 2>&1; }
no_box_shown() { ! box_shown; }
info_shown() { xdotool search --onlyvisible --name '^KOLV Mohaa Launcher Info$' >/dev/null 2>&1; }
info_hidden() { ! info_shown; }
main_shown() { xdotool search --onlyvisible --name '^Varrowmere 2\.0' >/dev/null 2>&1; }

quoted() { printf '"%s"' "$1"; }
theme_open() {
  printf 'open "%s\\main\\sound\\music\\%s" type MPEGVideo alias TheSong wait\t0' \
    "$(windows_path "$game")" "$1"
}

expect_clean_end() {
  wait_for "the launcher to end" 30 launcher_ended
  [ "$(cat "$work/exit.code")" = 0 ] || fail "exit code $(cat "$work/exit.code")"
  launcher_pid=""
}

# ---- scenarios -------------------------------------------------------------------------------

# Hover lights the choices and switches the theme, leaving the window puts the light out, a
# click on Mod Play starts the game and parks the foreign archive, Exit answered No restores.
tooltip_shown() { [ "$(light_pixels tooltip 108 170 150 14)" -gt 600 ]; }

scenario_mod_play() {
  wait_for "the modification's theme" 20 mci_has "$(theme_open SS_KOLV_Mus00.mp3)"
  mci_has $'play TheSong\t0' || fail "the theme did not play"
  expect start MP unlit SP unlit

  move_to ModPlay
  move_to ModPlay
  expect mod-play-lit MP lit SP unlit
  # The tooltip comes after a short rest, below the pointer.
  wait_for "the tooltip" 5 tooltip_shown

  move_to StandardPlay
  wait_for "the game's theme" 10 mci_has "$(theme_open mus_MainThemeORIGINAL1.mp3)"
  mci_has $'stop TheSong\t0' && mci_has $'close TheSong wait\t0' ||
    fail "the modification's theme was not stopped and closed"
  expect standard-play-lit SP lit MP unlit

  # Straight out of the window: no move over the window's own area tells it.
  move 600 450
  expect left-window SP unlit

  move_to ModPlay
  click
  wait_for "the game start" 20 game_started
  expect_game_start ""
  [ -e "$main_folder/user_custom.hpa" ] && [ ! -e "$main_folder/user_custom.pk3" ] ||
    fail "the foreign archive was not parked"
  [ -e "$main_folder/zzz_kolv2_pak_core.pk3" ] || fail "the mod archive is not active"
  expect after-launch MP unlit

  move_to Exit
  expect exit-lit EX lit
  click
  wait_for "the exit question" 15 box_shown
  shot exit-question >/dev/null
  key n
  expect_clean_end
  [ -e "$main_folder/user_custom.pk3" ] && [ ! -e "$main_folder/user_custom.hpa" ] ||
    fail "No did not restore the foreign archive"
}

# Escape cancels the exit question and the launcher stays; its close box then leaves the folder
# as switched and shows the advisory message once the window is gone.
scenario_exit_cancel_close() {
  move_to StandardPlay
  click
  wait_for "the game start" 20 game_started
  [ -e "$main_folder/zzz_kolv2_pak_core.hpa" ] || fail "Standard Play did not park the mod archive"

  move_to Exit
  click
  wait_for "the exit question" 15 box_shown
  key Escape
  wait_for "the question to close" 10 no_box_shown
  main_shown || fail "Cancel closed the launcher"
  [ -e "$main_folder/zzz_kolv2_pak_core.hpa" ] || fail "Cancel changed the game folder"

  # The close box: top right of the frame, inside the caption.
  move 300 200
  # shellcheck disable=SC2034  # set by getwindowgeometry --shell
  local X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$main_window")"
  xdotool mousemove $((X + WIDTH - 12)) $((Y + (origin_y - Y) / 2))
  sleep 0.3
  click
  wait_for "the advisory message" 15 box_shown
  main_shown && fail "the main window is still shown under the advisory message"
  local stops
  stops=$(grep -c $'^stop TheSong\t' "$mci_log")
  [ "$stops" -ge 3 ] || fail "the music was not stopped on closing ($stops stops)"
  shot advisory >/dev/null
  key Return
  expect_clean_end
  [ -e "$main_folder/zzz_kolv2_pak_core.hpa" ] || fail "closing restored the folder"
}

# The Info hotspot opens the information window; its Exit only hides it, Info shows it again,
# its close box destroys it. Exit answered with the default button (Yes) ends the launcher and
# leaves the folder as switched.
scenario_info_window() {
  move_to Info
  expect info-lit INf lit
  click
  wait_for "the information window" 15 info_shown
  sleep 0.5
  local info
  info=$(xdotool search --onlyvisible --name '^KOLV Mohaa Launcher Info$' | head -n1)
  # shellcheck disable=SC2034  # set by getwindowgeometry --shell
  local X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$info")"
  local border=$(((WIDTH - 499) / 2))
  local ix=$((X + border)) iy=$((Y + HEIGHT - 597 - border)) s
  s=$(shot info)
  # The background picture, unscaled, at the client area's corner (version line left out).
  convert "$assets/info.jpg" -crop 480x500+0+0 +repage "$work/expected-info.png"
  convert "$s" -crop "480x500+$ix+$iy" +repage "$work/crop-info.png"
  local off
  off=$(compare -metric AE -fuzz 12% "$work/crop-info.png" "$work/expected-info.png" null: 2>&1 |
    cut -d' ' -f1)
  [ "${off%.*}" -le 6000 ] || fail "the information window's picture differs in $off pixels"
  # The version line is drawn in white at the bottom left.
  local white
  white=$(convert "$s" -crop "153x17+$((ix + 8))+$((iy + 576))" +repage -fuzz 5% \
    -fill white -opaque white -fill black +opaque white -format '%[fx:round(mean*w*h)]' info:)
  [ "$white" -gt 40 ] || fail "no version line ($white white pixels)"

  # Exit on the information window hides it.
  xdotool mousemove $((ix + 476)) $((iy + 588))
  sleep 0.4
  click
  wait_for "the information window to hide" 10 info_hidden
  main_shown || fail "the main window went away with the information window"

  move_to Info
  click
  wait_for "the information window again" 10 info_shown
  local again
  again=$(xdotool search --onlyvisible --name '^KOLV Mohaa Launcher Info$' | wc -l)
  [ "$again" -eq 1 ] || fail "$again information windows"
  key alt+F4
  wait_for "the information window to close" 10 info_hidden
  main_shown || fail "the main window went away with the information window"

  move_to ModPlay
  click
  wait_for "the game start" 20 game_started
  move_to Exit
  click
  wait_for "the exit question" 15 box_shown
  # Yes, the default button, keeps the folder as switched.
  key Return
  expect_clean_end
  [ -e "$main_folder/user_custom.hpa" ] || fail "Yes restored the game folder"
}

# The space bar ticks the box (it has the focus), which silences the music; Mod Play then only
# activates and marks it; a click on the sentence unticks the box and the theme starts again.
# The status label A1 under Mod Play adds light grey text to what was there before.
activated_shown() { [ $(($(grey_pixels activated 97 152 56 17) - before)) -ge 15 ]; }
activated_gone() { [ $(($(grey_pixels unticked 97 152 56 17) - before)) -lt 15 ]; }
# The tick: dark pixels inside the box's white square.
box_ticked() {
  local s ink
  s=$(shot box-ticked)
  ink=$(convert "$s" -crop "9x9+$((origin_x + 141))+$((origin_y + 245))" +repage \
    -colorspace gray -threshold 50% -negate -format '%[fx:round(mean*w*h)]' info:)
  [ "$ink" -ge 6 ]
}

scenario_only_activate() {
  wait_for "the modification's theme" 20 mci_has "$(theme_open SS_KOLV_Mus00.mp3)"
  before=$(grey_pixels before 97 152 56 17)
  key space
  wait_for "the music to stop" 10 mci_has $'stop TheSong\t0'
  move_to CheckBox
  expect box-ticked AcT lit
  wait_for "the tick in the box" 5 box_ticked

  move_to ModPlay
  click
  sleep 1
  [ -e "$stub_log" ] && fail "only-activate started the game"
  [ -e "$main_folder/user_custom.hpa" ] || fail "only-activate did not switch the folder"
  move 300 60
  wait_for "the Activated mark under Mod Play" 5 activated_shown

  local opens
  opens=$(mci_count "$(theme_open SS_KOLV_Mus00.mp3)")
  move_to Sentence
  click
  wait_for "the theme to start again" 10 \
    test "$(mci_count "$(theme_open SS_KOLV_Mus00.mp3)")" -gt "$opens"
  move 300 60
  wait_for "the Activated mark to go" 5 activated_gone

  move_to Exit
  click
  wait_for "the exit question" 15 box_shown
  key y
  expect_clean_end
  [ -e "$stub_log" ] && fail "only-activate started the game"
  return 0
}

# The paths without a window: no game beside the launcher (a message, then the end), and the
# developer start (the game started with developer settings, no window, no message).
scenario_no_window() {
  rm "$game/mohaa.exe"
  run_launcher
  wait_for "the missing-game message" 30 box_shown
  main_shown && fail "a window opened without the game"
  shot missing-game >/dev/null
  key Return
  expect_clean_end
  [ -e "$main_folder/user_custom.pk3" ] || fail "the folder changed without the game"

  cp "$stub_exe" "$game/mohaa.exe"
  run_launcher -KolvDev
  wait_for "the developer start to end" 60 launcher_ended
  box_shown && fail "a message after the developer start"
  expect_clean_end
  # The launcher does not wait for the game it starts.
  wait_for "the game start" 20 game_started
  expect_game_start "+set developer 1 +set quietharborlamp 1 +set cheats 1 +set ui_console 1"
  [ -e "$main_folder/user_custom.hpa" ] || fail "the developer start did not park the foreign archive"
  [ -s "$mci_log" ] && grep -q '^open ' "$mci_log" && fail "music played in developer mode"
  return 0
}

# A game that is no program: Mod Play shows the critical message instead of starting it, and
# after OK the launcher goes on (the highlight follows the pointer, Exit asks); the developer
# start shows the message and ends.
scenario_start_fails() {
  echo "not a program" > "$game/mohaa.exe"
  start_launcher
  move_to ModPlay
  click
  wait_for "the start-failure message" 15 box_shown
  shot start-failed >/dev/null
  key Return
  wait_for "the message to close" 10 no_box_shown
  [ -e "$main_folder/user_custom.hpa" ] || fail "Mod Play did not park the foreign archive"
  [ -e "$stub_log" ] && fail "something was started"
  move_to StandardPlay
  move_to ModPlay
  expect lit-after-failure MP lit SP unlit
  move_to Exit
  click
  wait_for "the exit question" 15 box_shown
  key n
  expect_clean_end
  [ -e "$main_folder/user_custom.pk3" ] || fail "No did not restore the foreign archive"

  run_launcher -kolvdev
  wait_for "the developer start-failure message" 30 box_shown
  key Return
  expect_clean_end
  main_shown && fail "a window after the developer start"
  return 0
}

# In folders named with letters outside ASCII the themes play (every music command succeeds),
# Mod Play switches the folder and starts the game.
scenario_non_ascii() {
  wait_for "the modification's theme" 20 mci_has "$(theme_open SS_KOLV_Mus00.mp3)"
  mci_has $'play TheSong\t0' || fail "the theme did not play"
  move_to StandardPlay
  wait_for "the game's theme" 10 mci_has "$(theme_open mus_MainThemeORIGINAL1.mp3)"
  [ "$(grep -c $'^play TheSong\t0$' "$mci_log")" -ge 2 ] || fail "the game's theme did not play"
  grep -v $'\t0$' "$mci_log" && fail "a music command failed"
  move_to ModPlay
  click
  wait_for "the game start" 20 game_started
  expect_game_start ""
  [ "$(sed -n 3p "$stub_log")" = "cwd=$(windows_path "$game")" ] || fail "game folder: $(sed -n 3p "$stub_log")"
  [ -e "$main_folder/user_custom.hpa" ] && [ ! -e "$main_folder/user_custom.pk3" ] ||
    fail "the foreign archive was not parked"
  move_to Exit
  click
  wait_for "the exit question" 15 box_shown
  key y
  expect_clean_end
}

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
  refused=""
}
elevation_requests() { if [ -f "$elevation_log" ]; then wc -l <"$elevation_log"; else echo 0; fi; }
# Every entry below the game folder with its size, the launcher's logs left out.
snapshot() { (cd "$game" && find . ! -name stub-game.log -printf '%p %s\n' | sort); }

# A main folder the launcher may not change. Wine runs every program with full rights, so the
# test hook KOLV2_ELEVATION_LOG makes the launcher count as not elevated and records each request
# for elevation: the launcher asks once, with its game folder and its own command line, and
# ends; the instance started so does not ask again, shows one critical message and ends. No
# window, no music, nothing changed, nothing started.
scenario_protected_folder() {
  refuse_changes "$main_folder" || { log "cannot make a folder refuse changes here: skipped"; exit 77; }
  local before
  before=$(snapshot)
  KOLV2_ELEVATION_LOG="$(windows_path "$elevation_log")" run_launcher +set name 'John Doe'
  wait_for "the message" 60 box_shown
  main_shown && fail "a window opened"
  local expected
  expected="--kolv2-elevated-in=\"$(windows_path "$game")\" +set name \"John Doe\""
  [ "$(elevation_requests)" = 1 ] || fail "$(elevation_requests) elevation requests"
  [ "$(cat "$elevation_log")" = "$expected" ] || fail "elevation request: $(cat "$elevation_log")"
  # The message is the new instance's: the first one ended after its request.
  wait_for "the first launcher to end" 30 launcher_ended
  [ "$(cat "$work/exit.code")" = 0 ] || fail "exit code $(cat "$work/exit.code")"
  launcher_pid=""
  shot protected-folder >/dev/null
  key Return
  wait_for "the message to close" 15 no_box_shown
  sleep 2
  box_shown && fail "a second message"
  [ "$(elevation_requests)" = 1 ] || fail "asked again: $(elevation_requests) elevation requests"
  allow_changes "$main_folder"
  [ "$(snapshot)" = "$before" ] || fail "the game folder changed"
  [ -e "$stub_log" ] && fail "the game was started"
  [ -s "$mci_log" ] && grep -q '^open ' "$mci_log" && fail "music played"
  return 0
}

# A launcher started by an elevation request runs in another folder (Windows may start it in its
# system folder) and finds the game folder in front of its command line: the game starts there,
# the player's own command line reaches it unchanged, and -kolvdev keeps its meaning.
scenario_elevated_start() {
  [ -n "$runexact_exe" ] || fail "no RUNEXACT_EXE given"
  run_elevated -KolvDev
  wait_for "the developer start to end" 60 launcher_ended
  box_shown && fail "a message after the developer start"
  expect_clean_end
  wait_for "the game start" 20 game_started
  expect_game_start "+set developer 1 +set quietharborlamp 1 +set cheats 1 +set ui_console 1"
  [ "$(sed -n 3p "$stub_log")" = "cwd=$(windows_path "$game")" ] || fail "game folder: $(sed -n 3p "$stub_log")"
  [ -e "$main_folder/user_custom.hpa" ] || fail "the developer start did not park the foreign archive"

  rm "$stub_log"
  start_launcher run_elevated +set name \"John Doe\"
  wait_for "the modification's theme" 20 mci_has "$(theme_open SS_KOLV_Mus00.mp3)"
  move_to StandardPlay
  click
  wait_for "the game start" 20 game_started
  expect_game_start '+set name "John Doe"'
  [ "$(sed -n 3p "$stub_log")" = "cwd=$(windows_path "$game")" ] || fail "game folder: $(sed -n 3p "$stub_log")"
  [ -e "$main_folder/user_custom.pk3" ] || fail "Standard Play did not bring the foreign archive back"
  move_to Exit
  click
  wait_for "the exit question" 15 box_shown
  key y
  expect_clean_end
}

case "$scenario" in
  mod_play | exit_cancel_close | info_window | only_activate | non_ascii) start=window ;;
  no_window | start_fails | protected_folder | elevated_start) start=none ;;
  *) echo "unknown scenario: $scenario" >&2; exit 2 ;;
esac
for tool in Xvfb xdotool import convert compare sox; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done

start_display
configure_fonts
make_game_folder
[ "$start" = window ] && start_launcher
"scenario_$scenario"
log "passed"
