#pragma once
// Reads the partition table of a whole-disk image (or disk): an MBR with its
// primary and logical partitions, or a GPT. A `dd` of a USB stick is the
// usual case; each partition can then be scanned as a volume at its offset.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scan/ByteSource.h"

namespace tamsire {

struct PartitionEntry {
    int number = 0;            // as fdisk numbers them: 1-4 primary, 5+ logical; GPT from 1
    uint64_t byteOffset = 0;   // start inside the disk
    uint64_t byteLength = 0;
    std::string typeText;      // "MBR 0x0C" or "GPT Microsoft basic data"
    uint32_t sectorSize = 512; // the unit the table counts in (4096 on a 4Kn disk)
};

// Reads `byteCount` bytes at byte `offset`; false when they are not all there.
using DiskReader = std::function<bool(uint64_t offset, void* buffer, size_t byteCount)>;

// The partitions of a disk of `diskBytes` bytes whose logical sectors are
// `sectorSize` bytes (the unit of the table's numbers), in table order. A
// disk image seldom says its sector size: when the table read in
// `sectorSize` units points at no file system we know and read in the
// other common size (512 or 4096) it does, the other size is taken; a GPT
// is looked for at byte 4096 as well as at 512.
// Empty when sector 0 holds no partition table (a volume image, for
// instance). Entries that reach past the disk's end are cut to it; empty or
// out-of-disk entries are left out. Never reads outside [0, diskBytes).
std::vector<PartitionEntry> ReadPartitionTable(const DiskReader& read, uint64_t diskBytes, uint32_t sectorSize = 512);

// The same for a source (a file, device or disk image container); the path
// forms open it read-only through the installed source opener.
std::vector<PartitionEntry> ReadPartitionTableOf(ByteSource& source);
std::vector<PartitionEntry> ReadPartitionTableOf(const std::string& path);

// The size in bytes of an image file, block device or container's disk (0
// when unknown or it cannot be opened).
uint64_t SourceBytes(const std::string& path);

// The file system whose boot sector sits at `byteOffset` of the source
// ("FAT16", "NTFS", ...; "" when none is recognised or it cannot be read).
std::string ProbeFileSystemAt(ByteSource& source, uint64_t byteOffset);
std::string ProbeFileSystemAt(const std::string& path, uint64_t byteOffset);

// True when sector 0 of the source is itself a FAT or NTFS boot sector: the
// source is one volume, whatever partition-like bytes its sector 0 holds.
bool IsVolumeImage(ByteSource& source);
bool IsVolumeImage(const std::string& path);

}  // namespace tamsire
