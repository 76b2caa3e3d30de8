#pragma once
// Tells the file system of a volume from its boot sector, for sources that
// come without one (image files given on the command line).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace tamsire {

// "NTFS" or "exFAT" when the boot sector carries their signature, "FAT12",
// "FAT16" or "FAT32" when it looks like a FAT boot sector, else "".
std::string ProbeFileSystem(std::span<const uint8_t> bootSector);

// The name of a file system we find but do not read ("ext4", "btrfs",
// "HFS+", ...), told by its magic; "" when none is recognised.
std::string ForeignFileSystem(uint8_t driveCode);

// Reads `count` bytes at byte `offset` of a volume; false when it cannot.
using VolumeBytesReader = std::function<bool(uint64_t offset, void* buffer, size_t count)>;

// Probes the boot sector of a volume read through `read`; when that names
// no file system, the backup boot sector a FAT32 volume keeps 6 sectors in
// (at each sector size it may have), or the backup boot region exFAT keeps
// 12 sectors in, stands in for a damaged primary.
std::string ProbeVolumeWith(const VolumeBytesReader& read);

// Probes the volume `driveCode` ("" when unreadable or unknown); when
// nothing is found, an NTFS backup boot sector in the volume's last sector
// names it.
std::string ProbeVolume(uint8_t driveCode);

}  // namespace tamsire
