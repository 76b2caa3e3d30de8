#!/usr/bin/env bash
# NTFS scan benchmark: `tamsire scan` against The Sleuth Kit's `fls -r -d`
# and ntfs-3g's `ntfsundelete --scan`.
#
# Builds NTFS images with mkntfs and an ntfs-3g FUSE mount (run as root;
# bench/common.sh), by default one of N files and one of 2N files (N =
# 100000), spread over folders of 50 to 1500 files, with a tenth of the
# files deleted. Then times the tools in turns over several runs on each
# image and prints the medians (wall, CPU, peak memory), the read calls and
# bytes of one run, the ratios of our figures to the others', and how our
# times grow from each size to the next. mft-dd is the floor a scan that
# reads every MFT record is held to: dd reading the MFT's runs once, in
# order (bench/ntfs-mft-extents.py finds them).
#
#   bench/ntfs-bench.sh [N]
#   SIZES="100000 200000 500000 1000000"   the file counts to scan instead of N and 2N
#   RUNS=5            runs per tool and image (the median is reported)
#   COLD=1            drop the image from the page cache before every run
#                     (a first scan of a disk); warm by default
#   BENCH_DIR=/tmp/tamsire-ntfs-bench   where the images are kept (reused when present;
#                     ntfs-3g filled 100,000 files in 17 s, a million in 6 minutes here)
#   TAMSIRE=path      the tool to time; by default a Release build is made in build-bench/
#
# Goals: our scan faster than fls and ntfsundelete, cold within 1.5 times
# mft-dd, 2N costing at most 2.1 times N, and a peak memory at most twice
# fls's.
set -euo pipefail
N=${1:-100000}
RUNS=${RUNS:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
work=${BENCH_DIR:-/tmp/tamsire-ntfs-bench}
mkdir -p "$work"
export LANG=C.UTF-8 LC_ALL=C.UTF-8

. "$root/bench/common.sh"
require_tools mkntfs ntfs-3g ntfsundelete fls strace /usr/bin/time python3

tamsire=$(release_tamsire)

mnt=$work/mnt
mkdir -p "$mnt"
trap 'mountpoint -q "$mnt" && umount "$mnt" || true' EXIT

sizes=$(bench_sizes "$N")
declare -A scaled_wall scaled_cpu
for count in $sizes; do
  img=$work/ntfs-$count.img
  make_ntfs_tree_image "$img" "$count" "$mnt"
  "$tamsire" scan "$img" --tsv >/dev/null 2>&1 || true  # warm the page cache (COLD=1 drops it per run)
  found=$("$tamsire" scan "$img" --tsv 2>/dev/null | awk -F'\t' '$3 == "file" && $4 == 1' | wc -l)
  fls_found=$(fls -r -d "$img" | grep -c '^-/r \*' || true)
  echo "files=$count $([ "${COLD:-0}" = 1 ] && echo cold || echo warm) deleted files listed: tamsire=$found fls=$fls_found  (load: $(cut -d' ' -f1 /proc/loadavg))"
  # The floor: the MFT's runs read once, in order, in 1 MiB pieces.
  read_mft=$(python3 "$root/bench/ntfs-mft-extents.py" "$img" | awk -v img="$img" '{printf "dd if=%s of=/dev/null bs=1M iflag=skip_bytes,count_bytes skip=%s count=%s status=none; ", img, $1, $2}')
  bench_tools "$img" tamsire "$tamsire" scan "$img" --tsv \
    -- fls fls -r -d "$img" \
    -- ntfsundelete ntfsundelete --scan -f "$img" \
    -- mft-dd sh -c "$read_mft"
  scaled_wall[$count]=$first_wall scaled_cpu[$count]=$first_cpu
done
echo "tamsire scan, growth with the number of files:"
print_scaling $sizes
