#!/usr/bin/env python3
"""Prints where an NTFS volume's MFT lies: one "OFFSET LENGTH" line (bytes
from the start of IMG) per run of $MFT's data, in the order of the file.

    ntfs-mft-extents.py IMG

ntfs-bench.sh reads these with dd as the floor of a scan that reads every
MFT record once: the volume's MFT read sequentially, nothing parsed.
"""
import struct
import sys


def main():
    with open(sys.argv[1], "rb") as f:
        boot = f.read(512)
        sector_bytes, cluster_sectors = struct.unpack_from("<HB", boot, 11)
        cluster_bytes = sector_bytes * cluster_sectors
        mft_cluster = struct.unpack_from("<Q", boot, 48)[0]
        per_record = struct.unpack_from("<b", boot, 64)[0]
        record_bytes = per_record * cluster_bytes if per_record > 0 else 1 << -per_record
        f.seek(mft_cluster * cluster_bytes)
        record = bytearray(f.read(record_bytes))
    if record[:4] != b"FILE":
        sys.exit("record 0 of the MFT is not a FILE record")
    # Undo the update sequence: the last two bytes of each sector are kept
    # in the array after the record's header.
    usa_offset, usa_count = struct.unpack_from("<HH", record, 4)
    for i in range(1, usa_count):
        end = i * sector_bytes
        record[end - 2 : end] = record[usa_offset + 2 * i : usa_offset + 2 * i + 2]
    at = struct.unpack_from("<H", record, 20)[0]
    while at + 16 <= len(record):
        kind, length = struct.unpack_from("<II", record, at)
        if kind == 0xFFFFFFFF or length == 0:
            break
        if kind == 0x80 and record[at + 8] == 1 and record[at + 9] == 0:  # unnamed non-resident $DATA
            print_runs(record, at + struct.unpack_from("<H", record, at + 32)[0], cluster_bytes)
            return
        at += length
    sys.exit("no $DATA attribute in record 0 of the MFT")


def print_runs(record, at, cluster_bytes):
    cluster = 0
    while record[at]:
        length_bytes, offset_bytes = record[at] & 0x0F, record[at] >> 4
        count = int.from_bytes(record[at + 1 : at + 1 + length_bytes], "little")
        delta = int.from_bytes(record[at + 1 + length_bytes : at + 1 + length_bytes + offset_bytes], "little",
                               signed=True)
        at += 1 + length_bytes + offset_bytes
        if offset_bytes == 0:  # sparse: nothing on disk
            continue
        cluster += delta
        print(cluster * cluster_bytes, count * cluster_bytes)


if __name__ == "__main__":
    main()
