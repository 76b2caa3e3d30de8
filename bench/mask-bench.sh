#!/bin/sh
# Times a file mask, Unmask, Find and Hide Empty Folders on a synthetic
# 100,000-entry list (a Release build of the bench program).
# Usage: bench/mask-bench.sh [ENTRIES]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TAMSIRE_BENCH_BUILD:-$here/build-bench}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAMSIRE_GUI=OFF >/dev/null
ninja -C "$build" -j2 mask_bench >/dev/null
"$build/tests/browse/mask_bench" "${1:-100000}"
