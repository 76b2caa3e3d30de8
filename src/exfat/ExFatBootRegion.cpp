/*
 * Recognises, parses and checks an exFAT boot region. ParseExFatBootSector reads the geometry
 * fields of the first sector once LooksLikeExFatBootSector accepts it, then hands them to
 * CheckGeometry. CheckBootRegion adds the region-wide test: BootRegionChecksum over the first 11
 * sectors must equal every copy stored in sector 11. Each check returns at its first failed rule.
 */
#include "ExFatBootRegion.h"

#include <cstring>

#include "ExFatBytes.h"

namespace tamsire::exfat {

bool LooksLikeExFatBootSector(std::span<const uint8_t> s) {
    if (s.size() < 512) return false;
    // The jump instruction and the space-padded name must be exact; only the first 512 bytes are
    // examined here, whatever the sector size.
    if (s[0] != 0xEB || s[1] != 0x76 || s[2] != 0x90) return false;
    if (std::memcmp(s.data() + 3, "EXFAT   ", 8) != 0) return false;
    // Bytes 11..63 are where a FAT boot sector keeps its parameters; exFAT
    // keeps them zero so that FAT code never takes the volume for its own.
    for (size_t i = 11; i < 64; ++i)
        if (s[i] != 0) return false;
    return true;
}

bool CheckGeometry(const ExFatGeometry& g, std::string* why) {
    auto fail = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    // Sector sizes run from 512 to 4096 bytes. The cluster shift is then capped so that both
    // shifts together stay at or under 25 (2^25 bytes): at shift 9 it may be at most 16, so 65536
    // sectors per cluster.
    if (g.bytesPerSectorShift < 9 || g.bytesPerSectorShift > 12) return fail("bytes per sector out of range");
    if (g.sectorsPerClusterShift > 25 - g.bytesPerSectorShift) return fail("cluster size above 32 MiB");
    if (g.numberOfFats != 1 && g.numberOfFats != 2) return fail("number of FATs neither 1 nor 2");
    // Only the major version byte is checked: 0x0100 passes and 0x0200 fails.
    if (g.revision >> 8 != 1) return fail("unknown file system revision");
    // The 1 MiB minimum is expressed in sectors: 2048 at shift 9, 256 at shift 12.
    if (g.volumeLength < (uint64_t(1) << 20) >> g.bytesPerSectorShift) return fail("volume shorter than 1 MiB");
    // Sectors 0..23 hold the main and backup boot regions, 12 sectors each.
    if (g.fatOffset < 24) return fail("FAT inside the boot regions");
    // The highest data cluster number is clusterCount + 1, so this keeps it below
    // kMaxClusterCount.
    if (g.clusterCount == 0 || g.clusterCount > kMaxClusterCount - 2) return fail("cluster count out of range");
    // Every cluster needs its 4-byte FAT entry, the first two included.
    const uint64_t fatBytes = uint64_t(g.fatLength) << g.bytesPerSectorShift;
    // Example: 1000 clusters need 4008 bytes, so with 512-byte sectors fatLength must be at least
    // 8.
    if (fatBytes < (uint64_t(g.clusterCount) + 2) * 4) return fail("FAT too short for the cluster count");
    const uint64_t fatsEnd = uint64_t(g.fatOffset) + uint64_t(g.fatLength) * g.numberOfFats;
    if (g.clusterHeapOffset < fatsEnd) return fail("cluster heap overlaps the FAT");
    // All of these values are in sectors: the heap spans clusterCount << sectorsPerClusterShift of
    // them.
    const uint64_t heapEnd = uint64_t(g.clusterHeapOffset) + (uint64_t(g.clusterCount) << g.sectorsPerClusterShift);
    if (heapEnd > g.volumeLength) return fail("cluster heap beyond the volume's end");
    if (!g.IsDataCluster(g.rootCluster)) return fail("root directory cluster out of range");
    return true;
}

std::optional<ExFatGeometry> ParseExFatBootSector(std::span<const uint8_t> s, std::string* why) {
    auto fail = [why](const char* reason) -> std::optional<ExFatGeometry> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (!LooksLikeExFatBootSector(s)) return fail("no exFAT boot sector");
    if (s[510] != 0x55 || s[511] != 0xAA) return fail("boot signature missing");
    ExFatGeometry g;
    g.partitionOffset = Le64(s, 0x40);
    g.volumeLength = Le64(s, 0x48);
    g.fatOffset = Le32(s, 0x50);
    g.fatLength = Le32(s, 0x54);
    g.clusterHeapOffset = Le32(s, 0x58);
    g.clusterCount = Le32(s, 0x5C);
    g.rootCluster = Le32(s, 0x60);
    g.serialNumber = Le32(s, 0x64);
    g.revision = Le16(s, 0x68);
    g.volumeFlags = Le16(s, 0x6A);
    g.bytesPerSectorShift = s[0x6C];
    g.sectorsPerClusterShift = s[0x6D];
    g.numberOfFats = s[0x6E];

    if (!CheckGeometry(g, why)) return std::nullopt;
    return g;
}

uint32_t BootRegionChecksum(std::span<const uint8_t> region, uint32_t bytesPerSector) {
    uint32_t sum = 0;
    // Eleven sectors, e.g. 5632 bytes at 512 bytes per sector; a shorter span is summed only as
    // far as it goes.
    const size_t length = size_t(bytesPerSector) * kChecksumSectorIndex;
    for (size_t i = 0; i < length && i < region.size(); ++i) {
        // Bytes 106 and 107 are VolumeFlags and byte 112 is PercentInUse (offsets 0x6A, 0x6B and
        // 0x70).
        if (i == 106 || i == 107 || i == 112) continue;
        // A 32-bit rotate right by one, then the byte is added.
        sum = ((sum & 1) ? 0x80000000u : 0u) + (sum >> 1) + region[i];
    }
    return sum;
}

std::optional<ExFatGeometry> CheckBootRegion(std::span<const uint8_t> region, uint32_t bytesPerSector) {
    if (region.size() < size_t(bytesPerSector) * kBootRegionSectors) return std::nullopt;
    auto geometry = ParseExFatBootSector(region.first(bytesPerSector));
    // A region read with the wrong sector size is rejected even when its boot sector parses.
    if (!geometry || geometry->BytesPerSector() != bytesPerSector) return std::nullopt;
    const uint32_t sum = BootRegionChecksum(region, bytesPerSector);
    const auto checksumSector = region.subspan(size_t(bytesPerSector) * kChecksumSectorIndex, bytesPerSector);
    // The checksum sector repeats the sum every 4 bytes, 128 times at 512 bytes per sector, and
    // every copy must match.
    for (size_t at = 0; at + 4 <= checksumSector.size(); at += 4)
        if (Le32(checksumSector, at) != sum) return std::nullopt;
    return geometry;
}

}  // namespace tamsire::exfat
