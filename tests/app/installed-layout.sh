#!/bin/sh
# Runs the installed-layout test program from a program folder it really cannot write:
#   installed-layout.sh TEST_PROGRAM TUDIEN_TOOL BUILD_BIN_FOLDER
# The folder is <scratch>/usr/bin with both programs in it, the shipped data <scratch>/usr/share/tudien (from
# the build's qdc/, help/, +Poetry and tudien.ini), and the user's folders are fresh.
# An unprivileged user gets a folder without write bits. Root passes every permission
# test, so as root the test runs as the user nobody from a folder that root owns, as a
# user runs /usr/bin/tudien. Exit status 77: root without setpriv.
set -eu
program=$1
tool=$2
bin=$3
name=$(basename "$program")

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tudien-installed-XXXXXX")
cleanup() {
  chmod -R u+w "$scratch" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
prefix=$scratch/usr
mkdir -p "$prefix/bin" "$prefix/share/tudien" "$scratch/config" "$scratch/data" "$scratch/home" "$scratch/runtime"
cp "$program" "$prefix/bin/$name"
cp "$tool" "$prefix/bin/tudien-tool"
chmod 0755 "$prefix/bin/$name" "$prefix/bin/tudien-tool"
for item in qdc help +Poetry tudien.ini; do
  cp -R "$bin/$item" "$prefix/share/tudien/"
done
chmod 0700 "$scratch/runtime"

# Everything the test's user must reach, and nothing else it may write but its own folders.
set -- env XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" HOME="$scratch/home" \
  XDG_RUNTIME_DIR="$scratch/runtime" XDG_CACHE_HOME="$scratch/home/.cache" QT_QPA_PLATFORM=offscreen \
  "$prefix/bin/$name"

if [ "$(id -u)" != 0 ]; then
  chmod 0555 "$prefix/bin"
  status=0
  "$@" || status=$?
  exit $status
fi

if ! command -v setpriv >/dev/null 2>&1; then
  echo "installed-layout: root needs setpriv to run the test as another user; skipped"
  exit 77
fi
chown -R 65534:65534 "$scratch"
chown root:root "$prefix/bin"
chmod 0755 "$prefix/bin"
status=0
setpriv --reuid=65534 --regid=65534 --clear-groups "$@" || status=$?
exit $status
