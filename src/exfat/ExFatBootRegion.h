#pragma once
// The exFAT boot region: the boot sector's geometry, checked against itself
// and against the boot checksum sector. The main region lies at sector 0,
// the backup at sector 12; both are 12 sectors long.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tamsire::exfat {

inline constexpr uint32_t kBootRegionSectors = 12;
inline constexpr uint32_t kChecksumSectorIndex = 11;
// Cluster numbers at and above this are markers, never data clusters.
inline constexpr uint32_t kMaxClusterCount = 0xFFFFFFF5u;

struct ExFatGeometry {
    uint64_t partitionOffset = 0;  // sectors; informational only
    uint64_t volumeLength = 0;     // sectors
    uint32_t fatOffset = 0;        // sectors from the volume's start
    uint32_t fatLength = 0;        // sectors of one FAT
    uint32_t clusterHeapOffset = 0;
    uint32_t clusterCount = 0;     // data clusters: numbers 2 .. clusterCount + 1
    uint32_t rootCluster = 0;
    uint32_t serialNumber = 0;
    uint16_t revision = 0;
    uint16_t volumeFlags = 0;
    uint8_t bytesPerSectorShift = 0;     // 9 .. 12
    uint8_t sectorsPerClusterShift = 0;  // cluster at most 32 MiB
    uint8_t numberOfFats = 0;            // 1, or 2 on TexFAT

    uint32_t BytesPerSector() const { return 1u << bytesPerSectorShift; }
    uint64_t ClusterBytes() const { return uint64_t(1) << (bytesPerSectorShift + sectorsPerClusterShift); }
    // Which FAT and bitmap are in use: the ActiveFat bit of the flags.
    uint8_t ActiveFat() const { return numberOfFats == 2 ? uint8_t(volumeFlags & 1) : 0; }
    uint64_t FatByteOffset() const {
        return (uint64_t(fatOffset) + uint64_t(ActiveFat()) * fatLength) << bytesPerSectorShift;
    }
    bool IsDataCluster(uint32_t cluster) const {
        return cluster >= 2 && uint64_t(cluster) <= uint64_t(clusterCount) + 1;
    }
    uint64_t ClusterByteOffset(uint32_t cluster) const {
        return (uint64_t(clusterHeapOffset) << bytesPerSectorShift) + uint64_t(cluster - 2) * ClusterBytes();
    }
};

// True when the sector starts like an exFAT boot sector (jump, name and the
// must-be-zero field); used to tell the file system before any checking.
bool LooksLikeExFatBootSector(std::span<const uint8_t> sector);

// The fields checked against each other and the limits exFAT sets: sector
// and cluster sizes, FAT and cluster heap inside the volume, a FAT entry for
// every cluster, the root in the heap. False says why in `why`.
bool CheckGeometry(const ExFatGeometry& geometry, std::string* why = nullptr);

// Parses and checks the boot sector's fields against each other. Nothing
// when a field is out of range; `why` then says which (for the log).
std::optional<ExFatGeometry> ParseExFatBootSector(std::span<const uint8_t> sector, std::string* why = nullptr);

// The boot checksum over the first 11 sectors of a region (VolumeFlags and
// PercentInUse left out, since they change without a new checksum).
uint32_t BootRegionChecksum(std::span<const uint8_t> region, uint32_t bytesPerSector);

// A whole region (12 sectors of `bytesPerSector`): a sound boot sector
// whose sector size matches and a checksum sector that repeats the checksum.
std::optional<ExFatGeometry> CheckBootRegion(std::span<const uint8_t> region, uint32_t bytesPerSector);

}  // namespace tamsire::exfat
