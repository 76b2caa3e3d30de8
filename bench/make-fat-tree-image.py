#!/usr/bin/env python3
"""Writes the FAT32 benchmark tree straight into a volume made by mkfs.fat.

    make-fat-tree-image.py IMG COUNT

Copying files in through mtools takes over two minutes per 100,000 files;
this lays out the same volume in 2 s (a million files: 25 s), checked by
fsck.fat -n, fls -r -p (every name, deleted or not) and a scan giving the
same entries as on the mtools volume. The tree is the one bench/common.sh
describes (the same random draws, so the same names and sizes): top folders
holding subfolders of 10..400 files of 100 B..6 KiB, every tenth file
deleted. The volume is made the way mcopy -s and mdel leave it:

- clusters handed out in copy order: a folder's first cluster when it is
  made, then its files' data, then the rest of the folder's clusters when
  it is closed (mtools grows a folder after its files are written);
- each name in long-name entries before a short entry of an upper-case
  8.3 name with a ~N tail (DOCUME~1, DOCUM~10, DOCU~100) and the checksum
  tying them together;
- a deleted file keeps its entries with 0xE5 as the first byte of the short
  entry and of each of its long-name entries, its size and first cluster,
  and its data; its clusters are free in both FATs;
- both FATs, and the FSInfo free count and last allocated cluster.
"""
import os
import random
import struct
import subprocess
import sys

EOC = 0x0FFFFFFF
ATTR_DIR, ATTR_ARCHIVE, ATTR_LFN = 0x10, 0x20, 0x0F
# 2024-01-02 12:00:00 in FAT's packed date and time.
FAT_DATE = ((2024 - 1980) << 9) | (1 << 5) | 2
FAT_TIME = 12 << 11
SHORT_NAME_CHARS = set(b"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&'()-@^_`{}~")


def tree(count):
    """The folders and files of make_fat_tree_image: [(top, [(sub, [(name, size)])])].
    Draws from the generator in the same order as the mtools builder."""
    rng = random.Random(count)
    made, top, tops = 0, 0, []
    while made < count:
        subs = []
        for sub in range(rng.randint(3, 12)):
            if made >= count:
                break
            files = []
            for _ in range(min(rng.randint(10, 400), count - made)):
                name = f"document-{made:07d}-{rng.randrange(1 << 20):05x}.dat"
                files.append((name, rng.randint(100, 6000)))
                made += 1
            subs.append((f"Subfolder number {sub:03d}", files))
        tops.append((f"Project folder {top:04d}", subs))
        top += 1
    return tops


def lfn_checksum(short):
    total = 0
    for c in short:
        total = (((total & 1) << 7) + (total >> 1) + c) & 0xFF
    return total


class Directory:
    """One folder's entries, and the short names taken in it."""

    def __init__(self, first_cluster, parent_cluster, entries=b""):
        self.first_cluster = first_cluster
        self.data = bytearray(entries)
        self.tails = {}  # first six characters and extension -> last ~N given
        self.taken = set()
        if parent_cluster is not None:  # not the root
            self.data += short_entry(b".          ", ATTR_DIR, first_cluster, 0)
            self.data += short_entry(b"..         ", ATTR_DIR, parent_cluster, 0)

    def short_name(self, name):
        """The 8.3 name mtools gives a long name: upper case, characters 8.3
        does not allow dropped, the base cut to leave room for ~N."""
        stem, dot, ext = name.rpartition(".")
        if not dot:
            stem, ext = name, ""
        base = bytes(c for c in stem.upper().encode() if c in SHORT_NAME_CHARS)
        ext = bytes(c for c in ext.upper().encode() if c in SHORT_NAME_CHARS)[:3]
        key = (base[:6], ext)
        n = self.tails.get(key, 0)
        while True:
            n += 1
            tail = b"~%d" % n
            short = (base[: 8 - len(tail)] + tail).ljust(8) + ext.ljust(3)
            if short not in self.taken:
                break
        self.tails[key] = n
        self.taken.add(short)
        return short

    def add(self, name, attr, cluster, size):
        """Appends the entries of one name; returns the offset of its first."""
        short = self.short_name(name)
        check = lfn_checksum(short)
        units = name.encode("utf-16-le")
        pieces = (len(units) // 2 + 12) // 13
        chars = units + (b"\0\0" if len(units) // 2 % 13 else b"")
        chars = chars.ljust(pieces * 26, b"\xff")
        offset = len(self.data)
        for order in range(pieces, 0, -1):
            part = chars[(order - 1) * 26 : order * 26]
            self.data += (bytes([order | (0x40 if order == pieces else 0)]) + part[0:10]
                          + bytes([ATTR_LFN, 0, check]) + part[10:22] + b"\0\0" + part[22:26])
        self.data += short_entry(short, attr, cluster, size)
        return offset

    def clusters_needed(self, cluster_bytes):
        return max(1, -(-len(self.data) // cluster_bytes))


def short_entry(short, attr, cluster, size):
    return struct.pack("<11sBBBHHHHHHHI", short, attr, 0, 0, FAT_TIME, FAT_DATE, FAT_DATE,
                       cluster >> 16, FAT_TIME, FAT_DATE, cluster & 0xFFFF, size)


class Volume:
    """The layout mkfs.fat chose, read back from its boot sector."""

    def __init__(self, img):
        with open(img, "rb") as f:
            boot = f.read(512)
        (self.sector_bytes, self.cluster_sectors, reserved, fats) = struct.unpack_from("<HBHB", boot, 11)
        total_sectors = struct.unpack_from("<H", boot, 19)[0] or struct.unpack_from("<I", boot, 32)[0]
        self.fat_sectors, _, _, self.root_cluster, self.fsinfo_sector, self.backup_sector = \
            struct.unpack_from("<IHHIHH", boot, 36)
        assert fats == 2 and self.root_cluster == 2, "expects mkfs.fat -F 32 defaults"
        self.cluster_bytes = self.sector_bytes * self.cluster_sectors
        self.fat_offset = reserved * self.sector_bytes
        self.data_offset = (reserved + fats * self.fat_sectors) * self.sector_bytes
        self.clusters = (total_sectors - reserved - fats * self.fat_sectors) // self.cluster_sectors

    def cluster_offset(self, cluster):
        return self.data_offset + (cluster - 2) * self.cluster_bytes


class Builder:
    """Hands out clusters in copy order and streams the data region out in
    that order; folders are written over their (zeroed) clusters at the end."""

    def __init__(self, img, volume):
        self.f = open(img, "r+b")
        self.v = volume
        self.fat = [0] * (volume.clusters + 2)
        self.fat[0], self.fat[1], self.fat[2] = 0x0FFFFFF8, EOC, EOC
        self.next = 3
        self.pending = bytearray()
        self.pending_start = 3
        self.dirs = []

    def allocate(self, count, data=b""):
        """count clusters in a chain; returns the first. data fills them."""
        first = self.next
        if first + count > self.v.clusters + 2:
            sys.exit("volume too small for the tree")
        for c in range(first, first + count - 1):
            self.fat[c] = c + 1
        self.fat[first + count - 1] = EOC
        self.next += count
        self.pending += data.ljust(count * self.v.cluster_bytes, b"\0")
        if len(self.pending) >= 64 << 20:
            self.flush()
        return first

    def flush(self):
        self.f.seek(self.v.cluster_offset(self.pending_start))
        self.f.write(self.pending)
        self.pending_start = self.next
        self.pending = bytearray()

    def open_dir(self, parent, name):
        d = Directory(self.allocate(1), 0 if parent.first_cluster == self.v.root_cluster else parent.first_cluster)
        parent.add(name, ATTR_DIR, d.first_cluster, 0)
        return d

    def close_dir(self, d):
        """The folder's clusters after its first, taken once its entries are in."""
        self.dirs.append(d)
        more = d.clusters_needed(self.v.cluster_bytes) - 1
        if more:
            last = d.first_cluster
            while self.fat[last] != EOC:
                last = self.fat[last]
            self.fat[last] = self.allocate(more)

    def chain(self, first):
        c = first
        while True:
            yield c
            if self.fat[c] == EOC:
                return
            c = self.fat[c]

    def delete(self, d, entry_offset, first_cluster):
        """What mdel leaves: 0xE5 over the first byte of every entry of the
        name (long-name entries and the short one), the chain freed."""
        offset = entry_offset
        while True:
            last = d.data[offset + 11] != ATTR_LFN
            d.data[offset] = 0xE5
            offset += 32
            if last:
                break
        for c in list(self.chain(first_cluster)):
            self.fat[c] = 0

    def finish(self):
        self.flush()
        v = self.v
        for d in self.dirs:
            data = bytes(d.data)
            for i, c in enumerate(self.chain(d.first_cluster)):
                piece = data[i * v.cluster_bytes : (i + 1) * v.cluster_bytes]
                if piece:
                    self.f.seek(v.cluster_offset(c))
                    self.f.write(piece)
        table = struct.pack(f"<{len(self.fat)}I", *self.fat)
        for copy in range(2):
            self.f.seek(v.fat_offset + copy * v.fat_sectors * v.sector_bytes)
            self.f.write(table)
        free = self.fat.count(0)  # entries 0 and 1 are never zero
        for sector in (v.fsinfo_sector, v.backup_sector + v.fsinfo_sector):
            self.f.seek(sector * v.sector_bytes + 0x1E8)
            self.f.write(struct.pack("<II", free, self.next - 1))
        self.f.close()


def main():
    img, count = sys.argv[1], int(sys.argv[2])
    tops = tree(count)
    # Room for the files' clusters (a file over 4 KiB takes two), the folders,
    # and as much free space again as the mtools builder leaves.
    cluster_bytes = 4096
    file_clusters = sum(-(-size // cluster_bytes) for _, subs in tops for _, files in subs for _, size in files)
    megabytes = max(count * 5 // 1024 + 320, (file_clusters + count // 40) * cluster_bytes // (1 << 20) * 11 // 10 + 64)
    with open(img, "wb") as f:
        f.truncate(megabytes << 20)
    subprocess.run(["mkfs.fat", "-F", "32", "-s", "8", "-n", "BENCH", img], check=True, stdout=subprocess.DEVNULL)
    v = Volume(img)
    assert v.cluster_bytes == cluster_bytes
    with open(img, "rb") as f:  # mkfs.fat's root: the volume label entry
        f.seek(v.cluster_offset(v.root_cluster))
        cluster = f.read(v.cluster_bytes)
        used = next(i for i in range(0, len(cluster), 32) if cluster[i] == 0)
        root_entries = cluster[:used]
    b = Builder(img, v)
    root = Directory(v.root_cluster, None, root_entries)
    doomed = []
    made = 0
    for top_name, subs in tops:
        top = b.open_dir(root, top_name)
        for sub_name, files in subs:
            sub = b.open_dir(top, sub_name)
            for name, size in files:
                first = b.allocate(-(-size // cluster_bytes), b"x" * size)
                offset = sub.add(name, ATTR_ARCHIVE, first, size)
                if made % 10 == 7:
                    doomed.append((sub, offset, first))
                made += 1
            b.close_dir(sub)
        b.close_dir(top)
    b.close_dir(root)
    for d, offset, first in doomed:
        b.delete(d, offset, first)
    b.finish()


if __name__ == "__main__":
    main()
