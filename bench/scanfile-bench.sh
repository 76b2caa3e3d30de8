#!/usr/bin/env bash
# Scan-file load benchmark: `tamsire open` of a synthetic scan information
# file of N records and of 2N records (default N = 500000: 500 folders, the
# rest files, names of typical length). Prints the median load times, their
# ratio (goal: 2N at most 2.2 times N) and the peak memory.
#
#   bench/scanfile-bench.sh [N]
#   RUNS=5            runs per file (the median is reported)
#   BENCH_DIR=/tmp/tamsire-scanfile-bench   where the files are kept (reused when present)
#   TAMSIRE=path      the tool to time; by default a Release build is made in build-bench/
set -euo pipefail
N=${1:-500000}
RUNS=${RUNS:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
work=${BENCH_DIR:-/tmp/tamsire-scanfile-bench}
mkdir -p "$work"

. "$root/bench/common.sh"
tamsire=$(release_tamsire)

make_file() { # make_file RECORDS PATH: a FAT scan file with RECORDS records
  [ -f "$2" ] && return
  python3 - "$1" "$2" <<'PY'
import struct, sys
records, path = int(sys.argv[1]), sys.argv[2]
header = bytearray(512)
header[0], header[1], header[6] = 2, 8, 2
struct.pack_into('<I', header, 24, records)
magic = b"qelmorvintasuprakdowyrnefhilcazotemfat"
header[38:38 + len(magic)] = magic
def entry(i, parent, attr, size, name):
    n = name.encode('utf-16-le')
    return bytes([len(name)]) + struct.pack('<QIIIBIIIIIBB', size, i, parent, i, attr, 0x5A21, 0x6000,
                                             0x5A21, 0x5000, 0x5A20, 0, i % 3 == 0) + n
folders = 500
with open(path, 'wb') as out:
    out.write(header)
    out.write(entry(0, 0xFFFFFFFF, 0x10, 0, "Root"))
    for f in range(folders):
        out.write(entry(2 + f, 0, 0x10, 0, "Folder %04d" % f))
    for i in range(records - 1 - folders):
        out.write(entry(1000 + i, 2 + i % folders, 0x20, i * 37, "document-%07d.txt" % i))
PY
}

median_load() { # median_load FILE: prints "median-seconds peak-KiB" of RUNS loads
  local times=() peak=0 t
  for _ in $(seq "$RUNS"); do
    /usr/bin/time -f '%e %M' -o "$work/time.txt" "$tamsire" open "$1" --tsv >/dev/null 2>&1
    t=$(tail -1 "$work/time.txt")
    times+=("${t% *}")
    [ "${t#* }" -gt "$peak" ] && peak=${t#* }
  done
  echo "$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (RUNS + 1) / 2 ))p") $peak"
}

command -v /usr/bin/time >/dev/null || { echo "missing /usr/bin/time (Debian package time)" >&2; exit 1; }
make_file "$N" "$work/n.DAT"
make_file "$((2 * N))" "$work/2n.DAT"
read -r t1 p1 < <(median_load "$work/n.DAT")
read -r t2 p2 < <(median_load "$work/2n.DAT")
echo "load $N records:  ${t1}s, peak ${p1} KiB"
echo "load $((2 * N)) records: ${t2}s, peak ${p2} KiB"
python3 -c "import sys; a, b = float(sys.argv[1]), float(sys.argv[2]); print('2N / N = %.2f' % (b / a if a else 0))" "$t1" "$t2"
