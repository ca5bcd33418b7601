#!/usr/bin/env bash
# Cross-builds the 32-bit Windows launcher and its tests with MinGW-w64 and runs the tests under
# Wine, with a private X display for the tests that open windows. Safe to run again: it reuses
# the build folder (build/mingw) and the Wine prefix (see tests/wine/README.md).
#   scripts/test-windows.sh [ctest arguments, e.g. -R win32_fs_test]
set -euo pipefail
cd "$(dirname "$0")/.."

run_wine="$PWD/tests/wine/wine-run.sh"
xvfb_pid=""
cleanup() {
  "$run_wine" --kill || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

timeout 300 cmake --preset mingw >/dev/null
timeout 1200 cmake --build --preset mingw

# A Wine server left from an earlier run may hold a desktop on a display that is gone.
"$run_wine" --kill

display_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 </dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
[ -s "$display_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(head -n1 "$display_file")"
export DISPLAY
rm -f "$display_file"

# Wine's desktop on a shared machine now and then misses a synthetic key or click; a GUI test
# that fails is run once more, and fails the run only when it fails twice.
timeout 1200 ctest --preset mingw --repeat until-pass:2 "$@"

# The benchmark's ratios (its test passes whatever the times), when it ran.
sed -n '/^In process: ActivateMod/,/^<end of output>/{/^<end of output>/d;p}' \
  build/mingw/Testing/Temporary/LastTest.log 2>/dev/null || true
