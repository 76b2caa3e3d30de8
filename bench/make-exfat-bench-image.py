#!/usr/bin/env python3
"""Fills a fresh mkfs.exfat image with COUNT files in nested folders, a tenth
of them deleted, by writing directory entry sets, the FAT and the allocation
bitmap directly (exfat-fuse takes milliseconds per file; this takes seconds
for 100,000). File data stays sparse (zeros). The result passes fsck.exfat
and fls reads it; the benchmark script checks both.

    make-exfat-bench-image.py IMAGE COUNT
"""
import random, struct, sys

image, count = sys.argv[1], int(sys.argv[2])
f = open(image, "r+b")
boot = f.read(512)
bps = 1 << boot[0x6C]
cluster = bps << boot[0x6D]
fat_off, fat_len, heap_off, cluster_count, root = struct.unpack_from("<IIIII", boot, 0x50)

def coff(c):
    return heap_off * bps + (c - 2) * cluster

def read_at(off, n):
    f.seek(off)
    return f.read(n)

def write_at(off, data):
    f.seek(off)
    f.write(data)

# The bitmap and up-case table, from the root mkfs wrote.
root_data = read_at(coff(root), cluster)
system_entries = []
for at in range(0, cluster, 32):
    t = root_data[at]
    if t == 0:
        break
    system_entries.append(root_data[at:at + 32])
    if t == 0x81:
        bitmap_cluster, bitmap_len = struct.unpack_from("<IQ", root_data, at + 20)
bitmap = bytearray(read_at(coff(bitmap_cluster), bitmap_len))
fat = bytearray(read_at(fat_off * bps, (cluster_count + 2) * 4))
next_free = 2
while bitmap[(next_free - 2) // 8] >> ((next_free - 2) % 8) & 1:
    next_free += 1

def allocate(n, in_use=True):
    global next_free
    first = next_free
    next_free += n
    if next_free - 2 > cluster_count:
        sys.exit("image too small")
    if in_use:
        for c in range(first, first + n):
            bitmap[(c - 2) // 8] |= 1 << ((c - 2) % 8)
    return first

def name_hash(name):
    h = 0
    for ch in name.upper().encode("utf-16-le"):
        h = ((h & 1) << 15) + (h >> 1) + ch & 0xFFFF
    return h

def entry_set(name, first, length, folder, deleted):
    units = name.encode("utf-16-le")
    n = len(name)
    name_entries = (n + 14) // 15
    stamp = (44 << 25) | (6 << 21) | (15 << 16) | (10 << 11) | (30 << 5)
    primary = bytearray(32)
    primary[0] = 0x85
    primary[1] = 1 + name_entries
    struct.pack_into("<HIIIBBBBB", primary, 4, 0x10 if folder else 0x20, stamp, stamp, stamp, 0, 0, 0, 0, 0)
    stream = bytearray(32)
    stream[0] = 0xC0
    stream[1] = 0x03  # allocation possible, no FAT chain
    stream[3] = n
    struct.pack_into("<HQ", stream, 4, name_hash(name), length)
    struct.pack_into("<IQ", stream, 20, first, length)
    entries = [primary, stream]
    for i in range(name_entries):
        e = bytearray(32)
        e[0] = 0xC1
        part = units[i * 30:(i + 1) * 30]
        e[2:2 + len(part)] = part
        entries.append(e)
    data = b"".join(entries)
    s = 0
    for i, b in enumerate(data):
        if i in (2, 3):
            continue
        s = (((s & 1) << 15) + (s >> 1) + b) & 0xFFFF
    data = bytearray(data)
    struct.pack_into("<H", data, 2, s)
    if deleted:
        for at in range(0, len(data), 32):
            data[at] &= 0x7F
    return bytes(data)

def write_directory(entries, first=None):
    """Writes a directory's entry sets; returns (first cluster, length)."""
    data = b"".join(entries)
    clusters = max(1, -(-len(data) // cluster))
    data += bytes(clusters * cluster - len(data))
    if first is None:
        first = allocate(clusters)
        write_at(coff(first), data)
        return first, clusters * cluster
    # The root keeps its FAT chain, grown as needed.
    chain = [first] + [allocate(1) for _ in range(clusters - 1)]
    for a, b in zip(chain, chain[1:] + [0xFFFFFFFF]):
        struct.pack_into("<I", fat, 4 * a, b)
    for i, c in enumerate(chain):
        write_at(coff(c), data[i * cluster:(i + 1) * cluster])
    return first, len(data)

rng = random.Random(count)
made, top, top_entries = 0, 0, []
while made < count:
    sub_entries = []
    for sub in range(rng.randint(3, 12)):
        if made >= count:
            break
        file_entries = []
        for _ in range(min(rng.randint(10, 400), count - made)):
            size = rng.randint(100, 6000)
            deleted = made % 10 == 7
            first = allocate(-(-size // cluster), in_use=not deleted)
            name = f"document-{made:07d}-{rng.randrange(1 << 20):05x}.dat"
            file_entries.append(entry_set(name, first, size, False, deleted))
            made += 1
        first, length = write_directory(file_entries)
        sub_entries.append(entry_set(f"Subfolder number {sub:03d}", first, length, True, False))
    first, length = write_directory(sub_entries)
    top_entries.append(entry_set(f"Project folder {top:04d}", first, length, True, False))
    top += 1
write_directory(system_entries + top_entries, first=root)
write_at(coff(bitmap_cluster), bytes(bitmap))
write_at(fat_off * bps, bytes(fat))
f.close()
