#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need. Safe to run again:
# it asks apt only for what is missing. Groups: base (Linux build and tests), window (SDL2
# launcher, Xvfb end-to-end tests, assets), windows (MinGW cross build and Wine).
set -euo pipefail

groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(base window windows)

pkgs=()
for g in "${groups[@]}"; do
  case "$g" in
    base) pkgs+=(build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev) ;;
    window) pkgs+=(libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libx11-dev python3 xvfb xdotool x11-apps x11-utils imagemagick
                   fonts-comic-neue fonts-urw-base35 fonts-dejavu-core sox libsox-fmt-mp3 xdg-utils procps) ;;
    windows) pkgs+=(g++-mingw-w64-i686 mingw-w64-i686-dev googletest wine wine32:i386 fonts-wine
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
  $SUDO dpkg --add-architecture i386
  rm -f /tmp/.kolv2-apt-updated
fi

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
