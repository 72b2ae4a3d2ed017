#!/usr/bin/env bash
# Starts tudien under a virtual X server, on a copy of the built program folder, and saves
# pictures of the main window, the book shelf, the word pattern search and the undelete
# window into the given folder (default docs/).
#   scripts/screenshot.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mkdir -p "${1:-docs}" && cd "${1:-docs}" && pwd)

scripts/install-packages.sh xvfb xauth imagemagick xdotool

scripts/deps.sh
build=${TUDIEN_BUILD_DIR:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target tudien tudien-tool tudien_sample >/dev/null

# The pictures delete an entry: they work on a copy, with a second dictionary on the shelf.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/bin/tudien" "$build/bin/qdc" "$build/bin/help" "$build/bin/+Poetry" "$build/bin/tudien.ini" "$work/"
"$build/bin/tudien-tool" create "$work/+Tu27 d9ie36n thu37" "Từ điển thử" >/dev/null

cat >"$work/drive.sh" <<SCRIPT
set -u
cd "$work"
./tudien & pid=\$!
sleep 3
main=\$(xdotool search --name 'Poetry' | head -1)
focus() { xdotool windowactivate --sync "\$1" 2>/dev/null; xdotool windowfocus --sync "\$1"; sleep 0.3; }
import -window root "$out/screenshot.png"
focus "\$main"; xdotool key F3; sleep 1.5
import -window root "$out/shelf.png"
xdotool key Escape; sleep 0.5
focus "\$main"; xdotool key ctrl+l; sleep 1.5
pattern=\$(xdotool search --name 'Select Words' | head -1)
focus "\$pattern"; xdotool type --delay 40 'b*'; xdotool key Return; sleep 1.5
import -window root "$out/pattern.png"
xdotool key Escape; sleep 0.5
focus "\$main"; xdotool key alt+d; sleep 1; xdotool key Return; sleep 1
focus "\$main"; xdotool key alt+u; sleep 1.5
import -window root "$out/undelete.png"
kill \$pid
SCRIPT
xvfb-run -a -s "-screen 0 800x500x24" bash "$work/drive.sh" 2>/dev/null
echo "Saved screenshot.png, shelf.png, pattern.png and undelete.png in $out"
