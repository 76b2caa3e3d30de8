#!/usr/bin/env bash
# Fuzzes the scanning core with libFuzzer: builds the targets of tests/fuzz
# with clang under AddressSanitizer and UndefinedBehaviorSanitizer into
# build-fuzz, then runs each target, starting from its committed seeds, for
# FUZZ_SECONDS. A crash, a sanitizer report, a leak, an input slower than
# 10 s or one that takes more than 2 GB fails the run; the input that did it
# is kept and the command that replays it is printed.
#
#   scripts/fuzz.sh [TARGET...]     all targets when none is named
#
#   FUZZ_SECONDS=N    seconds per target (default 20)
#   FUZZ_CORPUS=DIR   keep the corpus each target grows in DIR/TARGET and
#                     start from it next time (long campaigns); without it
#                     a run starts from the seeds and keeps nothing
#   FUZZ_JOBS=N       targets run side by side (default: the number of cores)
#   FUZZ_BUILD=DIR    the build folder (default build-fuzz)
#
# Findings land in BUILD/fuzz-findings/TARGET/, logs in BUILD/fuzz-logs/.
# The build folder also holds each target as a ctest test (fuzz.TARGET).
# `scripts/fuzz.sh --run-one TARGET EXECUTABLE` runs one built target (what
# those tests call).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-20}

# Runs one target; prints one summary line, and on a finding the log's
# report and how to replay it. Exit 0 when nothing was found.
run_one() {
  local name=$1 exe=$2
  local findings=$build/fuzz-findings/$name logs=$build/fuzz-logs
  mkdir -p "$findings" "$logs"
  local log=$logs/$name.log corpus scratch=""
  if [ -n "${FUZZ_CORPUS:-}" ]; then
    corpus=$FUZZ_CORPUS/$name
  else
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/tamsire-corpus-$name.XXXXXX")
    corpus=$scratch
  fi
  mkdir -p "$corpus"
  local marker
  marker=$(mktemp "${TMPDIR:-/tmp}/tamsire-fuzz-start.XXXXXX")
  local status=0
  # New inputs go to the first folder; the seeds are only read.
  ASAN_OPTIONS=detect_leaks=1:${ASAN_OPTIONS:-} \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-} \
    "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -detect_leaks=1 \
      -print_final_stats=1 -artifact_prefix="$findings/" \
      "$corpus" "$root/tests/fuzz/seeds/$name" >"$log" 2>&1 || status=$?
  local done_line execs units
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 || true)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  units=$(find "$corpus" -type f | wc -l)
  [ -n "$scratch" ] && rm -rf "$scratch"
  local found
  found=$(find "$findings" -type f -newer "$marker" | head -1)
  rm -f "$marker"
  if [ "$status" -eq 0 ] && [ -z "$found" ]; then
    printf '%-16s ok: %s executions, %s, corpus %s inputs\n' "$name" "${execs:-?}" \
      "$(echo "$done_line" | grep -oE 'cov: [0-9]+ ft: [0-9]+' || echo 'cov: ?')" "$units"
    return 0
  fi
  echo "$name FAILED (exit $status): $(grep -m1 -E '^==[0-9]+==ERROR|runtime error|ALARM|out-of-memory|deadly signal' "$log" || echo 'see the log')"
  grep -E -A25 '^==[0-9]+==ERROR|runtime error|ALARM: working on the last Unit|out-of-memory' "$log" | head -30 | sed 's/^/    /'
  echo "    log: $log"
  if [ -n "$found" ]; then
    echo "    input kept: $found"
    echo "    replay: $exe $found"
    echo "    once mended, keep it: tests/fuzz/regressions/$name/ (replayed by the ordinary test suite)"
  fi
  return 1
}

if [ "${1:-}" = "--run-one" ]; then
  run_one "$2" "$3"
  exit $?
fi

export CCACHE_BASEDIR=$root
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
command -v clang++ >/dev/null || { echo "fuzz.sh needs clang++ (scripts/install-deps.sh installs it)" >&2; exit 1; }
echo "== building the fuzz targets with clang (libFuzzer, ASan, UBSan) in $build"
CXX=clang++ CC=clang cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAMSIRE_FUZZ=ON -DTAMSIRE_TESTS=OFF -DTAMSIRE_GUI=OFF "${launcher[@]}" >/dev/null
if ! cmake --build "$build" --target fuzz_targets -j "$(nproc)" >"$build/fuzz-build.log" 2>&1; then
  grep -vE '^\[[0-9]+/[0-9]+\] ' "$build/fuzz-build.log" | tail -40 >&2
  echo "fuzz build failed ($build/fuzz-build.log)" >&2
  exit 1
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$root"/tests/fuzz/targets/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
jobs=${FUZZ_JOBS:-$(nproc)}
echo "== fuzzing ${#targets[@]} targets, $seconds s each, $jobs at a time${FUZZ_CORPUS:+, corpus in $FUZZ_CORPUS}"
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
running=0
for name in "${targets[@]}"; do
  exe=$build/tests/fuzz/fuzz_$name
  [ -x "$exe" ] || { echo "no fuzz target $name" >&2; exit 1; }
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  ( if run_one "$name" "$exe" >"$results/$name.out" 2>&1; then touch "$results/$name.ok"; fi
    cat "$results/$name.out" ) &
  running=$((running + 1))
done
wait || true
failed=0
for name in "${targets[@]}"; do [ -f "$results/$name.ok" ] || failed=$((failed + 1)); done
echo "$(( ${#targets[@]} - failed )) passed, $failed failed"
[ "$failed" -eq 0 ]
