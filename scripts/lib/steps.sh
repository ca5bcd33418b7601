# shellcheck shell=bash
# Sourced by the set-up scripts: each step prints one line, its output goes to a log file under
# build/logs, and only a failing step shows the log's last lines (the whole log stays there).
#   step "Building the launcher" cmake --build --preset release
kolv2_log_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build/logs"

step() {
  local title="$1"
  shift
  mkdir -p "$kolv2_log_dir"
  local name
  name=$(printf '%s' "$title" | tr -cs 'A-Za-z0-9' '-' | tr '[:upper:]' '[:lower:]')
  local log="$kolv2_log_dir/${name%-}.log"
  local started=$SECONDS status=0
  printf '%s ... ' "$title"
  # Not as "cmd || status=$?": that would switch errexit off inside a shell function step.
  local errexit=0
  [[ $- == *e* ]] && errexit=1
  set +e
  (
    set -e
    "$@"
  ) >"$log" 2>&1 </dev/null
  status=$?
  [ $errexit -eq 0 ] || set -e
  if [ $status -eq 0 ]; then
    echo "done ($((SECONDS - started)) s)"
    return 0
  fi
  echo "FAILED (exit status $status)"
  echo "---- last lines of $log:"
  tail -n "${KOLV2_LOG_TAIL:-60}" "$log"
  echo "----"
  exit "$status"
}
