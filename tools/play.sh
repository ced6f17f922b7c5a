#!/usr/bin/env bash
# Installs what is needed, builds the game and starts it on the demo data in Data/.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/release-build.sh
bash tools/install-deps.sh
# The release build of tools/test.sh is reused as it is; without one it is made here, and only the game
# is built in it.
if [ ! -f "$release_dir/build.ninja" ]; then
  echo "== configuring the release build ($release_dir)"
  configure_release >/dev/null
fi
echo "== building the game in $release_dir (minutes the first time, seconds after)"
cmake --build "$release_dir" --target morvane
echo "== starting the game"
exec "./$release_dir/morvane" "$@"
