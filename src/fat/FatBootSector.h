#pragma once
// Reading the parameters of a FAT boot sector and judging whether they are
// usable. Pure functions over the 512 bytes: no disk access here.

#include <cstdint>
#include <span>

namespace tamsire {

enum class FatType : uint8_t { Fat12 = 0, Fat16 = 1, Fat32 = 2 };

struct FatBootParams {
    FatType fatType = FatType::Fat12;
    uint8_t sectorsPerCluster = 0;     // byte 0x0D
    uint32_t reservedSectors = 0;      // 0x0E
    uint32_t rootDirSectors = 0;       // root-entry count at 0x11 / 16; 0 on FAT32
    uint32_t sectorsPerFat = 0;        // 0x16, or 0x24 on FAT32
    uint32_t rootCluster = 0;          // FAT32: 0x2C
    uint64_t bootTotalSectors = 0;     // 0x13, or 0x20 when that is 0
};

// Decodes a boot sector. The FAT type follows the volume's layout habits:
// 32 or more reserved sectors means FAT32, and a FAT of 18 sectors or fewer
// can only be FAT12. Shorter input than 512 bytes reads as zeros.
FatBootParams ParseFatBootSector(std::span<const uint8_t> sector);

// The plausibility tests a boot sector must pass before we trust it. The
// backup boot sector is held to a stricter cluster size: 1 and 2 sectors per
// cluster are refused there, since a stray sector 6 full of noise passes the
// other tests far too easily with them.
bool BootParamsUsable(const FatBootParams& params, bool backupCopy);

}  // namespace tamsire
