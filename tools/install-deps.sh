#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Morvane need.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# apt-get runs quietly here, so say what the wait is for.
echo "== installing the Debian packages for building, running and testing (apt-get; up to a few minutes, quiet)"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config \
  libsdl2-dev libx11-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libopenal-dev libfluidsynth-dev \
  timgm6mb-soundfont \
  xvfb xauth xfonts-base xdotool libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core libfreetype-dev \
  liblua5.4-dev libbox2d-dev >/dev/null
