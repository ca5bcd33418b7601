#!/usr/bin/env bash
# Without a desktop the launcher says it needs one and names the scripted front end, exits with
# status 1 and leaves the game folder exactly as it was, whatever SDL could have fallen back to.
# --help and --version answer without a display and without touching the folder.
# Usage: no_display.sh KOLV2 VERSION
set -euo pipefail
kolv2=$(realpath "$1")
version=$2
game=$(mktemp -d)
out=$(mktemp)
err=$(mktemp)
trap 'rm -rf "$game" "$out" "$err"' EXIT
mkdir -p "$game/main/video" "$game/main/sound/music"
echo game > "$game/mohaa.exe"
echo foreign > "$game/main/MyMap.pk3"
echo intro > "$game/main/video/intro.RoQ"
echo theme > "$game/main/sound/music/mus_MainTheme.mp3"
listing() { (cd "$game" && find . -printf '%p %s\n' | sort); }
before=$(listing)
failures=0

# run NAME EXPECTED_STATUS ENV...: runs the launcher in the game folder with that environment
# (DISPLAY and WAYLAND_DISPLAY removed first); a launcher that never ends counts as status 124.
run() {
  local name=$1 expected=$2
  shift 2
  local status=0
  (cd "$game" && timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
     ASAN_OPTIONS=detect_leaks=0 "$@" >"$out" 2>"$err") || status=$?
  local after
  after=$(listing)
  if [ "$status" -ne "$expected" ]; then
    echo "FAIL ($name): exit status $status, expected $expected"; failures=$((failures + 1))
  elif [ "$before" != "$after" ]; then
    echo "FAIL ($name): the game folder changed:"; diff <(echo "$before") <(echo "$after") || true
    failures=$((failures + 1))
  else
    return 0
  fi
  echo "--- stdout:"; cat "$out"; echo "--- stderr:"; cat "$err"
  return 1
}

expect_text() {
  local name=$1 file=$2 text=$3
  grep -qF -- "$text" "$file" && return 0
  echo "FAIL ($name): no \"$text\" in:"; cat "$file"; failures=$((failures + 1))
}

# No display at all, with SDL left to choose its driver or told which one to use; a display
# variable that leads nowhere; a driver that draws on no desktop.
cases=(
  "unset|"
  "x11|SDL_VIDEODRIVER=x11"
  "wayland|SDL_VIDEODRIVER=wayland"
  "offscreen|SDL_VIDEODRIVER=offscreen"
  "dead wayland|WAYLAND_DISPLAY=kolv2-no-such-display"
  "offscreen with DISPLAY|DISPLAY=:9999 SDL_VIDEODRIVER=offscreen"
)
for entry in "${cases[@]}"; do
  name=${entry%%|*}
  read -ra vars <<<"${entry#*|}"
  if run "$name" 1 "${vars[@]}" "$kolv2" -kolvdev; then
    expect_text "$name" "$err" "graphical desktop"
    expect_text "$name" "$err" "kolv2-headless"
  fi
done

# Help and version: alone, on standard output, status 0, no display needed.
for option in --help -h; do
  if run "$option" 0 "$kolv2" "$option"; then
    expect_text "$option" "$out" "Usage: kolv2"
    expect_text "$option" "$out" "kolv2-headless"
  fi
done
if run --version 0 "$kolv2" --version; then
  [ "$(cat "$out")" = "kolv2 $version" ] || { echo "FAIL (--version): printed $(cat "$out")"; failures=$((failures + 1)); }
fi
# Standard output that cannot be written: status 1 and a word on standard error.
status=0
(cd "$game" && timeout 20 env -u DISPLAY ASAN_OPTIONS=detect_leaks=0 "$kolv2" --version >/dev/full 2>"$err") || status=$?
if [ "$status" -ne 1 ] || ! grep -q "could not be written" "$err"; then
  echo "FAIL (--version to /dev/full): status $status"; cat "$err"; failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || exit 1
echo "ok: no desktop refused with status 1, folder unchanged; --help and --version answer"
