#include "FatBootSector.h"

#include <algorithm>

#include "FatBytes.h"

namespace tamsire {

namespace {

bool IsMediaByte(uint8_t b) { return b == 0xF0 || b >= 0xF8; }

bool IsPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Bytes one entry of each FAT type takes, times two (FAT12 entries are a
// byte and a half).
uint64_t FatEntryHalfBytes(uint8_t fatType) { return fatType == 0 ? 3 : fatType == 1 ? 4 : 8; }

}  // namespace

uint64_t FatGeometry::FatBytesInUse() const {
    const uint64_t needed = ((uint64_t(clusterCount) + 2) * FatEntryHalfBytes(fatType) + 1) / 2;
    return std::min(FatBytes(), needed);
}

FatGeometry FatGeometry::In512Units() const {
    FatGeometry g = *this;
    const uint32_t unit = bytesPerSector / 512;
    if (unit <= 1) return g;
    g.bytesPerSector = 512;
    g.sectorsPerCluster = uint32_t(sectorsPerCluster) * unit > 255 ? 0 : uint8_t(sectorsPerCluster * unit);
    g.reservedSectors = reservedSectors * unit;
    g.sectorsPerFat = sectorsPerFat * unit;
    g.rootDirSectors = rootDirSectors * unit;
    g.bootTotalSectors = bootTotalSectors * unit;
    return g;
}

uint32_t FatGeometry::CountClusters(uint64_t volumeBytes) const {
    if (bytesPerSector == 0 || sectorsPerCluster == 0) return 0;
    const uint64_t total = volumeBytes / bytesPerSector;
    const uint64_t meta = uint64_t(reservedSectors) + uint64_t(numberOfFats) * sectorsPerFat + rootDirSectors;
    if (total <= meta) return 0;
    const uint64_t clusters = (total - meta) / sectorsPerCluster;
    const uint64_t entries = FatBytes() * 2 / FatEntryHalfBytes(fatType);
    if (entries < 2) return 0;
    return uint32_t(std::min({clusters, entries - 2, uint64_t(kMaxFatClusters)}));
}

FatGeometry ParseFatBootSector(std::span<const uint8_t> sector, uint64_t volumeBytes) {
    FatGeometry g;
    if (sector.size() < 512) {
        g.bytesPerSector = 0;  // fails every usability test
        return g;
    }
    g.bytesPerSector = Le16(sector, 0x0B);
    g.sectorsPerCluster = sector[0x0D];
    g.reservedSectors = Le16(sector, 0x0E);
    g.numberOfFats = sector[0x10];
    const uint32_t rootEntries = Le16(sector, 0x11);
    g.mediaByte = sector[0x15];
    const uint32_t fat16Size = Le16(sector, 0x16);
    g.sectorsPerFat = fat16Size ? fat16Size : Le32(sector, 0x24);
    g.bootTotalSectors = Le16(sector, 0x13);
    if (g.bootTotalSectors == 0) g.bootTotalSectors = Le32(sector, 0x20);
    if (g.bootTotalSectors == 0 && g.bytesPerSector != 0) g.bootTotalSectors = volumeBytes / g.bytesPerSector;
    if (g.bytesPerSector != 0) g.rootDirSectors = (rootEntries * 32 + g.bytesPerSector - 1) / g.bytesPerSector;

    const uint64_t meta = uint64_t(g.reservedSectors) + uint64_t(g.numberOfFats) * g.sectorsPerFat + g.rootDirSectors;
    uint64_t clusters = 0;
    if (g.sectorsPerCluster != 0 && g.bootTotalSectors > meta) clusters = (g.bootTotalSectors - meta) / g.sectorsPerCluster;
    const bool fat32Layout = fat16Size == 0 && rootEntries == 0;
    if (fat32Layout || clusters >= kFat16ClusterLimit)
        g.fatType = static_cast<uint8_t>(FatType::Fat32);
    else
        g.fatType = static_cast<uint8_t>(clusters < kFat12ClusterLimit ? FatType::Fat12 : FatType::Fat16);
    if (g.fatType == static_cast<uint8_t>(FatType::Fat32)) {
        g.rootDirSectors = 0;  // a FAT32 reader has no fixed root area to leave out
        g.rootCluster = Le32(sector, 0x2C);
    }
    // A FAT copy can describe no more clusters than it has entries for; the
    // clusters past that are out of every chain's reach.
    g.clusterCount = g.CountClusters(g.bootTotalSectors * g.bytesPerSector);
    return g;
}

bool BootParamsUsable(const FatGeometry& g, std::span<const uint8_t> sector, bool backupCopy) {
    switch (g.bytesPerSector) {
        case 512: case 1024: case 2048: case 4096: break;
        default: return false;
    }
    if (!IsPowerOfTwo(g.sectorsPerCluster)) return false;
    if (g.reservedSectors == 0 || g.numberOfFats == 0 || g.sectorsPerFat == 0) return false;
    if (!IsMediaByte(g.mediaByte)) return false;
    // The FATs and the root area lie inside the volume, with room for at
    // least one data cluster after them.
    if (g.clusterCount == 0) return false;
    if (g.fatType == static_cast<uint8_t>(FatType::Fat32)) {
        if (!g.IsDataCluster(g.rootCluster)) return false;
    } else if (g.rootDirSectors == 0) {
        return false;  // FAT12/16 keep their root in a fixed area
    }
    if (backupCopy) {
        if (g.fatType != static_cast<uint8_t>(FatType::Fat32)) return false;
        if (sector.size() < 512 || sector[510] != 0x55 || sector[511] != 0xAA) return false;
    }
    return true;
}

bool HasMediaSignature(std::span<const uint8_t> fatStart) {
    return fatStart.size() >= 3 && IsMediaByte(fatStart[0]) && fatStart[1] == 0xFF && fatStart[2] == 0xFF;
}

}  // namespace tamsire
