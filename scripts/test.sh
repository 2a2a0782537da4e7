#!/usr/bin/env bash
# Builds Menuvia and runs every test under a private D-Bus session bus.
# Usage: scripts/test.sh [preset]   (default: release)
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
jobs=$(nproc)

cmake --preset "$preset"
cmake --build --preset "$preset" -j "$jobs"
dbus-run-session -- ctest --preset "$preset" -j "$jobs" --timeout 600
