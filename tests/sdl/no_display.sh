#!/usr/bin/env bash
# Without a display the launcher says to use the scripted front end, exits with status 1 and
# leaves the game folder exactly as it was.
set -euo pipefail
kolv2=$1
game=$(mktemp -d)
trap 'rm -rf "$game"' EXIT
mkdir -p "$game/main/video"
echo game > "$game/mohaa.exe"
echo foreign > "$game/main/MyMap.pk3"
echo intro > "$game/main/video/intro.RoQ"
before=$(cd "$game" && find . | sort)

status=0
(cd "$game" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
   "$kolv2" >"$game.out" 2>"$game.err") || status=$?
trap 'rm -rf "$game" "$game.out" "$game.err"' EXIT

fail() { echo "FAIL: $*"; echo "--- stderr:"; cat "$game.err"; exit 1; }
[ "$status" -eq 1 ] || fail "exit status $status, expected 1"
grep -q "kolv2-headless" "$game.err" || fail "the message does not name kolv2-headless"
after=$(cd "$game" && find . | sort)
[ "$before" = "$after" ] || fail "the game folder changed: $after"
echo "ok: no display, status 1, folder unchanged"
