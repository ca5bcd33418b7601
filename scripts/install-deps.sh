#!/usr/bin/env bash
# Installs the Debian packages that building, running, testing and packaging need. Safe to run
# again: it asks apt only for what is missing. Groups: base (Linux build and tests, the sources'
# form checks), window (SDL2 launcher, end-to-end tests under Xvfb with pytest and Pillow,
# assets), cross (MinGW cross build), windows (cross, plus Wine to run the Windows tests). It
# prints one line per step; apt's output goes to build/logs and is shown only when a step fails.
set -euo pipefail
# shellcheck source=scripts/lib/steps.sh
source "$(dirname "$0")/lib/steps.sh"

groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(base window windows)

cross=(g++-mingw-w64-i686 mingw-w64-i686-dev googletest)
pkgs=()
for g in "${groups[@]}"; do
  case "$g" in
    base) pkgs+=(build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
                 desktop-file-utils libglib2.0-bin file clang-format shellcheck) ;;
    window) pkgs+=(libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libx11-dev python3 python3-pytest python3-pil
                   xvfb xdotool x11-apps x11-utils x11-xserver-utils openbox imagemagick fonts-comic-neue fonts-urw-base35 fonts-dejavu-core sox libsox-fmt-mp3 xdg-utils procps) ;;
    cross) pkgs+=("${cross[@]}") ;;
    windows) pkgs+=("${cross[@]}" wine wine32:i386 fonts-wine
                    gstreamer1.0-plugins-good:i386 gstreamer1.0-plugins-base:i386 gstreamer1.0-plugins-ugly:i386
                    libasound2-plugins:i386) ;;
    *) echo "unknown group: $g" >&2; exit 2 ;;
  esac
done

need_i386=0
for p in "${pkgs[@]}"; do [[ "$p" == *:i386 ]] && need_i386=1; done

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

if [ $need_i386 -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  step "Adding the i386 architecture for Wine" $SUDO dpkg --add-architecture i386
fi

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "Debian packages (${groups[*]}): all installed"
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
step "Updating the Debian package lists" $SUDO apt-get update
step "Installing ${#missing[@]} Debian packages (${groups[*]})" \
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
