#!/usr/bin/env bash
# Runs every test: installs what is missing, checks the form of the sources, builds the Linux launcher with sanitizers and
# warnings as errors, runs its suites (models, engine, scripted front end, the SDL window
# under Xvfb), cross-builds the Windows launcher and runs its suites under Wine, then builds the
# release archives (scripts/package.sh) and checks them. One line per step; a failing step
# shows the end of its log (all logs are in build/logs).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/steps.sh

bash scripts/install-deps.sh base window windows

step "Checking the sources' form (clang-format, shellcheck)" bash scripts/check-style.sh
step "Configuring the Linux test build" cmake --preset ci
step "Building the Linux test build" cmake --build --preset ci
step "Running the Linux tests" ctest --preset ci -j2
step "Building and running the Windows tests under Wine" bash scripts/test-windows.sh
step "Building the release packages" bash scripts/package.sh
step "Checking the release packages" env PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -m pytest -p no:cacheprovider -q -rs tests/package/test_package.py

echo "All tests passed."
