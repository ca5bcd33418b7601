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
[ $status -eq 0 ] && echo "${#sources[@]} C/C++ files and ${#scripts[@]} shell scripts checked"
exit $status
