#!/usr/bin/env bash
# Checks that every command in the players' README.txt can be pasted as it stands: each is on
# lines of its own (continued lines end in \), is valid shell, and every Debian package that
# an install command names exists (apt-cache reads the package lists, no network needed).
#   readme_commands.sh README.txt
set -euo pipefail
readme=$1
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The commands: indented lines that begin with a program the README tells players to run,
# joined with the lines that continue them. A line indented deeper right after a command that
# does not end in \ would run as a command of its own when pasted; a "sudo" after other text on
# its line cannot be pasted as it stands.
commands=$(python3 - "$readme" <<'PY'
import re, sys
lines = open(sys.argv[1], encoding="ascii").read().replace("\r\n", "\n").split("\n")
starts = re.compile(r"^( +)(sudo|tar|cp|printf|\./kolv2|\./kolv2-headless|\./add-menu-entry\.sh)( |$)")
indent = lambda line: len(line) - len(line.lstrip(" "))
i = 0
while i < len(lines):
    line = lines[i]
    if re.search(r"\S.*\bsudo ", line) and not re.match(r"^ *sudo ", line):
        print("BROKEN sudo after other text on line %d: %s" % (i + 1, line.strip()))
    match = starts.match(line)
    if match:
        command = line.strip()
        while command.endswith("\\") and i + 1 < len(lines):
            i += 1
            command = command[:-1] + " " + lines[i].strip()
        following = lines[i + 1] if i + 1 < len(lines) else ""
        if following.strip() and indent(following) > indent(line):
            print("BROKEN continued without a backslash on line %d: %s" % (i + 2, following.strip()))
        print(command)
    i += 1
PY
)
[ -n "$commands" ] || fail "no commands found in $readme"
while IFS= read -r broken; do
  fail "${broken#BROKEN }"
done < <(grep '^BROKEN ' <<<"$commands" || true)
commands=$(grep -v '^BROKEN ' <<<"$commands" || true)

apt_packages=0
while IFS= read -r command; do
  bash -n <<<"$command" 2>/dev/null || fail "not valid shell: $command"
  # The Debian install command: each package must exist.
  if [[ $command =~ ^sudo\ (apt|apt-get)\ install\ (.*)$ ]]; then
    for package in ${BASH_REMATCH[2]}; do
      [[ $package == -* ]] && continue
      apt_packages=$((apt_packages + 1))
      apt-cache show "$package" >/dev/null 2>&1 || fail "no Debian package named $package"
    done
  fi
done <<<"$commands"
[ "$apt_packages" -gt 0 ] || fail "no Debian install command found"

# The way back to the plain game when uninstalling: numbered steps through Standard Play and an
# Exit answered Yes, which keeps the modification's archives parked; an Exit answered No would
# make them active again, so it is never offered as a way back.
uninstall=$(sed -n '/^UNINSTALLING/,/^[A-Z][A-Z ]*$/p' "$readme" | tr -d '\r')
grep -q '^1\. ' <<<"$uninstall" || fail "the uninstall section has no numbered steps"
grep -q 'Standard Play' <<<"$uninstall" || fail "the uninstall section does not go through Standard Play"
grep -q 'answer Yes' <<<"$uninstall" || fail "the uninstall section does not keep the switch with Yes"
if tr '\n' ' ' <<<"$uninstall" | grep -qiE '(^|[^t] )(or|click) +exit +and +answer +no'; then
  fail "the uninstall section offers Exit answered No, which leaves the modification's archives active"
fi

if [ $failures -gt 0 ]; then
  echo "README commands: $failures failures" >&2
  exit 1
fi
echo "README commands: passed ($(wc -l <<<"$commands") commands)"
