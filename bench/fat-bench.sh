#!/usr/bin/env bash
# FAT32 scan benchmark: `tamsire scan` against The Sleuth Kit's `fls -r -d`.
#
# Builds FAT32 images (bench/common.sh: mkfs.fat, the folders written by
# bench/make-fat-tree-image.py), by default one of N files and one of 2N
# files (N = 100000), spread over nested folders of 10 to 400 files, with a
# tenth of the files deleted. Then times both tools in turns over several
# runs on each image and prints the medians (wall, CPU, peak memory), the
# read calls and bytes of one run, the ratios of our figures to fls's, and
# how our times grow from each size to the next.
#
#   bench/fat-bench.sh [N]
#   SIZES="100000 200000 500000 1000000"   the file counts to scan instead of N and 2N
#   RUNS=5            runs per tool and image (the median is reported)
#   COLD=1            drop the image from the page cache before every run
#                     (a first scan of a disk); warm by default
#   BENCH_DIR=/tmp/tamsire-fat-bench   where the images are kept (reused when present)
#   FAT_BUILDER=mtools  fill new images with mcopy and mdel instead (slow)
#   TAMSIRE=path      the tool to time; by default a Release build is made in build-bench/
#
# Goals: our scan no slower than fls, 2N costing at most 2.1 times N, and a
# peak memory at most twice fls's.
set -euo pipefail
N=${1:-100000}
RUNS=${RUNS:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
work=${BENCH_DIR:-/tmp/tamsire-fat-bench}
mkdir -p "$work"
export LANG=C.UTF-8 LC_ALL=C.UTF-8

. "$root/bench/common.sh"
require_tools mkfs.fat fls strace /usr/bin/time python3

tamsire=$(release_tamsire)

sizes=$(bench_sizes "$N")
declare -A scaled_wall scaled_cpu
for count in $sizes; do
  img=$work/fat32-$count.img
  make_fat_tree_image "$img" "$count"
  "$tamsire" scan "$img" --tsv >/dev/null 2>&1 || true  # warm the page cache (COLD=1 drops it per run)
  found=$("$tamsire" scan "$img" --tsv 2>/dev/null | awk -F'\t' '$3 == "file" && $4 == 1' | wc -l)
  fls_found=$(fls -r -d "$img" | grep -c '^r/r \*' || true)
  echo "files=$count $([ "${COLD:-0}" = 1 ] && echo cold || echo warm) deleted files listed: tamsire=$found fls=$fls_found  (load: $(cut -d' ' -f1 /proc/loadavg))"
  bench_tools "$img" tamsire "$tamsire" scan "$img" --tsv -- fls fls -r -d "$img"
  scaled_wall[$count]=$first_wall scaled_cpu[$count]=$first_cpu
done
echo "tamsire scan, growth with the number of files:"
print_scaling $sizes
