#!/usr/bin/env bash
# Builds the launcher and opens it on a demo game folder (build/demo-game) with a stub game
# executable, a few archives and theme music. Without a display it says how to use the
# scripted front end instead. Safe to run again: the demo folder is made anew each time.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
source scripts/lib/steps.sh

bash scripts/install-deps.sh base window

step "Configuring the release build" cmake --preset release
step "Building the launcher" cmake --build --preset release --target kolv2 kolv2-headless

demo="$repo/build/demo-game"
make_demo() {
  rm -rf "$demo"
  mkdir -p "$demo/main/sound/music" "$demo/main/video" "$demo/main/maps" "$demo/main/global"
  # The stub game only records how it was started, in game-starts.log beside it.
  cat > "$demo/mohaa.exe" <<'STUB'
#!/bin/sh
echo "$(date '+%H:%M:%S') mohaa.exe $*" >> "$(dirname "$0")/game-starts.log"
STUB
  chmod +x "$demo/mohaa.exe"
  for pak in Pak0 Pak1 Pak2 Pak3 Pak4 Pak5 Pak6 entdefs zzz_KOLV2_map-material; do
    echo "$pak" > "$demo/main/$pak.pk3"
  done
  echo custom > "$demo/main/user_custom_map.pk3"
  echo kolv > "$demo/main/zzz_kolv2_pak01.hpa"
  head -c 4000 /dev/zero > "$demo/main/video/intro.RoQ"
  head -c 6000 /dev/zero > "$demo/main/video/KOLVintro.RoQ"
  music="$demo/main/sound/music"
  sox -q -n -r 44100 -c 2 "$music/SS_KOLV_Mus00.mp3" synth 0.5 pluck C4 pluck E4 pluck G4 pluck C5 repeat 40 vol 0.6
  sox -q -n -r 44100 -c 2 "$music/mus_MainThemeORIGINAL1.mp3" synth 0.5 sine A3 sine C4 sine E4 repeat 40 vol 0.5
  cp "$music/mus_MainThemeORIGINAL1.mp3" "$music/mus_MainTheme.mp3"
  cp "$music/SS_KOLV_Mus00.mp3" "$music/SS_KOLV_Main.mp3"
  # The launcher lives in the game's root folder, as a player installs it.
  cp build/release/ui/sdl/kolv2 build/release/ui/headless/kolv2-headless "$demo/"
}
step "Making the demo game folder" make_demo

cd "$demo"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Opening the launcher on $demo"
  exec ./kolv2 "$@"
fi
cat <<MSG
No display here, so the window cannot open. The scripted front end does the same work:
  cd $demo
  printf 'mod\nanswer no\nexit\n' | ./kolv2-headless
It prints what a person would see, one line each; docs/headless.md lists its inputs.
MSG
