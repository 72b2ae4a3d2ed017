#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# Other programs that some tests work with; those tests skip, saying so, without them.
scripts/install-packages.sh sdcv stardict-tools dictd dict dictzip dictfmt lintian \
  dpkg-dev file desktop-file-utils appstream ||
  echo "warning: the peer programs could not be installed; the tests that need them skip"
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${TUDIEN_BUILD_DIR:-build}" --output-on-failure -j2
