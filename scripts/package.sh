#!/usr/bin/env bash
# Builds the release archives into dist/: kolv2-<version>-windows-x86.zip and
# kolv2-<version>-linux-x86_64.tar.gz, made by CPack (the package presets "windows" and
# "linux"), and SHA256SUMS beside them. The version is the CMake project's. Safe to run again:
# it reuses the build folders build/release and build/mingw and replaces what dist/ held.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/steps.sh

bash scripts/install-deps.sh base window cross

step "Configuring the Linux release build" cmake --preset release
step "Building the Linux release programs" cmake --build --preset release --target kolv2 kolv2-headless
step "Packing the Linux archive" cpack --preset linux
step "Configuring the Windows release build" cmake --preset mingw
step "Building the Windows release programs" cmake --build --preset mingw --target kolv2 kolv2-headless
step "Packing the Windows archive" cpack --preset windows

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt)
archives=("kolv2-$version-linux-x86_64.tar.gz" "kolv2-$version-windows-x86.zip")
mkdir -p dist
rm -f dist/kolv2-*.zip dist/kolv2-*.tar.gz dist/SHA256SUMS
cp "build/packages/linux/${archives[0]}" "build/packages/windows/${archives[1]}" dist/
(cd dist && sha256sum "${archives[@]}" > SHA256SUMS)
echo "Release packages in $PWD/dist:"
for file in "${archives[@]}" SHA256SUMS; do
  echo "  $file ($(stat -c %s "dist/$file") bytes)"
done
