#!/usr/bin/env bash
# Installs what is needed, builds the game and starts it on the demo data in Data/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
# A build folder of its own, so its options never leak into the test builds.
cmake -S . -B build/play -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_TESTS=OFF -DMORVANE_BENCH=OFF >/dev/null
cmake --build build/play --target morvane
exec ./build/play/morvane "$@"
