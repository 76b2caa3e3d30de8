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

# bench_sizes N: the file counts to build and scan, $SIZES if given
# (e.g. SIZES="100000 200000 500000 1000000"), else N and 2N.
bench_sizes() { echo "${SIZES:-$1 $(( 2 * $1 ))}"; }

# measure_in_turns LABEL CMD... [-- LABEL CMD...]...: runs every command
# $RUNS times, taking turns (A B A B ...) so that a change in the machine's
# load falls on all alike, each run after drop_cache with COLD=1. Prints
# "LABEL WALL CPU PEAK_KIB" per command: the medians of wall seconds, CPU
# seconds (user + system) and maximum resident set size of its runs.
measure_in_turns() {
  python3 - "$RUNS" "${COLD:-0}" "${COLD_FILE:-}" "$@" <<'PY'
import os, subprocess, sys, tempfile, time
runs, cold, cold_file = int(sys.argv[1]), sys.argv[2] == "1", sys.argv[3]
# The peak comes from /usr/bin/time: a child forked from this interpreter
# would report at least the interpreter's own resident size.
peak_file = tempfile.NamedTemporaryFile()
groups, group = [], []
for arg in sys.argv[4:] + ["--"]:
    if arg == "--":
        groups.append(group)
        group = []
    else:
        group.append(arg)
figures = {label: [] for label, *_ in groups}
for _ in range(runs):
    for label, *cmd in groups:
        if cold and cold_file:
            subprocess.run(["dd", f"if={cold_file}", "iflag=nocache", "count=0", "status=none"])
        start = time.monotonic()
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak_file.name, *cmd],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, _, usage = os.wait4(child.pid, 0)
        wall = time.monotonic() - start
        with open(peak_file.name) as f:
            peak = int(f.read().split()[-1])
        figures[label].append((wall, usage.ru_utime + usage.ru_stime, peak))
def median(values):
    values = sorted(values)
    return values[(len(values) - 1) // 2]
for label, runs_of in figures.items():
    print(label, *(f"{median(column):.3f}" for column in list(zip(*runs_of))[:2]),
          median(r[2] for r in runs_of))
PY
}

# bench_tools IMG LABEL CMD... [-- LABEL CMD...]...: times the tools on IMG
# (measure_in_turns, COLD_FILE set to IMG), takes one read profile of each
# and prints a line per tool, then the ratios of the first tool to the
# others. Leaves the first tool's medians in first_wall, first_cpu and
# first_peak.
bench_tools() {
  local img=$1
  shift
  COLD_FILE=$img
  local -a labels=() cmds=()  # cmds: each command quoted for eval
  local arg next_is_label=1
  for arg in "$@"; do
    if [ "$arg" = -- ]; then next_is_label=1
    elif [ $next_is_label = 1 ]; then labels+=("$arg"); cmds+=(""); next_is_label=0
    else cmds[-1]+=" $(printf '%q' "$arg")"
    fi
  done
  local -A wall cpu peak
  local label w c p i
  while read -r label w c p; do wall[$label]=$w; cpu[$label]=$c; peak[$label]=$p; done \
    < <(measure_in_turns "$@")
  for i in "${!labels[@]}"; do
    label=${labels[$i]}
    printf '  %-14s wall %7ss  cpu %7ss  peak %8s KiB  reads %s\n' "$label" "${wall[$label]}" "${cpu[$label]}" \
      "${peak[$label]}" "$(eval "read_profile ${cmds[$i]}")"
  done
  local first=${labels[0]}
  for label in "${labels[@]:1}"; do
    echo "  $first/$label: wall $(ratio "${wall[$first]}" "${wall[$label]}"), cpu $(ratio "${cpu[$first]}" "${cpu[$label]}"), peak memory $(ratio "${peak[$first]}" "${peak[$label]}")"
  done
  first_wall=${wall[$first]} first_cpu=${cpu[$first]} first_peak=${peak[$first]}
}

# print_scaling SIZE... : how the first tool's wall and CPU medians grew
# from each size to the next (kept by the caller in the arrays scaled_wall
# and scaled_cpu, keyed by size), and that growth per file: the goal is 2N
# costing at most 2.1 times N, 1.05 per file.
print_scaling() {
  local previous= size
  for size in "$@"; do
    if [ -n "$previous" ]; then
      local files wall cpu
      files=$(ratio "$size" "$previous")
      wall=$(ratio "${scaled_wall[$size]}" "${scaled_wall[$previous]}")
      cpu=$(ratio "${scaled_cpu[$size]}" "${scaled_cpu[$previous]}")
      echo "  $previous -> $size files (x$files): wall x$wall, cpu x$cpu; per file wall $(ratio "$wall" "$files"), cpu $(ratio "$cpu" "$files") (goal <= 1.05)"
    fi
    previous=$size
  done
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
# volume made with mkfs.fat. bench/make-fat-tree-image.py writes the folders
# and FATs itself (100,000 files in 2 s, a million in 25 s on an idle
# machine); FAT_BUILDER=mtools copies the tree in with mcopy and deletes with
# mdel instead (130 s for 100,000 files on a busy one; the volumes the
# builder was checked against: the same scan). Kept when IMG exists.
make_fat_tree_image() {
  local img=$1 count=$2
  [ -f "$img" ] && return
  echo "building $img ..." >&2
  if [ "${FAT_BUILDER:-}" = mtools ]; then
    make_fat_tree_image_with_mtools "$img" "$count"
  else
    rm -f "$img.part"
    python3 "$root/bench/make-fat-tree-image.py" "$img.part" "$count" && mv "$img.part" "$img"
  fi
}

make_fat_tree_image_with_mtools() {
  local img=$1 count=$2
  local src=$img.src delete_list=$img.delete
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
