#!/usr/bin/env bash
# Builds MenuviaPro and runs the main job on a fresh home, unattended: a person (the `desktop`
# stand-in) opens a Finder window on ~/Pictures/Samples, selects the photo there and clicks the
# middle button over the window; MenuviaPro's event tap catches the click, copies Finder's
# selection, pops up its menu (printed here as the terminal would show it), and the chosen item
# "Convert to webp format image" converts the photo. The prompts (the start tip, the two access
# panels and the menu) are answered from an answer script, as a person would answer them.
set -euo pipefail
cd "$(dirname "$0")/.."
# Distributed notifications and the event tap's events travel over a session bus; give the
# demo its own.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
  exec dbus-run-session -- "$0" "$@"
fi
# --keep (or MENUVIA_KEEP=1) keeps the scratch home and the logs for a look afterwards.
keep=${MENUVIA_KEEP:-0}
for argument in "$@"; do
  case "$argument" in
    --keep) keep=1 ;;
    *) echo "demo.sh: unknown option '$argument' (known: --keep)" >&2; exit 2 ;;
  esac
done
preset=${MENUVIA_PRESET:-release}
build_log="build/$preset/demo-build.log"
echo "== Building the programs the demo runs (the first build takes a few minutes; log: $build_log)"
cmake --preset "$preset" >/dev/null
mkdir -p "build/$preset"
if ! cmake --build --preset "$preset" -j "$(nproc)" --target menuvia_programs >"$build_log" 2>&1; then
  tail -n 30 "$build_log" >&2
  echo "demo.sh: the build failed; the whole log is $build_log" >&2
  exit 1
fi
bundle="build/$preset/MenuviaPro.app"
app="$bundle/Contents/MacOS/MenuviaPro"
desktop="build/$preset/tools/desktop"

root=$(mktemp -d "${TMPDIR:-/tmp}/menuvia-demo.XXXXXX")
pid=
finish() {
  if [ -n "$pid" ]; then kill -TERM "$pid" 2>/dev/null || true; fi
  if [ "$keep" = 1 ]; then
    echo "== Kept: the scratch home and logs in $root"
  else
    rm -rf "$root"
  fi
}
trap finish EXIT
export HOME="$root/Users/$(id -un)" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data"
export XDG_RUNTIME_DIR="$root/run" XDG_STATE_HOME="$root/state" MENUVIA_AUDIO=null
export MENUVIA_ECHO_PROMPTS=1
log="$XDG_STATE_HOME/menuvia/MenuviaPro.log" # every program logs to its own file there
mkdir -p "$HOME/Pictures/Samples" "$XDG_CONFIG_HOME" \
  "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
samples="$HOME/Pictures/Samples"
cp "$bundle/Contents/Resources/Blue Folder.png" "$samples/photo.png"

# In order: the two reminders of the first start (the Finder extension is off; the tip about the
# separately opened menu); the one-time grant of the Library folder that the selection capture
# needs; the menu; the grant of the samples folder for the conversion.
cat >"$root/demo.answers" <<ANSWERS
alert * times 2 -> cancel
panel open title "Allow Access" -> choose $HOME/Library
menu -> pick "Convert to webp format image"
panel open title "Allow Access" -> choose $samples
ANSWERS

echo "== Fresh home: $HOME"
echo "== MenuviaPro's log: $log ($( [ "$keep" = 1 ] && echo kept || echo "removed at the end; --keep keeps it"))"
echo "== Sample: $(ls "$samples")"
echo "== The person grants MenuviaPro Accessibility trust, so its event tap may watch the mouse"
"$desktop" trust
"$app" --answers "$root/demo.answers" &
pid=$!
for _ in $(seq 1 100); do
  grep -q "listening for requests" "$log" 2>/dev/null && break
  sleep 0.1
done
sleep 0.5 # the reminders come 0.1 s after the launch

echo "== The person selects the photo in a Finder window and clicks the middle button over it;"
echo "   MenuviaPro asks once for the Library folder, then pops up its menu (printed below)"
"$desktop" open-window "$samples" --bounds "{{200, 150}, {700, 450}}"
"$desktop" select "$samples/photo.png"
"$desktop" move-pointer --window "$samples"
"$desktop" middle-click

for _ in $(seq 1 100); do
  [ -e "$samples/photo.webp" ] && break
  sleep 0.1
done
sleep 0.3
kill -TERM "$pid" 2>/dev/null || true
wait "$pid" || true
pid=

echo "== What the session saw"
"$desktop" session --events 12
echo "== Samples folder now:"
ls -l "$samples"
if [ -e "$samples/photo.webp" ]; then
  echo "== The menu's choice converted the photo"
  if command -v webpinfo >/dev/null; then webpinfo -summary "$samples/photo.webp" | head -3; fi
else
  echo "== No WebP was made; MenuviaPro's log:"
  grep -E "warning|error|not available" "$log" || true
  exit 1
fi
