#!/usr/bin/env bash
# Peak memory of FAT recovery on a large volume: a sparse 600 GB FAT32
# image (mkfs.fat -F 32 -s 64, about 19.6 million clusters and a 78 MB FAT)
# with a deleted 10 MB file (mtools), recovered with `tamsire recover --all`
# straight from the image and from a saved scan. Prints the maximum
# resident set size (/usr/bin/time -v) and wall time of each, and checks
# that the file came back with the bytes written. As root, with exfat-fuse,
# the same for a sparse 600 GB exFAT image (32 KiB clusters) holding a
# deleted file written around a kept one, so that its chain is gone and it
# comes back from the free clusters after its first one.
#
#   bench/fat-memory-bench.sh
#   BENCH_DIR=/tmp/tamsire-fat-memory-bench   where the image is kept (reused when present)
#   TAMSIRE=path      the tool to measure; by default a Release build is made in build-bench/
#
# The scan holds the copy of the FAT it reads (the other is compared with
# it a block at a time); recovery from a saved scan holds one window of the
# FAT and the clusters of the file it writes, whatever the volume's size.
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

measure() { # measure LABEL EXPECTED RECOVERED_NAME ARGS...
  local label=$1 expected=$2 name=$3 out=$work/out
  shift 3
  rm -rf "$out"
  /usr/bin/time -v "$tamsire" recover "$@" --all --to "$out" >/dev/null 2>"$work/time.txt" || true
  local rss wall
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
  wall=$(awk '/Elapsed \(wall clock\)/ {print $NF}' "$work/time.txt")
  if cmp -s "$expected" "$out/$name"; then ok="bytes as written"; else ok="BYTES DIFFER"; fi
  printf '%-24s %8s KiB peak  %8s wall  %s\n' "$label" "$rss" "$wall" "$ok"
}

measure "FAT32 from the image" "$data" Xoose.bin "$img"
"$tamsire" scan "$img" --save "$work/scan.DAT" >/dev/null 2>&1
measure "FAT32 from a saved scan" "$data" Xoose.bin "$work/scan.DAT" --source "$img"

if [ "$(id -u)" != 0 ] || ! command -v mount.exfat-fuse >/dev/null || ! command -v mkfs.exfat >/dev/null; then
  echo "exFAT part left out: it needs root, mkfs.exfat and exfat-fuse" >&2
  exit 0
fi
ximg=$work/exfat-600g.img
spread=$work/spread.bin
if [ ! -f "$ximg" ]; then
  mnt=$work/mnt
  mkdir -p "$mnt"
  head -c 300000 /dev/urandom > "$spread"
  truncate -s 600G "$ximg"
  mkfs.exfat -c 32K "$ximg" >/dev/null
  loop=$(losetup -f --show "$ximg")
  trap 'mountpoint -q "$mnt" && umount "$mnt"; losetup -d "$loop"' EXIT
  mount.exfat-fuse "$loop" "$mnt"
  head -c 98304 /dev/urandom > "$mnt/spacer.bin"
  head -c 32768 /dev/urandom > "$mnt/keep.bin"
  sync; umount "$mnt"; mount.exfat-fuse "$loop" "$mnt"
  rm "$mnt/spacer.bin"
  cp "$spread" "$mnt/spread.mov"  # starts in the hole, goes on after keep.bin
  sync; umount "$mnt"; mount.exfat-fuse "$loop" "$mnt"
  rm "$mnt/spread.mov"
  sync; umount "$mnt"
fi
measure "exFAT from the image" "$spread" spread.mov "$ximg"
"$tamsire" scan "$ximg" --save "$work/exfat-scan.DAT" >/dev/null 2>&1
measure "exFAT from a saved scan" "$spread" spread.mov "$work/exfat-scan.DAT" --source "$ximg"
