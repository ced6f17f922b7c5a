#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Morvane need. Only what is missing is
# installed: with everything there it runs no apt-get at all, so it needs neither the network nor sudo.
set -euo pipefail
packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev lld pkg-config
  libsdl2-dev libx11-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libopenal-dev libfluidsynth-dev
  timgm6mb-soundfont
  xvfb xauth xfonts-base xdotool libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core libfreetype-dev
  liblua5.4-dev libbox2d-dev
)
missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${db:Status-Status}\n' "$package" 2>/dev/null | grep -qx installed; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "== the Debian packages are installed"
  exit 0
fi
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# apt-get runs quietly here, so say what the wait is for.
echo "== installing ${#missing[@]} missing Debian packages (apt-get; up to a few minutes, quiet): ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
