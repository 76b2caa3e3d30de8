# Shared by the benchmark scripts: sourced, not run. Expects $root (the
# project's top folder) to be set.

# require_tools TOOL...: stop with a hint when one is missing.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh installs it)" >&2; exit 1; }
  done
}

# release_tamsire: the tamsire to time, $TAMSIRE if given, else a Release
# build of the CLI alone in build-bench/ (tests and window left out).
release_tamsire() {
  if [ -n "${TAMSIRE:-}" ]; then
    echo "$TAMSIRE"
    return
  fi
  echo "building a Release tamsire in build-bench/ ..." >&2
  cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAMSIRE_GUI=OFF \
    -DTAMSIRE_TESTS=OFF >/dev/null || return 1
  ninja -C "$root/build-bench" -j2 tamsire >/dev/null || return 1
  echo "$root/build-bench/src/cli/tamsire"
}

# median_seconds CMD...: runs CMD $RUNS times, prints the median wall time.
median_seconds() {
  local times=() start end
  for _ in $(seq "$RUNS"); do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    times+=($(( end - start )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{t[NR]=$1} END {printf "%.3f", t[int((NR+1)/2)]/1e9}'
}

# median_cpu CMD...: runs CMD $RUNS times, prints the median CPU time (user +
# system): on a busy machine wall time mostly measures the wait for a core.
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

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'; }

# make_ntfs_tree_image IMG COUNT MOUNTPOINT [MKNTFS OPTION...]: the tree
# ntfs-bench.sh scans (COUNT files in folders of 50 to 1500, a tenth of them
# deleted), on a new NTFS volume made with mkntfs and the given options and
# filled through an ntfs-3g mount (as root). Kept when IMG exists.
make_ntfs_tree_image() {
  local img=$1 count=$2 mnt=$3
  shift 3
  [ -f "$img" ] && return
  echo "building $img ..." >&2
  local megabytes=$(( count * 3 / 1024 + 64 ))
  rm -f "$img.part"
  truncate -s "${megabytes}M" "$img.part"
  mkntfs -F -q -f -c 4096 -L BENCH "$@" "$img.part" 2>/dev/null
  mkdir -p "$mnt"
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
