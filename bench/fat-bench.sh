#!/usr/bin/env bash
# FAT32 scan benchmark: `tamsire scan` against The Sleuth Kit's `fls -r -d`.
#
# Builds two FAT32 images with mkfs.fat and mtools, one of N files and one of
# 2N files (default N = 100000), spread over nested folders of 10 to 400
# files, with a tenth of the files deleted. Then times both tools over
# several runs on each image (warm page cache) and prints the medians, their
# ratio, peak memory, and the ratio of our scan times for 2N and N files.
#
#   bench/fat-bench.sh [N]
#   RUNS=5            runs per tool and image (the median is reported)
#   BENCH_DIR=/tmp/tamsire-fat-bench   where the images are kept (reused when present)
#   TAMSIRE=path      the tool to time; by default a Release build is made in build-bench/
#
# Goals: our scan no slower than fls, and 2N costing at most 2.2 times N.
set -euo pipefail
N=${1:-100000}
RUNS=${RUNS:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
work=${BENCH_DIR:-/tmp/tamsire-fat-bench}
mkdir -p "$work"
export MTOOLS_SKIP_CHECK=1 LANG=C.UTF-8 LC_ALL=C.UTF-8

. "$root/bench/common.sh"
require_tools mkfs.fat mcopy mdel fls /usr/bin/time python3

tamsire=$(release_tamsire)

# make_image COUNT: $work/fat32-COUNT.img with COUNT files, a tenth deleted.
make_image() {
  local count=$1 img=$work/fat32-$1.img src=$work/src-$1
  [ -f "$img" ] && return
  echo "building $img ..." >&2
  rm -rf "$src"
  # The tree: top folders holding subfolders of 10..400 files of 100 B..6 KiB,
  # names long enough to need long-name entries. Writes the mtools paths of
  # the files to delete (every tenth file, spread over all folders).
  python3 - "$src" "$count" "$work/delete-$count.txt" <<'PY'
import os, random, sys
src, count, delete_list = sys.argv[1], int(sys.argv[2]), sys.argv[3]
rng = random.Random(count)
made, top, to_delete = 0, 0, []
while made < count:
    top_dir = f"{src}/Project folder {top:04d}"
    for sub in range(rng.randint(3, 12)):
        if made >= count:
            break
        folder = f"{top_dir}/Subfolder number {sub:03d}"
        os.makedirs(folder)
        for _ in range(min(rng.randint(10, 400), count - made)):
            name = f"document-{made:07d}-{rng.randrange(1 << 20):05x}.dat"
            with open(f"{folder}/{name}", "wb") as f:
                f.write(b"x" * rng.randint(100, 6000))
            if made % 10 == 7:
                to_delete.append("::/" + os.path.relpath(f"{folder}/{name}", src))
            made += 1
    top += 1
with open(delete_list, "w") as f:
    f.write("\n".join(to_delete) + "\n")
PY
  # One 4 KiB cluster per file at most, plus room for the folders.
  local megabytes=$(( count * 5 / 1024 + 320 ))
  rm -f "$img.part"
  truncate -s "${megabytes}M" "$img.part"
  mkfs.fat -F 32 -s 8 -n BENCH "$img.part" >/dev/null
  (cd "$src" && mcopy -s -i "$img.part" ./* ::/)
  xargs -d '\n' -n 2000 mdel -i "$img.part" < "$work/delete-$count.txt"
  mv "$img.part" "$img"
  rm -rf "$src"
}

# median_seconds CMD...: runs CMD $RUNS times, prints the median wall time.
median_seconds() {
  local times=()
  for _ in $(seq "$RUNS"); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=($(( end - start )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{t[NR]=$1} END {printf "%.3f", t[int((NR+1)/2)]/1e9}'
}

# peak_kib CMD...: the maximum resident set size of one run.
peak_kib() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'; }

declare -A ours
for count in "$N" $(( 2 * N )); do
  make_image "$count"
  img=$work/fat32-$count.img
  "$tamsire" scan "$img" --tsv >/dev/null 2>&1 || true  # warm the page cache
  found=$("$tamsire" scan "$img" --tsv 2>/dev/null | awk -F'\t' '$3 == "file" && $4 == 1' | wc -l)
  fls_found=$(fls -r -d "$img" | grep -c '^r/r \*' || true)
  t_ours=$(median_seconds "$tamsire" scan "$img" --tsv)
  t_fls=$(median_seconds fls -r -d "$img")
  m_ours=$(peak_kib "$tamsire" scan "$img" --tsv)
  m_fls=$(peak_kib fls -r -d "$img")
  ours[$count]=$t_ours
  echo "files=$count deleted-files: tamsire=$found fls=$fls_found"
  echo "  tamsire scan --tsv  median ${t_ours}s  peak ${m_ours} KiB"
  echo "  fls -r -d           median ${t_fls}s  peak ${m_fls} KiB"
  echo "  tamsire/fls time ratio $(ratio "$t_ours" "$t_fls")"
done
echo "tamsire 2N/N time ratio $(ratio "${ours[$(( 2 * N ))]}" "${ours[$N]}") (goal <= 2.2)"
