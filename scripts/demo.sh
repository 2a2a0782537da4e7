#!/usr/bin/env bash
# Builds MenuviaPro and runs it on a fresh home with sample files.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

home=$(mktemp -d /tmp/menuvia-demo.XXXXXX)
export HOME="$home/Users/$(id -un)" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
export XDG_RUNTIME_DIR="$home/run"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

app=build/release/MenuviaPro.app/Contents/MacOS/MenuviaPro
echo "Fresh home: $HOME"
"$app" --help >/dev/null 2>&1 || true
timeout 5 "$app" || true
echo "Stores seeded in $XDG_CONFIG_HOME/menuvia/Preferences:"
ls -1 "$XDG_CONFIG_HOME/menuvia/Preferences" 2>/dev/null || echo "(none)"
