#!/usr/bin/env bash
# Container benchmark: `tamsire scan` of the NTFS benchmark image (the tree
# of ntfs-bench.sh, N files, a tenth deleted) raw, against the same disk as
# an E01 (ewfacquire, deflate) and a QCOW2 (qemu-img). Prints median wall and
# CPU times and the ratio of each container to the raw image, after checking
# that all three list the same entries.
#
#   bench/container-bench.sh [N]
#   RUNS=5            runs per image (the median is reported)
#   SECTOR=4096       make the volume with mkntfs -s SECTOR instead of 512
#   COLD=1            drop each image from the page cache before every run
#   BENCH_DIR=/tmp/tamsire-container-bench   where the images are kept (reused when present)
#   TAMSIRE=path      the tool to time; by default a Release build is made in build-bench/
#
# Goal: a container costs at most 1.5 times the raw image.
set -euo pipefail
N=${1:-100000}
RUNS=${RUNS:-5}
SECTOR=${SECTOR:-512}
root=$(cd "$(dirname "$0")/.." && pwd)
work=${BENCH_DIR:-/tmp/tamsire-container-bench}
mkdir -p "$work"
export LANG=C.UTF-8 LC_ALL=C.UTF-8

. "$root/bench/common.sh"
require_tools mkntfs ntfs-3g qemu-img ewfacquire python3

tamsire=$(release_tamsire)
mnt=$work/mnt
trap 'mountpoint -q "$mnt" && umount "$mnt" || true' EXIT

raw=$work/ntfs-$N-s$SECTOR.img
make_ntfs_tree_image "$raw" "$N" "$mnt" -s "$SECTOR"
e01=$work/ntfs-$N-s$SECTOR.E01
qcow=$work/ntfs-$N-s$SECTOR.qcow2
[ -f "$e01" ] || ewfacquire -u -q -c deflate:fast -f encase6 -t "${e01%.E01}" "$raw" >/dev/null
[ -f "$qcow" ] || qemu-img convert -O qcow2 "$raw" "$qcow"

"$tamsire" scan --tsv "$raw" >"$work/raw.tsv" 2>/dev/null
echo "files=$N sector=$SECTOR $([ "${COLD:-0}" = 1 ] && echo cold || echo warm) entries=$(( $(wc -l <"$work/raw.tsv") - 1 ))  sizes: raw $(du -h "$raw" | cut -f1), E01 $(du -h "$e01" | cut -f1), QCOW2 $(du -h "$qcow" | cut -f1)  (load: $(cut -d' ' -f1 /proc/loadavg))"
for image in "$e01" "$qcow"; do
  "$tamsire" scan --tsv "$image" 2>/dev/null | cmp -s - "$work/raw.tsv" || { echo "$image: the scan differs from the raw image's" >&2; exit 1; }
done

COLD_FILE=$raw
t_raw=$(median_seconds "$tamsire" scan --tsv "$raw")
c_raw=$(median_cpu "$tamsire" scan --tsv "$raw")
echo "  raw    median wall ${t_raw}s  cpu ${c_raw}s"
for image in "$e01" "$qcow"; do
  name=${image##*.}
  COLD_FILE=$image
  t=$(median_seconds "$tamsire" scan --tsv "$image")
  c=$(median_cpu "$tamsire" scan --tsv "$image")
  echo "  $name  median wall ${t}s  cpu ${c}s  ratio to raw: wall $(ratio "$t" "$t_raw"), cpu $(ratio "$c" "$c_raw") (goal <= 1.5)"
done
