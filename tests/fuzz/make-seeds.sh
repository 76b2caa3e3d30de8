#!/usr/bin/env bash
# Makes the seed inputs of the fuzz targets (tests/fuzz/seeds/TARGET/) from
# the fixture images, so that each target starts from real structures:
# boot regions, MFT records (1024 and 4096 bytes, one with the extension
# records its attribute list names), index buffers, run lists, a compressed
# unit of a compressed file, partition tables, and scan files written by
# `tamsire scan --save`. The patch-style targets (see FuzzSupport.h) start
# from their pristine bases, whole and cut short.
#
#   tests/fuzz/make-seeds.sh [TAMSIRE]    default: build/src/cli/tamsire
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
tamsire=${1:-$root/build/src/cli/tamsire}
[ -x "$tamsire" ] || { echo "no tamsire at $tamsire: build first (scripts/build.sh)" >&2; exit 1; }
fixtures=$root/tests/fixtures
seeds=$here/seeds
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for name in fat12 fat16 fat32 fat32-badboot fat12-fatdiff exfat-512 exfat-tree ntfs-small ntfs-tree ntfs-4k ntfs-extension disk-mbr disk-gpt; do
  gzip -dc "$fixtures/$name.img.gz" >"$work/$name.img"
done
rm -rf "$seeds"
mkdir -p "$seeds"

# Patch-style targets: byte 0 picks the base, byte 1 0xE0 cuts it to half.
pristine() {  # pristine TARGET BASES
  local target=$1 count=$2 i
  mkdir -p "$seeds/$target"
  for ((i = 0; i < count; i++)); do
    printf "\\x$(printf %02x "$i")\\x00" >"$seeds/$target/base-$i"
    printf "\\x$(printf %02x "$i")\\xe0" >"$seeds/$target/base-$i-cut"
    # A byte set to E5 (FAT's deleted mark) in the second content chunk, and
    # 16 bytes wiped in the fourth: inputs long enough to carry patches.
    printf "\\x$(printf %02x "$i")\\x00\\x00\\x40\\x02\\x00\\x01\\xe5\\x02\\x20\\x06\\x00\\x00\\x00" >"$seeds/$target/base-$i-patched"
  done
}
pristine fat_scan 4
pristine exfat_scan 2
pristine ntfs_scan 2
pristine recover 3
mkdir -p "$seeds/partition_table"
printf '\x00\x00' >"$seeds/partition_table/mbr-disk"
printf '\x01\x00' >"$seeds/partition_table/gpt-disk"
{ printf '\x80'; head -c 512 "$work/disk-mbr.img"; } >"$seeds/partition_table/mbr-sector"
{ printf '\x80'; head -c $((34 * 512)) "$work/disk-gpt.img"; } >"$seeds/partition_table/gpt-head"

# Scan files of each layout.
mkdir -p "$seeds/scan_file"
for name in fat12 exfat-512 ntfs-small; do
  "$tamsire" scan "$work/$name.img" --save "$seeds/scan_file/$name.DAT" >/dev/null 2>&1
done

python3 - "$work" "$seeds" <<'EOF'
import os, struct, sys
work, seeds = sys.argv[1], sys.argv[2]

def image(name):
    with open(os.path.join(work, name + ".img"), "rb") as f:
        return f.read()

def put(target, name, data):
    os.makedirs(os.path.join(seeds, target), exist_ok=True)
    with open(os.path.join(seeds, target, name), "wb") as f:
        f.write(data)

# Boot regions: 12 sectors (the exFAT region; FAT32's backup at sector 6),
# 24 for exFAT so that the backup region is there too.
for name, sectors in [("fat12", 12), ("fat16", 12), ("fat32", 12), ("fat32-badboot", 12),
                      ("exfat-512", 24), ("ntfs-small", 1), ("ntfs-4k", 8)]:
    put("boot_sector", name, image(name)[:sectors * 512])

def fixup(raw):
    r = bytearray(raw)
    usa, count = struct.unpack_from("<HH", r, 4)
    for i in range(1, count):
        end = i * 512 - 2
        if end + 2 <= len(r) and usa + 2 * i + 2 <= len(r):
            r[end:end + 2] = r[usa + 2 * i:usa + 2 * i + 2]
    return bytes(r)

def attributes(r):
    at = struct.unpack_from("<H", r, 20)[0]
    while at + 16 <= len(r):
        kind, length = struct.unpack_from("<II", r, at)
        if kind == 0xFFFFFFFF or length == 0 or at + length > len(r):
            return
        yield kind, at, length
        at += length

def records(name, size):
    """Raw records of a volume's MFT by their own numbers (first copy found)."""
    data, found = image(name), {}
    for off in range(0, len(data) - size + 1, 512):
        if data[off:off + 4] == b"FILE":
            number = struct.unpack_from("<I", data, off + 44)[0]
            found.setdefault(number, data[off:off + size])
    return found

def pairs(r, at):
    start = at + struct.unpack_from("<H", r, at + 32)[0]
    end = start
    while end < len(r) and r[end] != 0:
        head = r[end]
        end += 1 + (head & 15) + (head >> 4)
    return r[start:end + 1]

def decode_runs(p, cluster):
    """(byte offset, byte length) of each run of a mapping-pairs array."""
    out, at, lcn = [], 0, 0
    while at < len(p) and p[at]:
        head = p[at]
        length = int.from_bytes(p[at + 1:at + 1 + (head & 15)], "little")
        offset = int.from_bytes(p[at + 1 + (head & 15):at + 1 + (head & 15) + (head >> 4)], "little", signed=True)
        at += 1 + (head & 15) + (head >> 4)
        lcn += offset
        out.append((lcn * cluster, length * cluster))
    return out

def attribute_list(r, data, cluster):
    """The attribute list's value (read from its runs when non-resident) and
    whether it had to be read from outside the record."""
    for kind, at, length in attributes(r):
        if kind != 0x20:
            continue
        if r[at + 8] == 0:
            start = at + struct.unpack_from("<H", r, at + 20)[0]
            return r[start:start + struct.unpack_from("<I", r, at + 16)[0]], False
        size = struct.unpack_from("<Q", r, at + 48)[0]
        value = b"".join(data[o:o + n] for o, n in decode_runs(pairs(r, at), cluster))
        return value[:size], True
    return b"", False

def list_holders(value):
    pos, holders = 0, []
    while pos + 26 <= len(value):
        entry_length = struct.unpack_from("<H", value, pos + 4)[0]
        holders.append(struct.unpack_from("<Q", value, pos + 16)[0] & 0xFFFFFFFFFFFF)
        if entry_length == 0:
            break
        pos += entry_length
    return holders

cluster_shift = {"ntfs-small": 0, "ntfs-tree": 3, "ntfs-4k": 3, "ntfs-extension": 3}
# ntfs-extension: names and runs that ntfs-3g moved into extension records.
for name, size, flag in [("ntfs-small", 1024, 0), ("ntfs-tree", 1024, 0), ("ntfs-4k", 4096, 1),
                         ("ntfs-extension", 1024, 0)]:
    recs = records(name, size)
    fixed = {n: fixup(r) for n, r in recs.items()}
    # Record 0 ($MFT), the root, $Secure (named streams), a folder, a file
    # with runs, a deleted record; and each record with an attribute list,
    # followed by the extension records the list names.
    chosen = [0, 5, 9]
    folder = next((n for n, r in fixed.items() if n > 24 and r[22] == 3), None)
    nonres = next((n for n, r in fixed.items() if n > 24 and r[22] == 1 and any(
        k == 0x80 and r[a + 8] for k, a, l in attributes(r))), None)
    deleted = next((n for n, r in fixed.items() if n > 24 and r[22] in (0, 2)), None)
    chosen += [n for n in (folder, nonres, deleted) if n is not None]
    for n in chosen:
        put("ntfs_record", "%s-%d" % (name, n), bytes([flag]) + recs[n])
    data = image(name)
    cluster = data[13] * struct.unpack_from("<H", data, 11)[0]
    for n, r in fixed.items():
        value, outside = attribute_list(r, data, cluster)
        holders = [h for h in dict.fromkeys(list_holders(value)) if h != n and h in recs]
        if holders:
            # A list kept outside the record is read from the bytes after it.
            padded = value + bytes(-len(value) % size) if outside else b""
            put("ntfs_record", "%s-%d-with-list" % (name, n),
                bytes([flag]) + recs[n] + padded + b"".join(recs[h] for h in holders))
    # Run lists of non-resident attributes of a few records.
    lists = sorted(((len(pairs(r, at)), n, kind, pairs(r, at)) for n, r in fixed.items()
                    for kind, at, length in attributes(r) if r[at + 8]), reverse=True)
    for length, n, kind, p in lists[:3] + lists[-1:]:
        put("run_list", "%s-%d-%x" % (name, n, kind), bytes([cluster_shift[name]]) + p)
    # Index buffers (4096 bytes each) over which ntfs_index writes.
    buffers = [off for off in range(0, len(data), 512) if data[off:off + 4] == b"INDX"]
    if name in ("ntfs-small", "ntfs-tree"):
        base = 0 if name == "ntfs-small" else 1
        for index in (0, 1, len(buffers) - 1):
            select = (index << 1 | base) & 0xFF
            put("ntfs_index", "%s-buffer-%d" % (name, index), bytes([select]) + data[buffers[index]:buffers[index] + 4096])

# A compression unit of a compressed file (ntfs-tree's cz/packed.txt): the
# clusters its first run holds, LZNT1 as NTFS wrote them.
data = image("ntfs-tree")
recs = records("ntfs-tree", 1024)
for n in sorted(recs):
    r = fixup(recs[n])
    for kind, at, length in attributes(r):
        if kind == 0x80 and r[at + 8] and struct.unpack_from("<H", r, at + 12)[0] & 1:
            p = pairs(r, at)
            head = p[0]
            run_length = int.from_bytes(p[1:1 + (head & 15)], "little")
            first = int.from_bytes(p[1 + (head & 15):1 + (head & 15) + (head >> 4)], "little", signed=True)
            if 0 < run_length < 16:
                unit = data[first * 4096:(first + run_length) * 4096]
                put("lznt1", "ntfs-tree-%d" % n, b"\xff\xff" + unit)
                put("lznt1", "ntfs-tree-%d-short-room" % n, b"\xff\x0f" + unit[:4096])
EOF
# A chunk stored uncompressed and a tiny compressed one with a back reference.
{ printf '\x00\x10\xff\x3f'; head -c 4096 /dev/zero | tr '\0' 'a'; } >"$seeds/lznt1/stored-chunk"
printf '\xff\x00\x05\xb0\x08abc\x03\x20' >"$seeds/lznt1/back-reference"
find "$seeds" -type f | sort | while read -r f; do printf '%8d %s\n' "$(stat -c %s "$f")" "${f#"$root"/}"; done
