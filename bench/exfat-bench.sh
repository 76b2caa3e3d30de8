#!/usr/bin/env bash
# exFAT scan benchmark: `tamsire scan` against The Sleuth Kit's `fls -r -d -p`.
#
# Builds two exFAT images (mkfs.exfat, 4 KiB clusters), one of N files and
# one of 2N files (default N = 100000), spread over nested folders of 10 to
# 400 files, with a tenth of the files deleted. exfat-fuse takes milliseconds
# per file, so bench/make-exfat-bench-image.py writes the entry sets, FAT and
# bitmap directly; each image must then pass fsck.exfat and fls must read
# it. Then times both tools over several runs on each image (warm page
# cache) and prints the medians (wall and CPU), their ratio, peak memory,
# and the ratio of our scan times for 2N and N files.
#
#   bench/exfat-bench.sh [N]
#   RUNS=5            runs per tool and image (the median is reported)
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
require_tools mkfs.exfat fsck.exfat fls /usr/bin/time python3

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

# median_seconds CMD...: runs CMD $RUNS times, prints the median wall time
# and the median CPU time (user + sys).
median_seconds() {
  local walls=() cpus=()
  for _ in $(seq "$RUNS"); do
    local out
    /usr/bin/time -f "%e %U %S" -o "$work/time.txt" "$@" >/dev/null 2>&1 || true
    out=$(tail -1 "$work/time.txt")
    walls+=($(echo "$out" | awk '{print $1}'))
    cpus+=($(echo "$out" | awk '{printf "%.2f", $2 + $3}'))
  done
  local wall cpu
  wall=$(printf '%s\n' "${walls[@]}" | sort -n | awk '{t[NR]=$1} END {print t[int((NR+1)/2)]}')
  cpu=$(printf '%s\n' "${cpus[@]}" | sort -n | awk '{t[NR]=$1} END {print t[int((NR+1)/2)]}')
  echo "$wall $cpu"
}

# peak_kib CMD...: the maximum resident set size of one run.
peak_kib() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", (b > 0 ? a / b : 0)}'; }

declare -A ours
for count in "$N" $(( 2 * N )); do
  make_image "$count"
  img=$work/exfat-$count.img
  "$tamsire" scan "$img" --tsv >/dev/null 2>&1 || true  # warm the page cache
  found=$("$tamsire" scan "$img" --tsv 2>/dev/null | awk -F'\t' '$3 == "file" && $4 == 1' | wc -l)
  fls_found=$(fls -r -d -p "$img" | grep -c '^r/r \*' || true)
  read -r w_ours c_ours < <(median_seconds "$tamsire" scan "$img" --tsv)
  read -r w_fls c_fls < <(median_seconds fls -r -d -p "$img")
  m_ours=$(peak_kib "$tamsire" scan "$img" --tsv)
  m_fls=$(peak_kib fls -r -d -p "$img")
  ours[$count]=$c_ours
  echo "files=$count deleted-files: tamsire=$found fls=$fls_found"
  echo "  tamsire scan --tsv  median wall ${w_ours}s cpu ${c_ours}s  peak ${m_ours} KiB"
  echo "  fls -r -d -p        median wall ${w_fls}s cpu ${c_fls}s  peak ${m_fls} KiB"
  echo "  tamsire/fls ratio: wall $(ratio "$w_ours" "$w_fls"), cpu $(ratio "$c_ours" "$c_fls") (goal <= 0.1)"
done
echo "tamsire 2N/N cpu time ratio $(ratio "${ours[$(( 2 * N ))]}" "${ours[$N]}") (goal <= 2.2)"
