#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: a release build, an ASan+UBSan build,
# and a smoke run of the libFuzzer targets over their seed corpora. GL tests run under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
source tools/release-build.sh
bash tools/install-deps.sh

# Each build takes minutes the first time; the later runs build only what changed.
echo "== release build ($release_dir)"
configure_release >/dev/null
cmake --build "$release_dir" -j "$jobs"
echo "== ASan+UBSan build (build/asan)"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORVANE_SANITIZE=ON -DMORVANE_TESTS=ON -DMORVANE_BENCH=OFF >/dev/null
cmake --build build/asan -j "$jobs"
echo "== fuzz targets build (build/fuzz, clang)"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_FUZZ=ON >/dev/null
cmake --build build/fuzz -j "$jobs"

# The leak checker of this compiler's sanitizer runtime misreads glibc's table of dynamically loaded TLS
# blocks (those of the GL driver's libraries) and can crash scanning a garbage range at exit, depending on
# the process's layout; with the lookups of that table left alone it scans only static TLS, which holds
# all of ours.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$root/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

xvfb() { xvfb-run -a -s "-screen 0 800x600x24" "$@"; }
# Tests labelled large_screen open windows beyond 800 x 600.
xvfb_large() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }

status=0
for build in release asan; do
  echo "== $build tests"
  xvfb ctest --test-dir build/$build --output-on-failure -j "$jobs" -LE large_screen || status=1
  xvfb_large ctest --test-dir build/$build --output-on-failure -j "$jobs" -L large_screen || status=1
done
echo "== fuzz smoke (seed corpora)"
for f in build/fuzz/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus=fuzz/corpus/$name
  mkdir -p "build/fuzz/work/$name"
  dirs=("build/fuzz/work/$name")
  if [ -d "$corpus" ]; then dirs+=("$corpus"); fi
  if ! "$f" -runs=2000 -max_total_time=20 "${dirs[@]}" >"build/fuzz/work/$name.log" 2>&1; then
    echo "fuzz target $name failed:"; tail -n 40 "build/fuzz/work/$name.log"; status=1
  else
    echo "$name: ok"
  fi
done
exit $status
