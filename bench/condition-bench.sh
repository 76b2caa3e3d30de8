#!/usr/bin/env bash
# Conditions benchmark: what working out the deleted files' conditions adds
# to a scan of the 100,000-file images of bench/fat-bench.sh and
# bench/ntfs-bench.sh (built by bench/common.sh when they are missing).
#
# Times `tamsire scan IMAGE --tsv` with and without --no-conditions, RUNS
# times each, and prints the CPU time (user + sys) and the wall time of
# both, and the extra cost of conditions as a share of the scan.
# Goal: conditions cost at most 20% of the scan's time.
#
#   bench/condition-bench.sh [N]
#   RUNS=5               runs per variant (all of them timed together)
#   FAT_BENCH_DIR=/tmp/tamsire-fat-bench   NTFS_BENCH_DIR=/tmp/tamsire-ntfs-bench
#   TAMSIRE=path         the tool to time; by default a Release build in build-bench/
set -euo pipefail
N=${1:-100000}
RUNS=${RUNS:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/common.sh"
require_tools /usr/bin/time
tamsire=$(release_tamsire)
export LANG=C.UTF-8 LC_ALL=C.UTF-8

fat_img=${FAT_BENCH_DIR:-/tmp/tamsire-fat-bench}/fat32-$N.img
ntfs_img=${NTFS_BENCH_DIR:-/tmp/tamsire-ntfs-bench}/ntfs-$N.img
mnt=$(dirname "$ntfs_img")/mnt
mkdir -p "$(dirname "$fat_img")" "$mnt"
trap 'mountpoint -q "$mnt" && umount "$mnt" || true' EXIT
make_fat_tree_image "$fat_img" "$N"
make_ntfs_tree_image "$ntfs_img" "$N" "$mnt"

# times ARGS...: "cpu wall" seconds of RUNS runs of tamsire ARGS, added up.
times() {
  /usr/bin/time -f '%U %S %e' bash -c 'for _ in $(seq '"$RUNS"'); do "$@" >/dev/null 2>&1 || true; done' _ \
    "$tamsire" "$@" 2>&1 >/dev/null | tail -1 | awk '{printf "%.2f %.2f", $1 + $2, $3}'
}

for img in "$fat_img" "$ntfs_img"; do
  "$tamsire" scan "$img" --tsv >/dev/null 2>&1 || true  # warm the page cache
  counts=$("$tamsire" scan "$img" --tsv 2>/dev/null |
    awk -F'\t' 'NR > 1 && $3 == "file" && $4 == 1 {n[$11]++} END {for (k in n) printf "%s=%d ", k, n[k]}')
  read -r cpu_with wall_with <<<"$(times scan "$img" --tsv)"
  read -r cpu_without wall_without <<<"$(times scan "$img" --tsv --no-conditions)"
  echo "$(basename "$img"): deleted files by condition: $counts"
  echo "  scan with conditions     cpu ${cpu_with}s  wall ${wall_with}s  ($RUNS runs)"
  echo "  scan without conditions  cpu ${cpu_without}s  wall ${wall_without}s"
  awk -v a="$cpu_with" -v b="$cpu_without" -v c="$wall_with" -v d="$wall_without" 'BEGIN {
    printf "  conditions cost: cpu %+.1f%%, wall %+.1f%% of the scan (goal <= 20%%)\n",
      (b > 0 ? 100 * (a - b) / b : 0), (d > 0 ? 100 * (c - d) / d : 0) }'
done
