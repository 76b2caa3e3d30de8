#!/usr/bin/env bash
# Recovery benchmark: `tamsire recover --all` against The Sleuth Kit's
# `tsk_recover` (which writes the deleted files by default) on the
# 100,000-file FAT32 and NTFS benchmark images.
#
# The images are the ones fat-bench.sh and ntfs-bench.sh scan, made by the
# builders of bench/common.sh and shared through the same folders. Each tool
# writes every deleted file into an empty folder on /tmp; the median wall time of several runs is reported with the
# number of files and bytes written and the peak memory.
#
#   bench/recover-bench.sh [N]
#   RUNS=3            runs per tool and image (the median is reported)
#   FAT_BENCH_DIR=/tmp/tamsire-fat-bench NTFS_BENCH_DIR=/tmp/tamsire-ntfs-bench
#   OUT_DIR=/tmp/tamsire-recover-bench   where the recovered files go (emptied per run)
#   TAMSIRE=path      the tool to time; by default a Release build is made in build-bench/
set -euo pipefail
N=${1:-100000}
RUNS=${RUNS:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
out=${OUT_DIR:-/tmp/tamsire-recover-bench}
export MTOOLS_SKIP_CHECK=1 LANG=C.UTF-8 LC_ALL=C.UTF-8

. "$root/bench/common.sh"
require_tools mkfs.fat mcopy mdel mkntfs ntfs-3g tsk_recover /usr/bin/time python3

tamsire=$(release_tamsire)

fat_dir=${FAT_BENCH_DIR:-/tmp/tamsire-fat-bench}
ntfs_dir=${NTFS_BENCH_DIR:-/tmp/tamsire-ntfs-bench}
mnt=$ntfs_dir/mnt
mkdir -p "$fat_dir" "$ntfs_dir" "$mnt"
trap 'mountpoint -q "$mnt" && umount "$mnt" || true' EXIT
make_fat_tree_image "$fat_dir/fat32-$N.img" "$N"
make_ntfs_tree_image "$ntfs_dir/ntfs-$N.img" "$N" "$mnt"

# one_run CMD...: empties $out, runs CMD, prints the wall time in seconds.
one_run() {
  rm -rf "$out"
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  awk -v t=$(( end - start )) 'BEGIN {printf "%.3f", t / 1e9}'
}

# recover_median CMD...: the median wall time of $RUNS runs, each into an empty $out.
recover_median() {
  local times=()
  for _ in $(seq "$RUNS"); do times+=("$(one_run "$@")"); done
  printf '%s\n' "${times[@]}" | sort -n | awk '{t[NR]=$1} END {print t[int((NR+1)/2)]}'
}

# written: files and bytes below $out after the last run.
written() { echo "$(find "$out" -type f | wc -l) files, $(du -sb "$out" | cut -f1) bytes (du)"; }

for img in "$fat_dir/fat32-$N.img" "$ntfs_dir/ntfs-$N.img"; do
  cat "$img" >/dev/null  # warm the page cache
  t_ours=$(recover_median "$tamsire" recover "$img" --to "$out" --all)
  w_ours=$(written)
  t_tsk=$(recover_median tsk_recover "$img" "$out")
  w_tsk=$(written)
  rm -rf "$out"
  m_ours=$(peak_kib "$tamsire" recover "$img" --to "$out" --all)
  rm -rf "$out"
  m_tsk=$(peak_kib tsk_recover "$img" "$out")
  echo "$(basename "$img"):"
  echo "  tamsire recover --all  median ${t_ours}s  peak ${m_ours} KiB  ${w_ours}"
  echo "  tsk_recover            median ${t_tsk}s  peak ${m_tsk} KiB  ${w_tsk}"
  echo "  tamsire/tsk_recover time ratio $(ratio "$t_ours" "$t_tsk")"
done
rm -rf "$out"
