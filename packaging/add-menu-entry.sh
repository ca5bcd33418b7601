#!/bin/sh
# Adds the Varrowmere 2.0 launcher that lies beside this script to the desktop's menu: writes
# a desktop entry that starts ./kolv2 in this folder (the launcher takes the folder it is
# started in as the game folder). Each game folder has its own entry; running the script again
# replaces it.
#   ./add-menu-entry.sh            add or replace the entry
#   ./add-menu-entry.sh --remove   take it away again
set -eu

# Messages name folders as they are: echo of some shells reads backslashes in them as escapes.
say() { printf '%s\n' "$*"; }

case "${1:-}" in
  "" | --remove) ;;
  *) say "usage: $0 [--remove]" >&2; exit 2 ;;
esac

# Command substitution drops every line break at the end of its output, and with it the end
# of a folder name that ends in one: each output carries a final "x" that is taken off again.
folder=$(dirname -- "$0"; printf x)
folder=${folder%?x}
here=$(CDPATH='' cd -- "$folder" && pwd -P && printf x) || exit 1
here=${here%?x}
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"

# Desktop entries are UTF-8 text, one key per line: a folder name that is not UTF-8 or holds
# a line break or another control character cannot be written into one. grep reads lines, so
# it never sees a line break: that is looked for on its own.
newline='
'
case "$here" in
  *"$newline"*)
    say "The folder name $here holds a line break, which a menu entry cannot hold; move the game to a folder with a plainer name." >&2
    exit 1
    ;;
esac
not_utf8() {
  command -v iconv >/dev/null 2>&1 && ! printf '%s' "$1" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1
}
if not_utf8 "$here" || printf '%s' "$here" | LC_ALL=C grep -q '[[:cntrl:]]'; then
  say "The folder name $here cannot be put into a menu entry; move the game to a folder with a plainer name." >&2
  exit 1
fi

# The entry's file name comes from the folder, so a second run finds and replaces its own entry
# and another game folder gets an entry of its own.
id=$(printf '%s' "$here" | sha256sum | cut -c1-12)
entry="$apps/kolv2-$id.desktop"

if [ "${1:-}" = --remove ]; then
  rm -f "$entry"
  if command -v update-desktop-database >/dev/null 2>&1; then update-desktop-database -q "$apps" 2>/dev/null || true; fi
  say "Removed the menu entry for $here"
  exit 0
fi

[ -x "$here/kolv2" ] || { say "kolv2 is not beside this script in $here" >&2; exit 1; }
[ -e "$here/mohaa.exe" ] || say "Note: $here holds no mohaa.exe; the launcher wants to lie in the game's root folder." >&2

# A value of a desktop entry writes a backslash as \\ and a leading blank as \s.
escape_value() {
  printf '%s' "$1" | sed -e 's/\\/\\\\/g' -e 's/^ /\\s/'
}
# Exec is one argument in double quotes, inside which ", `, $ and \ take a backslash; % is
# doubled, since Exec gives it a meaning of its own. The value escaping comes on top.
exec_argument() {
  quoted=$(printf '%s' "$1" | sed -e 's/[\\"`$]/\\&/g' -e 's/%/%%/g')
  escape_value "\"$quoted\""
}

# GLib looks for the program named first in Exec before it expands %%, so a folder name with
# a % would hide the launcher from it; env, found on PATH, is named first then.
program=""
case "$here" in *%*) program="env " ;; esac

mkdir -p "$apps"
tmp=$(mktemp "$apps/.kolv2-$id.XXXXXX")
trap 'rm -f "$tmp"' EXIT
cat > "$tmp" <<EOF
[Desktop Entry]
Type=Application
Version=1.0
Name=Varrowmere 2.0 Launcher
GenericName=Game launcher
Comment=Play Medal of Honor Allied Assault with or without Varrowmere 2.0
Exec=$program$(exec_argument "$here/kolv2")
TryExec=$(escape_value "$here/kolv2")
Path=$(escape_value "$here")
Icon=$(escape_value "$here/kolv2.png")
Terminal=false
Categories=Game;ActionGame;
EOF
chmod 644 "$tmp"
mv -f "$tmp" "$entry"
trap - EXIT
if command -v update-desktop-database >/dev/null 2>&1; then update-desktop-database -q "$apps" 2>/dev/null || true; fi
say "Added \"Varrowmere 2.0 Launcher\" to the menu: $entry"
