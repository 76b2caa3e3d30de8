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

# COLD=1: every timed run starts with the image's pages dropped from the
# page cache (as a first scan of a disk meets them); the scripts set
# COLD_FILE to the image of the runs to come.
drop_cache() { dd if="$1" iflag=nocache count=0 status=none; }
before_run() { if [ "${COLD:-0}" = 1 ] && [ -n "${COLD_FILE:-}" ]; then drop_cache "$COLD_FILE"; fi; }

# median_seconds CMD...: runs CMD $RUNS times, prints the median wall time.
median_seconds() {
  local times=() start end
  for _ in $(seq "$RUNS"); do
    before_run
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
  python3 - "$RUNS" "${COLD:-0}" "${COLD_FILE:-}" "$@" <<'PY'
import resource, subprocess, sys
runs, cold, cold_file, cmd = int(sys.argv[1]), sys.argv[2] == "1", sys.argv[3], sys.argv[4:]
times = []
for _ in range(runs):
    if cold and cold_file:
        subprocess.run(["dd", f"if={cold_file}", "iflag=nocache", "count=0", "status=none"])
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
  before_run
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}'
}

# read_profile CMD...: "CALLS calls BYTES MB": the read system calls of one
# run and the bytes they returned (strace), shared libraries and all.
read_profile() {
  local log
  log=$(mktemp)
  before_run
  strace -f -qq -e trace=read,pread64,preadv,preadv2 -e signal=none -o "$log" "$@" >/dev/null 2>&1 || true
  awk '{n++; if (match($0, /= [0-9]+$/)) b += substr($0, RSTART + 2)} END {printf "%d calls %.1f MB", n, b / 1e6}' "$log"
  rm -f "$log"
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
  # About 2 KiB of index and room per file, and its MFT record: 1 KiB, or
  # 4 KiB on a volume of 4096-byte sectors (mkntfs -s 4096).
  local record_kib=1 previous=
  for option in "$@"; do
    [ "$previous" = -s ] && [ "$option" -ge 4096 ] && record_kib=4
    previous=$option
  done
  local megabytes=$(( count * (2 + record_kib) / 1024 + 64 ))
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

# make_fat_tree_image IMG COUNT: the tree fat-bench.sh scans (COUNT files
# in nested folders of 10 to 400, a tenth of them deleted), on a new FAT32
# volume made with mkfs.fat and filled with mtools. Kept when IMG exists.
make_fat_tree_image() {
  local img=$1 count=$2
  local src=$img.src delete_list=$img.delete
  [ -f "$img" ] && return
  echo "building $img ..." >&2
  rm -rf "$src"
  # The tree: top folders holding subfolders of 10..400 files of 100 B..6 KiB,
  # names long enough to need long-name entries. Writes the mtools paths of
  # the files to delete (every tenth file, spread over all folders).
  python3 - "$src" "$count" "$delete_list" <<'PY'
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
  (cd "$src" && MTOOLS_SKIP_CHECK=1 mcopy -s -i "$img.part" ./* ::/)
  MTOOLS_SKIP_CHECK=1 xargs -d '\n' -n 2000 mdel -i "$img.part" < "$delete_list"
  mv "$img.part" "$img"
  rm -rf "$src" "$delete_list"
}
