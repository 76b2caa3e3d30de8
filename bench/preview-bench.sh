#!/usr/bin/env bash
# Preview benchmark: time from selecting a deleted 4 MiB JPEG to its picture
# in the preview dock (read through recovery's readers on the worker
# thread, decoded, shown), on a FAT32 image made with mkfs.fat and mtools.
#
#   bench/preview-bench.sh
#   RUNS=5   BENCH_DIR=/tmp/tamsire-preview-bench   BUILD=build (a build with the window)
set -euo pipefail
RUNS=${RUNS:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
work=${BENCH_DIR:-/tmp/tamsire-preview-bench}
build=${BUILD:-$root/build}
. "$root/bench/common.sh"
require_tools mkfs.fat mcopy mdel
export MTOOLS_SKIP_CHECK=1 QT_QPA_PLATFORM=offscreen
cmake --build "$build" -j2 --target preview_bench >/dev/null
bench=$build/tests/views/preview_bench
mkdir -p "$work"
img=$work/preview.img
if [ ! -f "$img" ]; then
  "$bench" --make-jpeg "$work/BIG.JPG" $((4 << 20))
  rm -f "$img.part"
  truncate -s 64M "$img.part"
  mkfs.fat -F 32 -s 1 "$img.part" >/dev/null  # 131,072 clusters: FAT32 by count
  mcopy -i "$img.part" "$work/BIG.JPG" ::/
  mdel -i "$img.part" ::/BIG.JPG
  mv "$img.part" "$img"
fi
"$bench" "$img" "$RUNS"
