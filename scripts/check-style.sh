#!/usr/bin/env bash
# Checks the form of the sources: the C and C++ files against the committed .clang-format, the
# shell scripts with shellcheck. Prints each finding; exit status 1 when there is any.
#   scripts/check-style.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# The files of the checkout (untracked ones too, ignored ones such as build/ not).
list() { git ls-files --cached --others --exclude-standard -- "$@"; }
mapfile -t sources < <(list '*.c' '*.cpp' '*.h')
mapfile -t scripts < <(list '*.sh')

status=0
clang-format --dry-run -Werror "${sources[@]}" || status=1
# -x: follow the files that the scripts source (paths relative to the repository root).
shellcheck -x "${scripts[@]}" || status=1
# Xlib stays behind one file of the SDL back end: its headers' macros clash with the code's names.
if x11=$(list 'app/*' 'engine/*' 'ui/*' | grep -v '^ui/sdl/X11Desktop\.cpp$' | xargs grep -lE '#include <X11/'); then
  echo "Xlib included outside ui/sdl/X11Desktop.cpp: $x11" >&2
  status=1
fi
# Controls and handlers are named by role; the names scripts read stand in the headless output's
# one table (and its help text) only.
designer='\b(Form_[A-Za-z]+|(Label|Text)[0-9]+(_[A-Za-z]+)?|Check1(_[A-Za-z]+)?|Modl[A-Za-z]*)\b'
if names=$(list 'app/*.cpp' 'app/*.h' 'engine/*.cpp' 'engine/*.h' 'ui/*.cpp' 'ui/*.h' |
  grep -vE '^ui/headless/(HeadlessToolkit|main)\.cpp$' | xargs grep -nE "$designer"); then
  echo "form-designer names instead of role names:" >&2
  echo "$names" >&2
  status=1
fi
[ $status -eq 0 ] && echo "${#sources[@]} C/C++ files and ${#scripts[@]} shell scripts checked"
exit $status
