#pragma once
// Reading the layout of a FAT volume from its boot sector and judging
// whether it is usable. Pure functions over the boot sector's bytes: no
// disk access here.

#include <cstdint>
#include <span>

#include "FatGeometry.h"

namespace tamsire {

// Offset of the backup boot sector of FAT32 volumes, in the volume's sectors
// (where every formatter puts it; the field at 0x32 names it too).
inline constexpr uint32_t kBackupBootSector = 6;

// Decodes a boot sector into a geometry. The FAT type follows from the count
// of data clusters: under 4085 FAT12, under 65525 FAT16, else FAT32. A boot
// sector laid out for FAT32 (no 16-bit FAT size, no fixed root) is FAT32
// whatever its count, since it has no root area a FAT12/16 reader could use.
// `volumeBytes` (the size of the opened volume) stands in for a boot sector
// that gives no total. Input shorter than 512 bytes reads as zeros.
FatGeometry ParseFatBootSector(std::span<const uint8_t> sector, uint64_t volumeBytes = 0);

// The plausibility tests a boot sector must pass before we trust it: a
// sector size of 512 to 4096 bytes, a power-of-two cluster size, at least
// one FAT copy and one reserved sector, a media byte (F0, F8 to FF), the
// FATs and the root area inside the volume, and on FAT32 a root cluster
// among the data clusters. The backup copy, which only FAT32 has, must also
// be a FAT32 boot sector and end with the 55 AA signature: a stray sector of
// noise at its place should not pass.
bool BootParamsUsable(const FatGeometry& geometry, std::span<const uint8_t> sector, bool backupCopy);

// True for the first bytes of a FAT copy: the media byte (F0 or F8 to FF)
// followed by FF FF.
bool HasMediaSignature(std::span<const uint8_t> fatStart);

}  // namespace tamsire
