#!/usr/bin/env bash
# NTFS scan benchmark: `tamsire scan` against The Sleuth Kit's `fls -r -d`
# and ntfs-3g's `ntfsundelete --scan`.
#
# Builds two NTFS images with mkntfs and an ntfs-3g FUSE mount (run as
# root; bench/common.sh), one of N files and one of 2N files (default N =
# 100000), spread over folders of 50 to 1500 files, with a tenth of the
# files deleted. Then times the tools over several runs on each image and
# prints the medians (wall and CPU), their ratios, peak memory, the read
# calls and bytes of one run, and the ratio of our scan times for 2N and N.
#
#   bench/ntfs-bench.sh [N]
#   RUNS=5            runs per tool and image (the median is reported)
#   COLD=1            drop the image from the page cache before every run
#                     (a first scan of a disk); warm by default
#   BENCH_DIR=/tmp/tamsire-ntfs-bench   where the images are kept (reused when present)
#   TAMSIRE=path      the tool to time; by default a Release build is made in build-bench/
#
# Goals: our scan faster than both, and 2N costing at most 2.1 times N.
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

declare -A ours ours_cpu
for count in "$N" $(( 2 * N )); do
  img=$work/ntfs-$count.img
  make_ntfs_tree_image "$img" "$count" "$mnt"
  "$tamsire" scan "$img" --tsv >/dev/null 2>&1 || true  # warm the page cache (COLD=1 drops it per run)
  COLD_FILE=$img
  found=$("$tamsire" scan "$img" --tsv 2>/dev/null | awk -F'\t' '$3 == "file" && $4 == 1' | wc -l)
  fls_found=$(fls -r -d "$img" | grep -c '^-/r \*' || true)
  t_ours=$(median_seconds "$tamsire" scan "$img" --tsv)
  t_fls=$(median_seconds fls -r -d "$img")
  t_undel=$(median_seconds ntfsundelete --scan -f "$img")
  c_ours=$(median_cpu "$tamsire" scan "$img" --tsv)
  c_fls=$(median_cpu fls -r -d "$img")
  c_undel=$(median_cpu ntfsundelete --scan -f "$img")
  m_ours=$(peak_kib "$tamsire" scan "$img" --tsv)
  m_fls=$(peak_kib fls -r -d "$img")
  m_undel=$(peak_kib ntfsundelete --scan -f "$img")
  r_ours=$(read_profile "$tamsire" scan "$img" --tsv)
  r_fls=$(read_profile fls -r -d "$img")
  r_undel=$(read_profile ntfsundelete --scan -f "$img")
  ours[$count]=$t_ours
  ours_cpu[$count]=$c_ours
  echo "files=$count $([ "${COLD:-0}" = 1 ] && echo cold || echo warm) deleted files listed: tamsire=$found fls=$fls_found  (load: $(cut -d' ' -f1 /proc/loadavg))"
  echo "  tamsire scan --tsv      median wall ${t_ours}s  cpu ${c_ours}s  peak ${m_ours} KiB  reads ${r_ours}"
  echo "  fls -r -d               median wall ${t_fls}s  cpu ${c_fls}s  peak ${m_fls} KiB  reads ${r_fls}"
  echo "  ntfsundelete --scan -f  median wall ${t_undel}s  cpu ${c_undel}s  peak ${m_undel} KiB  reads ${r_undel}"
  echo "  wall ratio tamsire/fls $(ratio "$t_ours" "$t_fls"), tamsire/ntfsundelete $(ratio "$t_ours" "$t_undel")"
  echo "  cpu ratio  tamsire/fls $(ratio "$c_ours" "$c_fls"), tamsire/ntfsundelete $(ratio "$c_ours" "$c_undel")"
done
echo "tamsire 2N/N ratio: wall $(ratio "${ours[$(( 2 * N ))]}" "${ours[$N]}"), cpu $(ratio "${ours_cpu[$(( 2 * N ))]}" "${ours_cpu[$N]}") (goal <= 2.1)"
