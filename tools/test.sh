#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: a release build whose tests run as soon
# as it is built, then one clang ASan+UBSan build that holds both the sanitizer test suite and the
# libFuzzer targets, which get a smoke run over their seed corpora. GL tests run under Xvfb. It ends with
# one summary (tests per build, time per phase); its status is the worst of the phases'.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
source tools/release-build.sh
sanitize_dir=build/sanitize
logs=$root/build/test-logs
mkdir -p "$logs"

status=0
timings=()
counts=()
# phase <title> <command...>: runs the command, timed; its status joins the worst so far.
phase() {
  local title=$1 start=$SECONDS rc
  shift
  echo "== $title"
  "$@"
  rc=$?
  local note=""
  if [ "$rc" -ne 0 ]; then note="  (status $rc)"; fi
  timings+=("$(printf '  %-24s %5ds%s' "$title" $((SECONDS - start)) "$note")")
  if [ "$rc" -gt "$status" ]; then status=$rc; fi
  return "$rc"
}

# The leak checker of g++ 12's sanitizer runtime misreads glibc's table of dynamically loaded TLS
# blocks (those of the GL driver's libraries) and can crash scanning a garbage range at exit, depending on
# the process's layout; with the lookups of that table left alone it scans only static TLS, which holds
# all of ours. Clang 14's runtime, used now, takes the same setting; it stays as a guard.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$root/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# xvfb <first server number> <command...>: the two builds' tests run side by side, each taking display
# numbers from a range of its own, so that their servers never race for one number. A server that starts
# over whenever its last client leaves drops the connections being opened meanwhile: with tests coming and
# going beside each other, one of them could find its display gone for a moment.
xvfb() { local n=$1; shift; xvfb-run -a -n "$n" -s "-screen 0 800x600x24 -noreset" "$@"; }
# Tests labelled large_screen open windows beyond 800 x 600.
xvfb_large() { local n=$1; shift; xvfb-run -a -n "$n" -s "-screen 0 1280x1024x24 -noreset" "$@"; }

# ctest's own closing line ("N% tests passed, F tests failed out of T") as "T tests, F failed".
ctest_count() {
  local line
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n 1)
  if [ -z "$line" ]; then echo "no count (see $1)"; return; fi
  echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2 tests, \1 failed/'
}

# ctest_failures <log>: each test that did not pass, with an excerpt of what it printed, so that a run whose
# log is read only from its end (a CI page) still says what failed and how. The excerpt ends at GoogleTest's
# line that names the failed test, or before the shadow-memory map that closes an AddressSanitizer report,
# and starts at the sanitizer's error line when there is one: otherwise it is the last 30 lines.
ctest_failures() {
  awk '
    function flush(   i, s, e, err) {
      if (name != "") {
        e = n; err = -1
        for (i = 0; i < n; i++) {
          if (err < 0 && buf[i] ~ /ERROR: [A-Za-z]+Sanitizer|runtime error:/) err = i
          if (buf[i] ~ /^\[  FAILED  \] .* \([0-9]+ ms\)$/) { e = i + 1; break }
          if (buf[i] ~ /^Shadow bytes around the buggy address:/) { e = i; break }
        }
        s = e > 30 ? e - 30 : 0
        if (err >= 0 && err < s) { s = err; if (e > s + 40) e = s + 40 }
        printf "  -- %s\n", name
        for (i = s; i < e; i++) print "     " buf[i]
      }
      name = ""; n = 0
    }
    BEGIN { status = "^ *[0-9]+/[0-9]+ Test +#[0-9]+: " }
    $0 ~ status || /^ +Start +[0-9]+: / || /^[0-9]+% tests passed/ {
      flush()
      if ($0 ~ status && $0 ~ /\.\.\.\*\*\*/ && $0 !~ /\*\*\*Skipped/) { name = $0; sub(status, "", name); sub(/ \.+ */, " ", name) }
      next
    }
    name != "" { buf[n++] = $0 }
    END { flush() }
  ' "$1"
}

# run_tests <build folder> <name> <first display number> [ctest options...]: the tests of the usual
# screen, then those of the large one.
run_tests() {
  local build=$1 name=$2 display=$3 rc=0
  shift 3
  xvfb "$display" ctest --test-dir "$build" --output-on-failure -j "$jobs" -LE large_screen "$@" 2>&1 |
    tee "$logs/$name.log" || rc=$?
  xvfb_large "$display" ctest --test-dir "$build" --output-on-failure -j "$jobs" -L large_screen 2>&1 |
    tee "$logs/$name-large.log" || { local large=$?; if [ "$large" -gt "$rc" ]; then rc=$large; fi; }
  counts+=("$(printf '  %-10s %s; large screen: %s' "$name" "$(ctest_count "$logs/$name.log")" \
    "$(ctest_count "$logs/$name-large.log")")")
  if [ "$rc" -ne 0 ]; then
    ctest_failures "$logs/$name.log" >"$logs/$name.failures"
    ctest_failures "$logs/$name-large.log" >>"$logs/$name.failures"
  fi
  return "$rc"
}

build_release() {
  configure_release >/dev/null && cmake --build "$release_dir" -j "$jobs"
}

# The sanitizers' reports need only files and lines, and full debug information costs this build a third of
# its compile time.
build_sanitize() {
  local flags="-gline-tables-only -O1"
  CC=clang CXX=clang++ cmake -S . -B "$sanitize_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="$flags" \
    -DCMAKE_CXX_FLAGS_DEBUG="$flags" -DMORVANE_SANITIZE=ON -DMORVANE_FUZZ=ON -DMORVANE_TESTS=ON \
    -DMORVANE_BENCH=OFF >/dev/null && cmake --build "$sanitize_dir" -j "$jobs"
}

fuzz_smoke() {
  local f=$1 name corpus
  name=$(basename "$f")
  # Absolute folders: a target may change its working folder to a scratch root of its own.
  corpus=$root/fuzz/corpus/$name
  mkdir -p "$root/$sanitize_dir/fuzz_work/$name"
  local dirs=("$root/$sanitize_dir/fuzz_work/$name")
  if [ -d "$corpus" ]; then dirs+=("$corpus"); fi
  # A crash, leak or slow input is written beside the log, not into the folder the script runs from.
  if ! "$f" -runs=2000 -max_total_time=20 -artifact_prefix="$root/$sanitize_dir/fuzz_work/$name-" "${dirs[@]}" \
    >"$sanitize_dir/fuzz_work/$name.log" 2>&1; then
    echo "fuzz target $name failed:
$(tail -n 40 "$sanitize_dir/fuzz_work/$name.log")"
    return 1
  fi
  echo "$name: ok"
}
export -f fuzz_smoke
export sanitize_dir root

# One target per core at a time; each stops after its runs or its time, whichever comes first.
run_fuzz_smoke() {
  local rc=0
  for f in "$sanitize_dir"/fuzz/fuzz_*; do if [ -f "$f" ] && [ -x "$f" ]; then echo "$f"; fi; done |
    xargs -P "$jobs" -I{} bash -c 'fuzz_smoke "$1"' _ {} 2>&1 | tee "$logs/fuzz.log" || rc=$?
  counts+=("$(printf '  %-10s %d targets, %d failed' "fuzz smoke" \
    "$(grep -cE ': ok$|^fuzz target .* failed:$' "$logs/fuzz.log")" "$(grep -cE '^fuzz target .* failed:$' "$logs/fuzz.log")")")
  return "$rc"
}

phase "install" bash tools/install-deps.sh || { echo "== the packages could not be installed"; exit "$status"; }

# Each build takes minutes the first time; the later runs build only what changed. The tree is compiled
# twice, no more: the sanitizer tests and the fuzz targets share their objects.
#
# Each test tree's time goes mostly to a few long whole-game tests while the other cores wait, so the
# release tests run beside the sanitizer build, tests and fuzz smoke. The release side writes to its own
# log, shown whole when both sides are done, and hands its times and counts back through files.
release_pid=
rm -f "$logs"/release-side.* "$logs"/*.failures
if phase "release build" build_release; then
  (
    status=0 timings=() counts=()
    phase "release tests (beside)" run_tests "$release_dir" release 99
    printf '%s\n' "${timings[@]}" >"$logs/release-side.times"
    printf '%s\n' "${counts[@]}" >"$logs/release-side.counts"
    exit "$status"
  ) >"$logs/release-side.out" 2>&1 &
  release_pid=$!
  echo "== release tests: running beside the sanitizer tree, shown when both are done"
else
  counts+=("$(printf '  %-10s not built' release)")
fi
if phase "sanitizer build" build_sanitize; then
  # The ten-minute play draws 12,000 frames, which the sanitizer build does at about ten a second: it would
  # double this phase, so only the release tree plays it (the sanitizer tree plays the three-minute round).
  phase "sanitizer tests" run_tests "$sanitize_dir" sanitize 199 -E '^GameProgramTest\.TenMinutes'
  phase "fuzz smoke" run_fuzz_smoke
else
  counts+=("$(printf '  %-10s not built' sanitize)")
fi
if [ -n "$release_pid" ]; then
  release_rc=0
  wait "$release_pid" || release_rc=$?
  echo "== release tests (run beside the sanitizer tree)"
  cat "$logs/release-side.out"
  mapfile -t -O "${#timings[@]}" timings <"$logs/release-side.times" 2>/dev/null
  mapfile -t -O "${#counts[@]}" counts <"$logs/release-side.counts" 2>/dev/null
  if [ ! -s "$logs/release-side.counts" ]; then counts+=("$(printf '  %-10s ended early (status %d)' release "$release_rc")"); fi
  if [ "$release_rc" -gt "$status" ]; then status=$release_rc; fi
fi

echo "== summary"
echo "tests (the logs are in $logs):"
printf '%s\n' "${counts[@]}"
for failures in "$logs"/*.failures; do
  if [ -s "$failures" ]; then echo "failed in $(basename "$failures" .failures):"; cat "$failures"; fi
done
echo "time per phase:"
printf '%s\n' "${timings[@]}"
echo "status: $status"
exit "$status"
