#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   scripts/test.sh              in build/
#   scripts/test.sh --sanitize   in build-san/, built with AddressSanitizer and
#                                UndefinedBehaviorSanitizer: any report fails its test
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=0
if [ "${1:-}" = --sanitize ]; then
  sanitize=1
fi
scripts/deps.sh
# Other programs that some tests work with; those tests skip, saying so, without them.
scripts/install-packages.sh sdcv stardict-tools dictd dict dictzip dictfmt lintian \
  dpkg-dev file desktop-file-utils appstream weston qt6-wayland wl-clipboard ||
  echo "warning: the peer programs could not be installed; the tests that need them skip"
if [ "$sanitize" = 1 ]; then
  export TUDIEN_BUILD_DIR=${TUDIEN_SANITIZE_BUILD_DIR:-build-san}
  scripts/build.sh -DTUDIEN_SANITIZE=ON -DTUDIEN_BENCH=OFF
  # Leaks count too. The programs that the tests start are sanitized as well and
  # inherit these.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
else
  scripts/build.sh
fi
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${TUDIEN_BUILD_DIR:-build}" --output-on-failure -j2 --timeout 300
