#!/usr/bin/env bash
# Starts tudien under a virtual X server and saves a picture of its window.
# Usage: scripts/screenshot.sh [output.png]   (default docs/screenshot.png)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}

need=()
for p in xvfb xauth imagemagick; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${need[@]}"
fi

scripts/deps.sh
build=${TUDIEN_BUILD_DIR:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target tudien >/dev/null
bin=$build/bin
mkdir -p "$(dirname "$out")"
# A private settings file would change what the window shows; start from the shipped one.
xvfb-run -a -s "-screen 0 800x500x24" bash -c "
  '$bin/tudien' & pid=\$!
  sleep 3
  import -window root '$out'
  kill \$pid
" 2>/dev/null
echo "Saved $out"
