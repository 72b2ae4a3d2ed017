#!/usr/bin/env bash
# Installs the Debian packages that tudien builds and tests with, once. The fonts are the
# GUI tests' fixed set (tests/gui/fonts.conf.in): DejaVu covers Vietnamese, Go does not.
set -euo pipefail
exec "$(dirname "$0")/install-packages.sh" \
  g++ cmake ninja-build pkgconf \
  libbz2-dev zlib1g-dev libxml2-dev libsqlite3-dev scdoc \
  libgtest-dev libgmock-dev libbenchmark-dev \
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins libgl-dev \
  libxcb1-dev libxcb-xfixes0-dev libxcb-xinput-dev \
  fonts-dejavu-core fonts-go \
  xvfb openbox xclip xdotool x11-utils \
  libhunspell-dev hunspell-en-us wordnet-base
