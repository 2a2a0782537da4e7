#!/usr/bin/env bash
# Builds MenuviaPro and runs it on a fresh home: a photo in ~/Pictures/Samples is converted to
# WebP and a folder named after it is created, each command given to the running program as a
# property-list file, as the file manager would hand it over. The access panel that the sandbox
# raises is answered from an answer script, as a person would answer it.
set -euo pipefail
cd "$(dirname "$0")/.."
# Distributed notifications travel over a session bus; give the demo its own.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
  exec dbus-run-session -- "$0" "$@"
fi
preset=${MENUVIA_PRESET:-release}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
bundle="build/$preset/MenuviaPro.app"

root=$(mktemp -d /tmp/menuvia-demo.XXXXXX)
export HOME="$root/Users/$(id -un)" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data"
export XDG_RUNTIME_DIR="$root/run" MENUVIA_AUDIO=null
mkdir -p "$HOME/Pictures/Samples" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
samples="$HOME/Pictures/Samples"
cp "$bundle/Contents/Resources/Blue Folder.png" "$samples/photo.png"

url="file://$(printf '%s' "$samples/photo.png" | sed 's/ /%20/g')"
action() { # NAME -> an action file for the selected photo
  cat >"$root/$1.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>Action</key><string>$1</string>
  <key>SelectedFilesUrl</key><string>$url</string>
</dict></plist>
PLIST
}
action convertToWebp
action createFolderByFileName

# The first command asks for access to the samples folder; the grant is kept, so the second
# one asks nothing. Each start shows the tip sheet of the preferences window, which is dismissed.
cat >"$root/first.answers" <<ANSWERS
panel open title "Allow Access" -> choose $samples
alert * -> cancel
ANSWERS
echo 'alert * -> cancel' >"$root/later.answers"

echo "== Fresh home: $HOME"
echo "== Sample: $(ls "$samples")"
app="$bundle/Contents/MacOS/MenuviaPro"
run() { # ACTION RESULT ANSWERS: start MenuviaPro with the action file, wait, then quit it
  local name=$1 result=$2 answers=$3
  "$app" --answers "$answers" "$root/$name.plist" &
  local pid=$!
  for _ in $(seq 1 100); do
    [ -e "$result" ] && break
    sleep 0.1
  done
  sleep 0.3
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" || true
  [ -e "$result" ] && echo "== $name: made $(basename "$result")" || echo "== $name: nothing made"
}
run convertToWebp "$samples/photo.webp" "$root/first.answers"
run createFolderByFileName "$samples/photo" "$root/later.answers"

echo "== Samples folder now:"
ls -l "$samples"
if command -v webpinfo >/dev/null; then webpinfo -summary "$samples/photo.webp" | head -3; fi
echo "== Stores seeded in $XDG_CONFIG_HOME/menuvia/Preferences:"
ls -1 "$XDG_CONFIG_HOME/menuvia/Preferences" | grep -v '\.lock$'
echo "== Sounds played:"
cat "$XDG_RUNTIME_DIR/menuvia/sounds.log" 2>/dev/null || echo "(none)"
