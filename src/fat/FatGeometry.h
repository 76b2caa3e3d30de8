#pragma once
// Where everything of a FAT volume lies: the one description of its layout
// that the scanner, recovery and scan files share. All numbers are in the
// volume's own sectors (bytesPerSector each); the functions give byte
// offsets into the opened volume, so nothing here assumes 512-byte sectors.

#include <cstdint>

namespace tamsire {

enum class FatType : uint8_t { Fat12 = 0, Fat16 = 1, Fat32 = 2 };

// Data clusters of a FAT12 volume number below this, FAT16 below the next;
// from there on the volume is FAT32 (Microsoft's rule: the count of
// clusters alone decides the type).
inline constexpr uint64_t kFat12ClusterLimit = 4085;
inline constexpr uint64_t kFat16ClusterLimit = 65525;
// The largest cluster number a 28-bit FAT32 entry can hold a chain through.
inline constexpr uint32_t kMaxFatClusters = 0x0FFFFFF5u;

struct FatGeometry {
    uint32_t bytesPerSector = 512;     // 0x0B: 512, 1024, 2048 or 4096
    uint8_t sectorsPerCluster = 0;     // 0x0D
    uint8_t fatType = 0;               // FatType: 0 FAT12, 1 FAT16, 2 FAT32
    uint8_t numberOfFats = 2;          // 0x10
    uint8_t mediaByte = 0xF8;          // 0x15
    uint32_t reservedSectors = 0;      // 0x0E: sectors before the first FAT copy
    uint32_t sectorsPerFat = 0;        // 0x16, or 0x24 when that is 0
    uint32_t rootDirSectors = 0;       // the FAT12/16 fixed root area; 0 on FAT32
    uint32_t rootCluster = 0;          // FAT32: 0x2C
    uint32_t clusterCount = 0;         // data clusters: numbers 2 .. clusterCount + 1
    uint64_t bootTotalSectors = 0;     // 0x13, or 0x20 when that is 0
    uint32_t volumeStart = 0;          // 512-byte units from the opened volume's start to the boot sector

    FatType Type() const { return static_cast<FatType>(fatType); }
    uint64_t VolumeByteStart() const { return uint64_t(volumeStart) * 512; }
    uint64_t ClusterBytes() const { return uint64_t(sectorsPerCluster) * bytesPerSector; }
    // The whole of one FAT copy as the boot sector sizes it.
    uint64_t FatBytes() const { return uint64_t(sectorsPerFat) * bytesPerSector; }
    // The part of a FAT copy that holds entries for clusters 0 .. clusterCount + 1:
    // never more than the copy, and never more than those entries need (a
    // boot sector may give a FAT far larger than its volume uses).
    uint64_t FatBytesInUse() const;
    // Byte offset of FAT copy `copy` (1-based).
    uint64_t FatCopyOffset(int copy) const {
        return VolumeByteStart() + (uint64_t(reservedSectors) + uint64_t(copy - 1) * sectorsPerFat) * bytesPerSector;
    }
    uint64_t RootAreaOffset() const {
        return VolumeByteStart() + (uint64_t(reservedSectors) + uint64_t(numberOfFats) * sectorsPerFat) * bytesPerSector;
    }
    uint64_t RootAreaBytes() const { return uint64_t(rootDirSectors) * bytesPerSector; }
    uint64_t DataOffset() const { return RootAreaOffset() + RootAreaBytes(); }
    // Byte offset of data cluster `cluster` (>= 2).
    uint64_t ClusterOffset(uint32_t cluster) const { return DataOffset() + (uint64_t(cluster) - 2) * ClusterBytes(); }
    bool IsDataCluster(uint32_t cluster) const {
        return cluster >= 2 && uint64_t(cluster) <= uint64_t(clusterCount) + 1;
    }
    // The same layout counted in 512-byte units, as scan files store it
    // (sectors per cluster 0 when a cluster holds more than 255 units).
    FatGeometry In512Units() const;
    // The data clusters the layout leaves room for in `volumeBytes`, bounded
    // by what one FAT copy can describe.
    uint32_t CountClusters(uint64_t volumeBytes) const;
    // The value at and above which a FAT entry ends a chain.
    uint32_t EndOfChainMark() const {
        return fatType == 0 ? 0xFF8u : fatType == 1 ? 0xFFF8u : 0x0FFFFFF8u;
    }
};

}  // namespace tamsire
