#!/usr/bin/env bash
# Installs what is needed, builds the game and starts it on the demo data in Data/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_TESTS=OFF -DMORVANE_BENCH=OFF >/dev/null
cmake --build build/release --target morvane model_compiler 2>/dev/null || cmake --build build/release --target morvane
exec ./build/release/morvane "$@"
