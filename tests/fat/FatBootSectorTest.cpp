// Boot sector parsing: FAT type decision and the usability tests, on the
// primary and on the backup copy.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "fat/FatBootSector.h"

namespace tamsire {
namespace {

struct BootCase {
    const char* what;
    uint8_t sectorsPerCluster;
    uint16_t reserved;
    uint16_t fat16Size;
    uint32_t fat32Size;
    uint32_t rootCluster;
    FatType type;
    bool usablePrimary;
    bool usableBackup;
};

std::array<uint8_t, 512> MakeBootSector(const BootCase& c) {
    std::array<uint8_t, 512> b{};
    b[0x0D] = c.sectorsPerCluster;
    b[0x0E] = uint8_t(c.reserved);
    b[0x0F] = uint8_t(c.reserved >> 8);
    b[0x11] = 0x00;  // 512 root entries -> 32 sectors
    b[0x12] = 0x02;
    b[0x16] = uint8_t(c.fat16Size);
    b[0x17] = uint8_t(c.fat16Size >> 8);
    std::memcpy(&b[0x24], &c.fat32Size, 4);
    std::memcpy(&b[0x2C], &c.rootCluster, 4);
    return b;
}

TEST(FatBootSector, TypeAndUsability) {
    const BootCase cases[] = {
        {"FAT32 by its reserved sectors", 8, 32, 0, 1000, 2, FatType::Fat32, true, true},
        {"FAT12 by a small FAT", 1, 1, 9, 0, 0, FatType::Fat12, true, false},
        {"FAT16", 4, 1, 200, 0, 0, FatType::Fat16, true, true},
        {"FAT16 with 276 sectors per FAT", 4, 1, 276, 0, 0, FatType::Fat16, false, false},
        {"3 sectors per cluster", 3, 1, 200, 0, 0, FatType::Fat16, false, false},
        {"2 sectors per cluster: primary only", 2, 1, 200, 0, 0, FatType::Fat16, true, false},
        {"FAT32 FAT of 276 sectors", 8, 32, 0, 276, 2, FatType::Fat32, false, false},
        {"FAT32 FAT of 80000 sectors", 8, 32, 0, 80000, 2, FatType::Fat32, false, false},
        {"FAT32 root cluster 1", 8, 32, 0, 1000, 1, FatType::Fat32, false, false},
        {"FAT32 with a tiny 32-bit FAT is taken as FAT12", 8, 32, 0, 18, 2, FatType::Fat12, true, true},
    };
    for (const BootCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto sector = MakeBootSector(c);
        const FatBootParams p = ParseFatBootSector(sector);
        EXPECT_EQ(p.fatType, c.type);
        EXPECT_EQ(p.sectorsPerCluster, c.sectorsPerCluster);
        EXPECT_EQ(p.reservedSectors, c.reserved);
        if (c.type == FatType::Fat32) {
            EXPECT_EQ(p.rootDirSectors, 0u);
            EXPECT_EQ(p.rootCluster, c.rootCluster);
        } else if (c.reserved < 32) {
            EXPECT_EQ(p.rootDirSectors, 32u);
            EXPECT_EQ(p.rootCluster, 0u);
        }
        EXPECT_EQ(BootParamsUsable(p, false), c.usablePrimary);
        EXPECT_EQ(BootParamsUsable(p, true), c.usableBackup);
    }
}

TEST(FatBootSector, ShortOrEmptyInputIsUnusable) {
    const std::array<uint8_t, 100> tooShort{};
    EXPECT_FALSE(BootParamsUsable(ParseFatBootSector(tooShort), false));
    const std::array<uint8_t, 512> zeros{};
    EXPECT_FALSE(BootParamsUsable(ParseFatBootSector(zeros), false));
}

}  // namespace
}  // namespace tamsire
