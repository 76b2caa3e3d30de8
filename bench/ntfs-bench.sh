#!/usr/bin/env bash
# NTFS scan benchmark: `tamsire scan` against The Sleuth Kit's `fls -r -d`
# and ntfs-3g's `ntfsundelete --scan`.
#
# Builds two NTFS images with mkntfs and an ntfs-3g FUSE mount (run as
# root), one of N files and one of 2N files (default N = 100000), spread
# over folders of 50 to 1500 files, with a tenth of the files deleted. Then
# times the tools over several runs on each image (warm page cache) and
# prints the medians, their ratios, peak memory, and the ratio of our scan
# times for 2N and N files.
#
#   bench/ntfs-bench.sh [N]
#   RUNS=5            runs per tool and image (the median is reported)
#   BENCH_DIR=/tmp/tamsire-ntfs-bench   where the images are kept (reused when present)
#   TAMSIRE=path      the tool to time; by default a Release build is made in build-bench/
#
# Goals: our scan faster than both, and 2N costing at most 2.2 times N.
set -euo pipefail
N=${1:-100000}
RUNS=${RUNS:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
work=${BENCH_DIR:-/tmp/tamsire-ntfs-bench}
mkdir -p "$work"
export LANG=C.UTF-8 LC_ALL=C.UTF-8

. "$root/bench/common.sh"
require_tools mkntfs ntfs-3g ntfsundelete fls /usr/bin/time python3

tamsire=$(release_tamsire)

mnt=$work/mnt
mkdir -p "$mnt"
trap 'mountpoint -q "$mnt" && umount "$mnt" || true' EXIT

# make_image COUNT: $work/ntfs-COUNT.img with COUNT files, a tenth deleted.
make_image() {
  local count=$1 img=$work/ntfs-$1.img
  [ -f "$img" ] && return
  echo "building $img ..." >&2
  # One MFT record per file and its share of the folder indexes, plus room.
  local megabytes=$(( count * 3 / 1024 + 64 ))
  rm -f "$img.part"
  truncate -s "${megabytes}M" "$img.part"
  mkntfs -F -q -f -c 4096 -L BENCH "$img.part" 2>/dev/null
  ntfs-3g "$img.part" "$mnt"
  python3 - "$mnt" "$count" <<'PY'
import os, random, sys
root, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(count)
made, top, doomed = 0, 0, []
while made < count:
    top_dir = f"{root}/Project folder {top:04d}"
    os.mkdir(top_dir)
    for sub in range(rng.randint(3, 12)):
        if made >= count:
            break
        folder = f"{top_dir}/Subfolder number {sub:03d}"
        os.mkdir(folder)
        for _ in range(min(rng.randint(50, 1500), count - made)):
            path = f"{folder}/document-{made:07d}-{rng.randrange(1 << 20):05x}.dat"
            with open(path, "wb") as f:
                f.write(b"x" * rng.randint(10, 600))
            if made % 10 == 7:
                doomed.append(path)
            made += 1
    top += 1
for path in doomed:
    os.remove(path)
PY
  umount "$mnt"
  mv "$img.part" "$img"
}

# median_seconds CMD...: runs CMD $RUNS times, prints the median wall time.
median_seconds() {
  local times=()
  for _ in $(seq "$RUNS"); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    times+=($(( end - start )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{t[NR]=$1} END {printf "%.3f", t[int((NR+1)/2)]/1e9}'
}

# median_cpu CMD...: runs CMD $RUNS times, prints the median CPU time (user +
# system). On a busy machine wall time mostly measures the wait for a core;
# CPU time shows the work itself.
median_cpu() {
  python3 - "$RUNS" "$@" <<'PY'
import resource, subprocess, sys
runs, cmd = int(sys.argv[1]), sys.argv[2:]
times = []
for _ in range(runs):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    times.append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
times.sort()
print(f"{times[(len(times) - 1) // 2]:.3f}")
PY
}

# peak_kib CMD...: the maximum resident set size of one run.
peak_kib() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'; }

declare -A ours ours_cpu
for count in "$N" $(( 2 * N )); do
  make_image "$count"
  img=$work/ntfs-$count.img
  "$tamsire" scan "$img" --tsv >/dev/null 2>&1 || true  # warm the page cache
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
  ours[$count]=$t_ours
  ours_cpu[$count]=$c_ours
  echo "files=$count deleted files listed: tamsire=$found fls=$fls_found  (load: $(cut -d' ' -f1 /proc/loadavg))"
  echo "  tamsire scan --tsv      median wall ${t_ours}s  cpu ${c_ours}s  peak ${m_ours} KiB"
  echo "  fls -r -d               median wall ${t_fls}s  cpu ${c_fls}s  peak ${m_fls} KiB"
  echo "  ntfsundelete --scan -f  median wall ${t_undel}s  cpu ${c_undel}s  peak ${m_undel} KiB"
  echo "  wall ratio tamsire/fls $(ratio "$t_ours" "$t_fls"), tamsire/ntfsundelete $(ratio "$t_ours" "$t_undel")"
  echo "  cpu ratio  tamsire/fls $(ratio "$c_ours" "$c_fls"), tamsire/ntfsundelete $(ratio "$c_ours" "$c_undel")"
done
echo "tamsire 2N/N ratio: wall $(ratio "${ours[$(( 2 * N ))]}" "${ours[$N]}"), cpu $(ratio "${ours_cpu[$(( 2 * N ))]}" "${ours_cpu[$N]}") (goal <= 2.2)"
