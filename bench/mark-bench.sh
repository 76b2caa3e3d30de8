#!/usr/bin/env bash
# Marking on large scans (offscreen, a Release build): Select All, Unselect
# All, the check box of the root's largest folder (mark, then unmark), a
# folder deep inside it, and a row box in its list. Goal: each well under a
# second on 100,000 entries.
#
#   bench/mark-bench.sh [IMAGE|N|flat:N]...   (default: the 100,000-file FAT32
#                                       image of bench/fat-bench.sh when it exists,
#                                       a made-up scan of 100,000 entries and one
#                                       folder listing 20,000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TAMSIRE_BENCH_BUILD:-$root/build-bench-mark}
export QT_QPA_PLATFORM=offscreen

echo "building Release mark_bench in $build ..." >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j2 mark_bench >/dev/null

if [ $# -eq 0 ]; then
  image=${BENCH_DIR:-/tmp/tamsire-fat-bench}/fat32-100000.img
  [ -f "$image" ] && set -- "$image"
  set -- "$@" 100000 flat:20000
fi
for what in "$@"; do "$build/tests/marking/mark_bench" "$what"; done
