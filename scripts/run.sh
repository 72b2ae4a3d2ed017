#!/usr/bin/env bash
# Installs what is missing, builds, and starts tudien.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
bin=${TUDIEN_BUILD_DIR:-build}/bin
if [ -x "$bin/tudien" ]; then
  exec "$bin/tudien" "$@"
fi
echo
echo "Built. The main window is not written yet; what there is to run, in $bin:"
for f in "$bin"/*; do
  [ -f "$f" ] && [ -x "$f" ] && echo "  $(basename "$f")"
done
