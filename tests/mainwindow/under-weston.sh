#!/bin/sh
# Runs a test program as a client of a Wayland compositor of its own: Weston, drawn into
# the virtual X server of under-xvfb.sh, without a window manager (Weston's headless back
# end has no seat, and clipboards need one):
#   under-weston.sh PROGRAM [ARGUMENT...]
# Exit status 77 when weston, wl-clipboard or Qt's Wayland plugin is missing, or what
# under-xvfb.sh needs (scripts/test.sh installs them).
set -u
if [ "${1:-}" != --inside-x ]; then
  for tool in weston wl-paste wl-copy; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "skipped: $tool is not installed"
      exit 77
    fi
  done
  if ! ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1; then
    echo "skipped: Qt's Wayland platform plugin (qt6-wayland) is not installed"
    exit 77
  fi
  exec env TUDIEN_NO_WINDOW_MANAGER=1 sh "$(dirname "$0")/under-xvfb.sh" sh "$0" --inside-x "$@"
fi
shift
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tudien-weston-XXXXXX")
chmod 700 "$scratch"
compositor=
cleanup() {
  [ -n "$compositor" ] && kill "$compositor" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
XDG_RUNTIME_DIR="$scratch" weston --backend=x11-backend.so --socket=wayland-test --idle-time=0 \
  --width=1200 --height=760 >"$scratch/weston.log" 2>&1 &
compositor=$!
tries=0
until [ -S "$scratch/wayland-test" ]; do
  tries=$((tries + 1))
  if [ $tries -gt 100 ] || ! kill -0 "$compositor" 2>/dev/null; then
    echo "skipped: weston did not start"
    cat "$scratch/weston.log"
    exit 77
  fi
  sleep 0.1
done
sleep 0.5
# By its path: the tests give their programs runtime folders of their own.
unset DISPLAY
WAYLAND_DISPLAY="$scratch/wayland-test" XDG_RUNTIME_DIR="$scratch" QT_QPA_PLATFORM=wayland TUDIEN_TEST_PLATFORM=wayland \
  "$@"
