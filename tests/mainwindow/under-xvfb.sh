#!/bin/sh
# Runs a test program on a virtual X server of its own, with a window manager:
#   under-xvfb.sh PROGRAM [ARGUMENT...]
# With TUDIEN_NO_WINDOW_MANAGER=1 the server runs without one.
# Exit status 77 when Xvfb, openbox, xclip, xdotool or xmessage is missing
# (scripts/deps.sh installs them).
set -u
for tool in Xvfb openbox xclip xdotool xmessage xprop; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tudien-xvfb-XXXXXX")
server=
manager=
cleanup() {
  [ -n "$manager" ] && kill "$manager" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
# The server picks a free display and writes its number.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
server=$!
tries=0
until [ -s "$scratch/display" ]; do
  tries=$((tries + 1))
  if [ $tries -gt 100 ] || ! kill -0 "$server" 2>/dev/null; then
    echo "skipped: Xvfb did not start"
    cat "$scratch/xvfb.log"
    exit 77
  fi
  sleep 0.1
done
DISPLAY=:$(head -n 1 "$scratch/display")
export DISPLAY
# TUDIEN_NO_WINDOW_MANAGER=1: a bare server, as some users run X.
if [ "${TUDIEN_NO_WINDOW_MANAGER:-0}" != 1 ]; then
  openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
  manager=$!
  # Windows are managed once the manager has said so on the root window.
  tries=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ]; then
      echo "openbox did not start"
      cat "$scratch/openbox.log"
      exit 1
    fi
    sleep 0.1
  done
fi
QT_QPA_PLATFORM=xcb TUDIEN_TEST_PLATFORM=xcb "$@"
