#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: a release build, and one clang
# ASan+UBSan build that holds both the sanitizer test suite and the libFuzzer targets, which get a smoke run
# over their seed corpora. GL tests run under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
source tools/release-build.sh
bash tools/install-deps.sh

# Each build takes minutes the first time; the later runs build only what changed. The tree is compiled
# twice, no more: the sanitizer tests and the fuzz targets share their objects.
echo "== release build ($release_dir)"
configure_release >/dev/null
cmake --build "$release_dir" -j "$jobs"
sanitize_dir=build/sanitize
echo "== ASan+UBSan build with the fuzz targets ($sanitize_dir, clang)"
CC=clang CXX=clang++ cmake -S . -B "$sanitize_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-g -O1" \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DMORVANE_SANITIZE=ON -DMORVANE_FUZZ=ON -DMORVANE_TESTS=ON -DMORVANE_BENCH=OFF >/dev/null
cmake --build "$sanitize_dir" -j "$jobs"

# The leak checker of g++ 12's sanitizer runtime misreads glibc's table of dynamically loaded TLS
# blocks (those of the GL driver's libraries) and can crash scanning a garbage range at exit, depending on
# the process's layout; with the lookups of that table left alone it scans only static TLS, which holds
# all of ours. Clang 14's runtime, used now, takes the same setting; it stays as a guard.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$root/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

xvfb() { xvfb-run -a -s "-screen 0 800x600x24" "$@"; }
# Tests labelled large_screen open windows beyond 800 x 600.
xvfb_large() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }

status=0
for build in "$release_dir" "$sanitize_dir"; do
  echo "== $build tests"
  xvfb ctest --test-dir "$build" --output-on-failure -j "$jobs" -LE large_screen || status=1
  xvfb_large ctest --test-dir "$build" --output-on-failure -j "$jobs" -L large_screen || status=1
done
echo "== fuzz smoke (seed corpora)"
# One target per core at a time; each stops after its runs or its time, whichever comes first.
fuzz_smoke() {
  local f=$1 name corpus
  name=$(basename "$f")
  # Absolute folders: a target may change its working folder to a scratch root of its own.
  corpus=$root/fuzz/corpus/$name
  mkdir -p "$root/$sanitize_dir/fuzz_work/$name"
  local dirs=("$root/$sanitize_dir/fuzz_work/$name")
  if [ -d "$corpus" ]; then dirs+=("$corpus"); fi
  if ! "$f" -runs=2000 -max_total_time=20 "${dirs[@]}" >"$sanitize_dir/fuzz_work/$name.log" 2>&1; then
    echo "fuzz target $name failed:
$(tail -n 40 "$sanitize_dir/fuzz_work/$name.log")"
    return 1
  fi
  echo "$name: ok"
}
export -f fuzz_smoke
export sanitize_dir root
for f in "$sanitize_dir"/fuzz/fuzz_*; do if [ -f "$f" ] && [ -x "$f" ]; then echo "$f"; fi; done |
  xargs -P "$jobs" -I{} bash -c 'fuzz_smoke "$1"' _ {} || status=1
exit $status
