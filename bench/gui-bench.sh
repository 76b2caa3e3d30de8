#!/usr/bin/env bash
# Window scan against `tamsire scan`: the same images scanned through the
# main window (offscreen, on its thread, pumping events) and by the command
# line tool; prints both medians and their ratio. Goal: the window at most
# 1.5 times the tool.
#
#   bench/gui-bench.sh [IMAGE...]
# Without arguments it uses the 100,000-file images that bench/fat-bench.sh
# and bench/ntfs-bench.sh build (run those first).
#   RUNS=5   runs per program and image (the median is reported)
#   COLD=1   drop the image from the page cache before every run (a first
#            scan of a disk); warm by default
#   LIST=N   also time the window's commands (sorts, Find, masks, Select All)
#            on a made-up scan of N entries, e.g. LIST=1000000
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${RUNS:-5}
build=${TAMSIRE_BENCH_BUILD:-$root/build-bench-gui}
export LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen

images=("$@")
if [ ${#images[@]} -eq 0 ]; then
  images=(/tmp/tamsire-fat-bench/fat32-100000.img /tmp/tamsire-ntfs-bench/ntfs-100000.img)
fi
for img in "${images[@]}"; do
  [ -r "$img" ] || { echo "missing $img: run bench/fat-bench.sh and bench/ntfs-bench.sh first, or name images" >&2; exit 1; }
done

echo "building Release programs in $build ..." >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j2 tamsire gui_scan_bench >/dev/null

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
. "$root/bench/common.sh"  # drop_cache

# window_seconds IMG: "MEDIAN ENTRIES" of the window's scans of IMG. Cold,
# each run is a program of its own, started after the drop.
window_seconds() {
  if [ "${COLD:-0}" != 1 ]; then
    "$build/tests/gui/gui_scan_bench" "$1" "$RUNS" 2>/dev/null
    return
  fi
  local seconds entries times=()
  for _ in $(seq "$RUNS"); do
    drop_cache "$1"
    read -r seconds entries < <("$build/tests/gui/gui_scan_bench" "$1" 1 2>/dev/null)
    times+=("$seconds")
  done
  echo "$(printf '%s\n' "${times[@]}" | median) $entries"
}

echo "$([ "${COLD:-0}" = 1 ] && echo cold || echo warm) page cache, load $(cut -d' ' -f1 /proc/loadavg)"
printf '%-40s %10s %10s %8s %9s\n' image tamsire window ratio entries
for img in "${images[@]}"; do
  cli=$(for _ in $(seq "$RUNS"); do
    [ "${COLD:-0}" = 1 ] && drop_cache "$img"
    start=$(date +%s.%N)
    "$build/src/cli/tamsire" scan "$img" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
  done | median)
  read -r gui entries < <(window_seconds "$img")
  ratio=$(awk -v g="$gui" -v c="$cli" 'BEGIN { printf "%.2f", g / c }')
  printf '%-40s %9.3fs %9.3fs %8.2f %9s\n' "$(basename "$img")" "$cli" "$gui" "$ratio" "$entries"
done
if [ -n "${LIST:-}" ]; then
  echo "window commands on a made-up scan of $LIST entries (seconds, with the repaint):"
  "$build/tests/gui/gui_scan_bench" "list:$LIST" 1 commands 2>&1 >/dev/null | grep -v '^message:\|XDG_RUNTIME\|propagateSizeHints'
fi
