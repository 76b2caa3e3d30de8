#!/usr/bin/env bash
# Peak memory of FAT recovery on a large volume: a sparse 600 GB FAT32
# image (mkfs.fat -F 32 -s 64, about 19.6 million clusters and a 78 MB FAT)
# with a deleted 10 MB file (mtools), recovered with `tamsire recover --all`
# straight from the image and from a saved scan. Prints the maximum
# resident set size (/usr/bin/time -v) and wall time of each, and checks
# that the file came back with the bytes written.
#
#   bench/fat-memory-bench.sh
#   BENCH_DIR=/tmp/tamsire-fat-memory-bench   where the image is kept (reused when present)
#   TAMSIRE=path      the tool to measure; by default a Release build is made in build-bench/
#
# The scan holds the FAT it reads (and both copies while it compares them);
# recovery holds one window of the FAT and the clusters of the file it
# writes, whatever the size of the volume.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${BENCH_DIR:-/tmp/tamsire-fat-memory-bench}
mkdir -p "$work"
export MTOOLS_SKIP_CHECK=1 LANG=C.UTF-8 LC_ALL=C.UTF-8

. "$root/bench/common.sh"
require_tools mkfs.fat mcopy mdel /usr/bin/time

tamsire=$(release_tamsire)
img=$work/fat32-600g.img
data=$work/written.bin
if [ ! -f "$img" ]; then
  head -c 10000000 /dev/urandom > "$data"
  truncate -s 600G "$img"
  mkfs.fat -F 32 -s 64 "$img" >/dev/null
  mcopy -i "$img" "$data" ::/loose.bin
  mdel -i "$img" ::/loose.bin
fi

measure() { # measure LABEL ARGS...
  local label=$1 out=$work/out
  shift
  rm -rf "$out"
  /usr/bin/time -v "$tamsire" recover "$@" --all --to "$out" >/dev/null 2>"$work/time.txt" || true
  local rss wall
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
  wall=$(awk '/Elapsed \(wall clock\)/ {print $NF}' "$work/time.txt")
  if cmp -s "$data" "$out/Xoose.bin"; then ok="bytes as written"; else ok="BYTES DIFFER"; fi
  printf '%-22s %8s KiB peak  %8s wall  %s\n' "$label" "$rss" "$wall" "$ok"
}

measure "from the image" "$img"
"$tamsire" scan "$img" --save "$work/scan.DAT" >/dev/null 2>&1
measure "from a saved scan" "$work/scan.DAT" --source "$img"
