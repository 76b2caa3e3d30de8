#!/usr/bin/env bash
# exFAT scan benchmark: `tamsire scan` against The Sleuth Kit's `fls -r -d -p`.
#
# Builds exFAT images (mkfs.exfat, 4 KiB clusters), by default one of N
# files and one of 2N files (N = 100000), spread over nested folders of 10
# to 400 files, with a tenth of the files deleted. exfat-fuse takes
# milliseconds per file, so bench/make-exfat-bench-image.py writes the entry
# sets, FAT and bitmap directly; each image must then pass fsck.exfat and
# fls must read it. Then times both tools in turns over several runs on each
# image and prints the medians (wall and CPU), their ratios, peak memory,
# the read calls and bytes of one run, and how our scan time grew from each
# size to the next.
#
#   bench/exfat-bench.sh [N]
#   SIZES="100000 1000000"   the file counts to build and time (default: N and 2N)
#   RUNS=5            runs per tool and image (the median is reported)
#   COLD=1            drop the image from the page cache before every run
#                     (a first scan of a card); warm by default
#   BENCH_DIR=/tmp/tamsire-exfat-bench   where the images are kept (reused when present)
#   TAMSIRE=path      the tool to time; by default a Release build is made in build-bench/
#
# Goals: our scan at most a tenth of fls's time, and 2N costing at most 2.2 times N.
set -euo pipefail
N=${1:-100000}
RUNS=${RUNS:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
work=${BENCH_DIR:-/tmp/tamsire-exfat-bench}
mkdir -p "$work"
export LANG=C.UTF-8 LC_ALL=C.UTF-8

. "$root/bench/common.sh"
require_tools mkfs.exfat fsck.exfat fls strace python3

tamsire=$(release_tamsire)

# make_image COUNT: $work/exfat-COUNT.img with COUNT files, a tenth deleted.
make_image() {
  local count=$1 img=$work/exfat-$1.img
  [ -f "$img" ] && return
  echo "building $img ..." >&2
  rm -f "$img.part"
  # Room for one or two 4 KiB clusters per file and the folders.
  truncate -s "$(( count * 6 / 1024 + 64 ))M" "$img.part"
  mkfs.exfat -c 4K -L BENCH "$img.part" >/dev/null
  python3 "$root/bench/make-exfat-bench-image.py" "$img.part" "$count"
  fsck.exfat -n "$img.part" >/dev/null || { echo "fsck.exfat refuses $img.part" >&2; exit 1; }
  mv "$img.part" "$img"
}

sizes=$(bench_sizes "$N")
declare -A scaled_wall scaled_cpu
for count in $sizes; do
  make_image "$count"
  img=$work/exfat-$count.img
  "$tamsire" scan "$img" --tsv >/dev/null 2>&1 || true  # warm the page cache (COLD=1 drops it per run)
  found=$("$tamsire" scan "$img" --tsv 2>/dev/null | awk -F'\t' '$3 == "file" && $4 == 1' | wc -l)
  fls_found=$(fls -r -d -p "$img" | grep -c '^r/r \*' || true)
  echo "files=$count $([ "${COLD:-0}" = 1 ] && echo cold || echo warm) deleted files listed: tamsire=$found fls=$fls_found  (load: $(cut -d' ' -f1 /proc/loadavg))"
  bench_tools "$img" tamsire "$tamsire" scan "$img" --tsv -- fls fls -r -d -p "$img"
  scaled_wall[$count]=$first_wall scaled_cpu[$count]=$first_cpu
done
echo "tamsire scan, growth with the number of files:"
print_scaling $sizes
