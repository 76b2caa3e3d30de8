// Boot sector parsing: the FAT type by the count of clusters, the layout
// from every field of the boot sector, and the usability tests on the
// primary and on the backup copy. The geometries are those formatters
// really make (mkfs.fat's defaults and options, Windows, floppies); real
// volumes of each are scanned in FatGeometryVolumesTest.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "fat/FatBootSector.h"

namespace tamsire {
namespace {

// The fields a case varies, in the order the aggregate initializers below fill them. Defaults give
// 512-byte sectors, one sector per cluster, one reserved sector, two FATs, 512 root entries and
// media F8. Both FAT sizes and rootCluster start at zero, so a case sets only the ones it needs:
// {512, 1, 1, 2, 224, 2880, 0xF0, 9} sets fat16Size 9 and leaves fat32Size and rootCluster at 0.
struct Bpb {
    uint16_t bytesPerSector = 512;
    uint8_t sectorsPerCluster = 1;
    uint16_t reserved = 1;
    uint8_t fats = 2;
    uint16_t rootEntries = 512;
    uint32_t totalSectors = 0;
    uint8_t media = 0xF8;
    uint16_t fat16Size = 0;
    uint32_t fat32Size = 0;
    uint32_t rootCluster = 0;
    bool signature = true;
};

// Lays each field at its boot sector offset, low byte first, over a zeroed sector that starts with
// the 0xEB jump byte; every byte not named here stays zero.
std::array<uint8_t, 512> MakeBootSector(const Bpb& c) {
    std::array<uint8_t, 512> b{};
    b[0] = 0xEB;
    auto put16 = [&](size_t at, uint16_t v) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); };
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    put16(0x0B, c.bytesPerSector);
    b[0x0D] = c.sectorsPerCluster;
    put16(0x0E, c.reserved);
    b[0x10] = c.fats;
    put16(0x11, c.rootEntries);
    // A total below 65536 goes in the 16-bit field at 0x13 and leaves 0x20 zero; a larger one,
    // such as 80000, goes only in the 32-bit field at 0x20.
    if (c.totalSectors < 0x10000) put16(0x13, uint16_t(c.totalSectors));
    else put32(0x20, c.totalSectors);
    b[0x15] = c.media;
    put16(0x16, c.fat16Size);
    put32(0x24, c.fat32Size);
    put32(0x2C, c.rootCluster);
    // With signature false, bytes 510 and 511 stay zero, which the backup-without-55-AA case
    // relies on.
    if (c.signature) b[510] = 0x55, b[511] = 0xAA;
    return b;
}

// clusters of 0 skips the count check; the two flags are the expected BootParamsUsable results
// with backup false and true.
struct BootCase {
    const char* what;
    Bpb bpb;
    FatType type;
    uint32_t clusters;  // expected count (0: not checked)
    bool usablePrimary;
    bool usableBackup;
};

TEST(FatBootSector, TypeByClusterCountAndUsability) {
    // Counts are the data sectors over sectors per cluster. For the 1.44M floppy: 224 entries * 32
    // / 512 = 14 root sectors, data starts at 1 + 2*9 + 14 = 33, and (2880 - 33) / 1 = 2847. For
    // FAT32 with 8 reserved sectors: 80000 - 8 - 2*620 = 78752.
    const BootCase cases[] = {
        {"1.44M floppy", {512, 1, 1, 2, 224, 2880, 0xF0, 9}, FatType::Fat12, 2847, true, false},
        {"720K floppy, media F9", {512, 2, 1, 2, 112, 1440, 0xF9, 3}, FatType::Fat12, 713, true, false},
        {"360K floppy, media FD", {512, 2, 1, 2, 112, 720, 0xFD, 2}, FatType::Fat12, 354, true, false},
        {"FAT16 whose FATs are 18 sectors", {512, 1, 1, 2, 512, 4400, 0xF8, 18}, FatType::Fat16, 4331, true, false},
        {"FAT16 of 1.5 GiB with 32 reserved sectors", {512, 64, 32, 2, 512, 3145728, 0xF8, 192}, FatType::Fat16,
         49145, true, false},
        {"FAT32 with 8 reserved sectors", {512, 1, 8, 2, 0, 80000, 0xF8, 0, 620, 2}, FatType::Fat32, 78752, true,
         true},
        {"FAT32 of 4096-byte sectors", {4096, 1, 8, 2, 0, 131072, 0xF8, 0, 128, 2}, FatType::Fat32, 130808, true,
         true},
        {"FAT32 with one FAT", {512, 1, 32, 1, 0, 80000, 0xF8, 0, 620, 2}, FatType::Fat32, 79348, true, true},
        {"600 GiB FAT32 with 153,600-sector FATs", {512, 64, 32, 2, 0, 1258291200, 0xF8, 0, 153600, 2},
         FatType::Fat32, 19655999, true, true},
        {"FAT32 layout with few clusters stays FAT32", {512, 1, 32, 2, 0, 40000, 0xF8, 0, 320, 2}, FatType::Fat32,
         39328, true, true},
        {"FAT32 backup without its 55 AA", {512, 8, 32, 2, 0, 800000, 0xF8, 0, 800, 2, false}, FatType::Fat32, 0,
         true, false},
        {"sector size 3000", {3000, 1, 1, 2, 512, 4400, 0xF8, 18}, FatType::Fat16, 0, false, false},
        {"3 sectors per cluster", {512, 3, 1, 2, 512, 20000, 0xF8, 200}, FatType::Fat16, 0, false, false},
        {"no FAT copy", {512, 4, 1, 0, 512, 20000, 0xF8, 200}, FatType::Fat16, 0, false, false},
        {"no media byte", {512, 4, 1, 2, 512, 20000, 0x12, 200}, FatType::Fat16, 0, false, false},
        {"FATs larger than the volume", {512, 8, 32, 2, 0, 80000, 0xF8, 0, 0xFFFFFFF, 2}, FatType::Fat32, 0, false,
         false},
        {"FAT32 root cluster 1", {512, 8, 32, 2, 0, 800000, 0xF8, 0, 800, 1}, FatType::Fat32, 0, false, false},
    };
    for (const BootCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto sector = MakeBootSector(c.bpb);
        const FatGeometry g = ParseFatBootSector(sector);
        EXPECT_EQ(g.Type(), c.type);
        if (c.clusters) {
            EXPECT_EQ(g.clusterCount, c.clusters);
        }
        EXPECT_EQ(g.bytesPerSector, c.bpb.bytesPerSector);
        EXPECT_EQ(g.numberOfFats, c.bpb.fats);
        EXPECT_EQ(g.sectorsPerFat, c.bpb.fat16Size ? c.bpb.fat16Size : c.bpb.fat32Size);
        // FAT32 keeps its root in a cluster, so no root sectors; otherwise the entries round up to
        // whole sectors, e.g. 512 * 32 / 512 = 32. The 3000-byte case is skipped, since the
        // formula assumes 512.
        if (c.type == FatType::Fat32) {
            EXPECT_EQ(g.rootDirSectors, 0u);
        } else if (c.bpb.bytesPerSector == 512) {
            EXPECT_EQ(g.rootDirSectors, (c.bpb.rootEntries * 32u + 511) / 512);
        }
        // In these cases only FAT32 layouts that keep their 55 AA pass as a backup; every FAT12
        // and FAT16 case fails there.
        EXPECT_EQ(BootParamsUsable(g, sector, false), c.usablePrimary);
        EXPECT_EQ(BootParamsUsable(g, sector, true), c.usableBackup);
    }
}

// FatCopyOffset(1) is the first copy, right after the 8 reserved sectors: 32768. Data follows the
// one FAT: (8 + 128) * 4096 = 557056. Cluster 2 is the first in the data, so cluster 5 is 3
// clusters of 8192 further on.
TEST(FatBootSector, OffsetsFollowSectorSizeAndFatCount) {
    // 4096-byte sectors, 8 reserved, one FAT of 128 sectors, 2 sectors per cluster.
    const auto sector = MakeBootSector({4096, 2, 8, 1, 0, 131072, 0xF8, 0, 128, 2});
    const FatGeometry g = ParseFatBootSector(sector);
    EXPECT_EQ(g.FatCopyOffset(1), 8u * 4096);
    EXPECT_EQ(g.DataOffset(), (8u + 128) * 4096);
    EXPECT_EQ(g.ClusterOffset(2), g.DataOffset());
    EXPECT_EQ(g.ClusterOffset(5), g.DataOffset() + 3 * 8192);
    EXPECT_EQ(g.ClusterBytes(), 8192u);
    // In the 512-byte units of scan files the same places.
    const FatGeometry u = g.In512Units();
    EXPECT_EQ(u.sectorsPerCluster, 16);
    EXPECT_EQ(u.reservedSectors, 64u);
    EXPECT_EQ(u.sectorsPerFat, 1024u);
    EXPECT_EQ(u.DataOffset(), g.DataOffset());
    EXPECT_EQ(u.ClusterOffset(9), g.ClusterOffset(9));
}

// A 100-byte buffer, shorter than a sector, and an all-zero sector must both parse without being
// usable.
TEST(FatBootSector, ShortOrEmptyInputIsUnusable) {
    const std::array<uint8_t, 100> tooShort{};
    EXPECT_FALSE(BootParamsUsable(ParseFatBootSector(tooShort), tooShort, false));
    const std::array<uint8_t, 512> zeros{};
    EXPECT_FALSE(BootParamsUsable(ParseFatBootSector(zeros), zeros, false));
}

}  // namespace
}  // namespace tamsire
