#!/usr/bin/env bash
# The browsing views on large scans (offscreen): a folder of FILES entries
# listed and sorted, and a tree of FOLDERS folders grown as a scan grows it,
# opened and scrolled. Goals: listing and every sort of 100,000 entries under
# a second; no stall while the 50,000-folder tree grows or scrolls. At scale:
# bench/views-bench.sh 1000000 500000 (every sort of a million rows under a
# second; the 500,000-folder tree filled in seconds, not minutes).
#
#   bench/views-bench.sh [FILES] [FOLDERS]      (defaults 100000 50000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAMSIRE_BENCH_BUILD:-$root/build-bench-views}
export QT_QPA_PLATFORM=offscreen

echo "building Release views_bench in $build ..." >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j2 views_bench >/dev/null
"$build/tests/views/views_bench" "${1:-100000}" "${2:-50000}"
