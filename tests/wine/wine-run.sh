#!/usr/bin/env bash
# Runs one Windows program under Wine for the tests and exits with the program's exit code
# (124 when it ran out of time). ctest calls it as the cross-compiling emulator.
#
#   wine-run.sh [--gui] [--timeout SECONDS] [--kill] [program.exe [arguments...]]
#
#   --gui       the program opens windows: it needs an X display. $DISPLAY is used when set;
#               otherwise a private Xvfb is started for this one run (and Wine ended after it).
#   --timeout   bound for the program, default $KOLV2_WINE_TIMEOUT or 120 seconds.
#   --kill      end the Wine server after the run; alone, only end it. A suite of tests keeps
#               one server running between tests and ends it once at the end.
#
# The Wine prefix, its HOME and the logs live in $KOLV2_WINE_HOME (default /tmp/kolv2-wine-UID).
# The prefix is made on first use and reused. Every program runs inside one Wine virtual
# desktop (set in the prefix's registry), so closing a window does not wait for a window
# manager and the program's exit code comes back, which "wine explorer /desktop=..." loses.
set -u

gui=0
kill_after=0
limit="${KOLV2_WINE_TIMEOUT:-120}"
while [ $# -gt 0 ]; do
  case "$1" in
    --gui) gui=1; shift ;;
    --kill) kill_after=1; shift ;;
    --timeout) limit="$2"; shift 2 ;;
    --timeout=*) limit="${1#--timeout=}"; shift ;;
    --) shift; break ;;
    -*) echo "wine-run.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done

wine_home="${KOLV2_WINE_HOME:-/tmp/kolv2-wine-$(id -u)}"
export WINEPREFIX="$wine_home/prefix"
export WINEARCH=win32
export WINEDEBUG="${KOLV2_WINEDEBUG:--all}"
# No Mono or Gecko download prompts, no menu entries written into HOME.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
export HOME="$wine_home/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
export XDG_CACHE_HOME="$HOME/.cache"
# Wine converts Unix file names with the locale's character set: UTF-8 keeps "Müller.pk3" intact.
export LC_ALL=C.UTF-8
unset WINESERVER WINELOADER
log_dir="$wine_home/logs"
mkdir -p "$HOME" "$log_dir"

# A null ALSA device: sound opens and plays into nothing, so MCI can open mp3 files on a
# machine without a sound card.
if [ ! -f "$HOME/.asoundrc" ]; then
  printf 'pcm.!default { type null }\nctl.!default { type null }\n' > "$HOME/.asoundrc"
fi

end_server() {
  timeout 20 wineserver -k >>"$log_dir/wineserver.log" 2>&1 </dev/null
  timeout 20 wineserver -w >>"$log_dir/wineserver.log" 2>&1 </dev/null
  return 0
}

if [ $# -eq 0 ]; then
  [ $kill_after -eq 1 ] && [ -d "$WINEPREFIX" ] && end_server
  exit 0
fi
program="$1"
shift

# Registry settings of the prefix, applied once after it is made.
configure_prefix() {
  local reg="$wine_home/prefix-settings.reg"
  cat > "$reg" <<'EOF'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="kolv2"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"kolv2"="1024x768"

[HKEY_CURRENT_USER\Software\Wine\Drivers]
"Audio"="alsa"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
EOF
  timeout 60 wine regedit /S "$(winepath -w "$reg" 2>/dev/null || echo "$reg")"
}

# Make the prefix once; several tests may start at the same moment, so under a lock.
(
  flock -w 300 9 || { echo "wine-run.sh: prefix lock timed out" >&2; exit 1; }
  if [ ! -f "$WINEPREFIX/.kolv2-ready" ]; then
    echo "wine-run.sh: making the Wine prefix in $WINEPREFIX" >&2
    [ -d "$WINEPREFIX" ] && end_server
    rm -rf "$WINEPREFIX"
    {
      timeout 300 wineboot -i &&
        configure_prefix &&
        timeout 60 wineserver -w
    } >>"$log_dir/wineboot.log" 2>&1 </dev/null 9>&- ||
      { echo "wine-run.sh: making the prefix failed, see $log_dir/wineboot.log" >&2; exit 1; }
    touch "$WINEPREFIX/.kolv2-ready"
  fi
  # The server runs on between tests (it answers 2 when one runs already). Wine's background
  # processes inherit the output of the program that starts them and live as long as the
  # server: started by the test itself, they would hold the pipe that ctest reads until the
  # server ends. So a throw-away program with its output in a file starts them here.
  if wineserver -p30 >>"$log_dir/wineserver.log" 2>&1 </dev/null 9>&-; then
    timeout 60 wine cmd.exe /c exit >>"$log_dir/wineserver.log" 2>&1 </dev/null 9>&-
  fi
  exit 0
) 9>"$wine_home/lock" || exit 1

xvfb_pid=""
if [ $gui -eq 1 ] && [ -z "${DISPLAY:-}" ]; then
  # A private display: Xvfb picks a free number and reports it once it accepts clients.
  display_file="$(mktemp "$log_dir/display.XXXXXX")"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" \
    >>"$log_dir/xvfb.log" 2>&1 </dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  if [ ! -s "$display_file" ]; then
    echo "wine-run.sh: Xvfb did not start, see $log_dir/xvfb.log" >&2
    kill "$xvfb_pid" 2>/dev/null
    exit 1
  fi
  DISPLAY=":$(head -n1 "$display_file")"
  export DISPLAY
  rm -f "$display_file"
  # The desktop window of this run lives on the private display: nothing may outlive it.
  kill_after=1
fi

timeout -k 10 "$limit" wine "$program" "$@"
status=$?
[ $status -eq 124 ] && echo "wine-run.sh: $program timed out after $limit s" >&2

[ $kill_after -eq 1 ] && end_server
if [ -n "$xvfb_pid" ]; then
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
fi
exit $status
