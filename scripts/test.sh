#!/usr/bin/env bash
# Runs every test: installs what is missing, builds the Linux launcher with sanitizers and
# warnings as errors, runs its suites (models, engine, scripted front end, the SDL window
# under Xvfb), then cross-builds the Windows launcher and runs its suites under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh base window windows

echo "== Linux build and tests"
cmake --preset ci >/dev/null
cmake --build --preset ci
ctest --preset ci -j2

echo "== Windows build and tests under Wine"
bash scripts/test-windows.sh
