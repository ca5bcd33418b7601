#!/usr/bin/env bash
# kolv2-headless.exe under Wine, as an admin would script it on a Windows server: Mod Play
# starts the game minimized with the quoted path and switches the folder, Exit answered No puts
# every parked name back.
#   headless_e2e.sh WINE_RUN HEADLESS_EXE STUBGAME_EXE
set -euo pipefail
wine_run=$(realpath "$1") headless=$(realpath "$2") stubgame=$(realpath "$3")

work=$(mktemp -d /tmp/kolv2-headless-wine.XXXXXX)
trap 'rm -rf "$work"' EXIT
game="$work/Game Folder"
mkdir -p "$game/main/video" "$game/main/maps"
cp "$stubgame" "$game/mohaa.exe"
echo custom > "$game/main/custom.pk3"
echo kolv > "$game/main/zzz_kolv2_pak1.hpa"
echo game > "$game/main/video/intro.RoQ"
echo "kolv, longer" > "$game/main/video/KOLVintro.RoQ"

fail() { echo "FAIL: $*" >&2; echo "--- output:" >&2; cat "$work/out.txt" >&2; exit 1; }

cd "$game"
printf '# as a person would\nmod\nanswer no\nexit\n' |
  "$wine_run" --timeout 60 "$headless" > "$work/out.raw" 2> "$work/err.txt" || fail "exit status $?"
tr -d '\r' < "$work/out.raw" > "$work/out.txt"

windows_game=$(grep '^start: ' "$work/out.txt" | sed 's/^start: //')
case "$windows_game" in
  *'\Game Folder\mohaa.exe +set developer 0 +set cl_playintro 1') ;;
  *) fail "start line: $windows_game" ;;
esac
grep -qx 'show A3' "$work/out.txt" || fail "no intro notice"
grep -q '^box yes-no-cancel none: Do you want to leave files' "$work/out.txt" || fail "no exit question"
[ "$(tail -n 1 "$work/out.txt")" = "mci: close TheSong wait" ] || fail "did not end after the exit"

# The stub game wrote how it was started; wait for it, bounded.
for _ in $(seq 100); do
  [ -s "$game/stub-game.log" ] && grep -q '^show=' "$game/stub-game.log" && break
  sleep 0.1
done
grep -q '^"[A-Z]:\\.*\\Game Folder\\mohaa.exe" +set developer 0 +set cl_playintro 1$' "$game/stub-game.log" ||
  { cat "$game/stub-game.log" >&2; fail "game command line"; }
grep -qx 'show=2' "$game/stub-game.log" || fail "game not started minimized"
# The game reads and writes NUL, not the script's pipe or this script's output.
grep -qx 'std=char,char,char' "$game/stub-game.log" || { cat "$game/stub-game.log" >&2; fail "game standard handles"; }

# Exit answered No: the foreign archive is back, the modification's stays active, the asset
# folder and the game's intro are restored.
[ -f "$game/main/custom.pk3" ] || fail "custom.pk3 not restored"
[ -f "$game/main/zzz_kolv2_pak1.pk3" ] || fail "zzz_kolv2_pak1.pk3 missing"
[ -d "$game/main/maps" ] || fail "maps not restored"
[ "$(cat "$game/main/video/intro.RoQ")" = game ] || fail "game intro not restored"
# A game that is no program: no start line, a critical box naming it and the system's reason,
# and the script goes on to the exit question.
echo "not a program" > "$game/mohaa.exe"
rm -f "$game/stub-game.log"
status=0
printf 'standard\nanswer yes\nexit\n' |
  "$wine_run" --timeout 60 "$headless" > "$work/out.raw" 2> "$work/err.txt" || status=$?
[ "$status" = 5 ] || fail "exit status $status for a failed start"
tr -d '\r' < "$work/out.raw" > "$work/out.txt"
grep -q '^start: ' "$work/out.txt" && fail "start line for a failed start"
grep -q '^box ok critical: The game could not be started!\\n[A-Z]:\\.*\\Game Folder\\mohaa.exe\\n.* (error 193)$' \
  "$work/out.txt" || fail "no box for the failed start"
grep -q '^box yes-no-cancel none: Do you want to leave files' "$work/out.txt" || fail "script stopped after the box"
# Output that cannot be written: the script still runs, then a message and status 1.
status=0
printf 'only-activate\nstandard\n' | "$wine_run" --timeout 60 "$headless" > /dev/full 2> "$work/err.txt" || status=$?
[ "$status" = 1 ] || fail "exit status $status with a full standard output"
tr -d '\r' < "$work/err.txt" | grep -qx 'kolv2-headless: standard output could not be written' ||
  fail "no message for the full standard output: $(cat "$work/err.txt")"
# The same exit statuses, options, status and dry run as on Linux.
run_status() {  # run_status SCRIPT ARG...: the exit status, output in out.txt, errors in err.txt
  local script=$1 code=0
  shift
  printf '%b' "$script" | "$wine_run" --timeout 60 "$headless" "$@" > "$work/out.raw" 2> "$work/err.raw" || code=$?
  tr -d '\r' < "$work/out.raw" > "$work/out.txt"
  tr -d '\r' < "$work/err.raw" > "$work/err.txt"
  echo "$code"
}
cp "$stubgame" "$game/mohaa.exe"
[ "$(run_status 'mod\n' --dry-rn)" = 2 ] || fail "an unknown option"
[ -s "$work/out.txt" ] && fail "output for a usage error"
grep -q '^kolv2-headless: unknown option --dry-rn$' "$work/err.txt" || fail "usage error output"
[ "$(run_status 'mod now\nanswer yes\nexit\n')" = 6 ] || fail "an unknown line"
grep -qx 'line 1: unknown input: mod now' "$work/err.txt" || fail "the unknown line was not reported"
[ "$(run_status '' --status)" = 0 ] || fail "--status"
[ "$(cat "$work/out.txt")" = "prepared for: plain" ] || fail "--status said $(cat "$work/out.txt")"
before=$(cd "$game" && find . -printf '%p %s\n' | sort)
[ "$(run_status 'mod\nanswer yes\nexit\n' --dry-run)" = 0 ] || fail "--dry-run"
[ "$(cd "$game" && find . -printf '%p %s\n' | sort)" = "$before" ] || fail "the dry run changed the folder"
grep -qx 'would rename main\\custom.pk3 -> main\\custom.hpa' "$work/out.txt" || fail "no plan to park custom.pk3"
grep -qx 'would rename main\\maps -> main\\Xmaps' "$work/out.txt" || fail "no plan to park maps"
grep -q '^would start: [A-Z]:\\.*\\mohaa.exe +set developer 0 +set cl_playintro 1$' "$work/out.txt" ||
  fail "no planned start"
grep -q '^start: ' "$work/out.txt" && fail "the dry run started the game"
echo parked > "$game/main/custom.hpa"
# The clash of the archive's two names stops Mod Play with a message that says so.
[ "$(run_status 'mod\nanswer yes\nexit\n')" = 5 ] || fail "exit status of a clash"
grep -q '^box ok none: Please check for other programs using Mohaa files/folders and terminate them before launch!\\nmain\\custom.pk3 could not be renamed to custom.hpa: main\\custom.hpa already exists. The archive custom is there twice' \
  "$work/out.txt" || fail "the clash was not named"
rm -f "$game/main/custom.hpa"
rm -f "$game/mohaa.exe"
[ "$(run_status 'mod\n')" = 3 ] || fail "exit status without the game"
echo "headless under Wine: passed"
