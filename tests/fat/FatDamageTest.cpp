// Volumes that cannot be scanned, and corrupt bytes anywhere in the
// metadata: a clear failure or a partial tree, never a crash or a hang.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "FatScanRun.h"
#include "scan/Strings.h"
#include "scan/TextUtil.h"
#include "support/Fixtures.h"

namespace tamsire::test {
namespace {

std::vector<uint8_t> Le32Bytes(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

TEST(FatDamage, UnusableVolumesEndTheProcessWithAFailure) {
    struct Case {
        const char* what;
        const char* base;
        std::vector<std::pair<uint64_t, std::vector<uint8_t>>> patches;
        bool treeStarted;  // the "Creating directory tree" row was written
    };
    const std::vector<uint8_t> zeroSector(512, 0);
    const Case cases[] = {
        {"no boot sector at all", "fat12.img", {{0, zeroSector}}, false},
        {"primary gone, backup without its 55 AA signature", "fat32-badboot.img", {{6 * 512 + 510, {0, 0}}}, false},
        {"3 sectors per cluster and no backup boot sector", "fat16.img", {{0x0D, {3}}}, false},
        {"FAT32 root cluster past the volume", "fat32.img",
         {{0x2C, Le32Bytes(0x0FFFFFF0)}, {6 * 512 + 0x2C, Le32Bytes(0x0FFFFFF0)}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string image = CopyImage(FixtureImage(c.base));
        for (const auto& [offset, bytes] : c.patches) PatchFile(image, offset, bytes);
        FatScanRun run(image);
        EXPECT_FALSE(run.found);
        EXPECT_TRUE(run.host.Entries().Empty());
        ASSERT_EQ(run.host.messages.size(), 1u);
        EXPECT_EQ(run.host.messages[0], LoadString(IDS_INVALID_DRIVE));
        const auto rows = run.LogRows();
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back(), "|" + ToUtf8(LoadString(IDS_INVALID_DRIVE)) + "|Process failed|6");
        EXPECT_EQ(rows.size() > 1 && rows[rows.size() - 2].rfind("Creating directory tree|", 0) == 0, c.treeStarted);
        EXPECT_EQ(run.app.m_bBusy, 0);
        EXPECT_EQ(run.app.m_bProcessDone, 1);
        EXPECT_FALSE(run.host.hasProgress);
    }
}

TEST(FatDamage, NoFatSignatureMeansNoVolume) {
    // Without a media signature on either FAT copy the boot sector is not
    // trusted (nor is the backup, which names the same copies).
    const std::string image = CopyImage(FixtureImage("fat32.img"));
    uint32_t spf = 0;
    {
        std::ifstream in(image, std::ios::binary);
        in.seekg(0x24);
        in.read(reinterpret_cast<char*>(&spf), 4);  // little-endian, as is this machine
    }
    ASSERT_GT(spf, 276u);
    PatchFile(image, 32 * 512, {0, 0, 0});
    PatchFile(image, (32 + spf) * 512, {0, 0, 0});
    FatScanRun run(image);
    EXPECT_FALSE(run.found);
    EXPECT_EQ(run.host.messages.size(), 1u);

    // One copy with a signature is enough: it is the one loaded.
    const std::string second = CopyImage(FixtureImage("fat16.img"));
    PatchFile(second, 4 * 512, {0, 0, 0});  // copy 1 of fat16.img starts after 4 reserved sectors
    FatScanRun copy2(second);
    ASSERT_TRUE(copy2.found);
    EXPECT_EQ(copy2.Scanner().linkingMode, kLinkFatCopy2);
    EXPECT_EQ(copy2.LogRows()[0], "|Loading FAT 2|Process started|4");
    FatScanRun sound(FixtureImage("fat16.img"));
    EXPECT_EQ(copy2.Rows(), sound.Rows());
}

// Random bytes over the boot sector, the FATs and the first directories.
// Run under the sanitizers, this is where an out-of-bounds read would show.
TEST(FatDamage, RandomCorruptionNeverCrashes) {
    std::mt19937 random(20240517);
    for (const char* base : {"fat12.img", "fat16.img", "fat32.img", "dftt/6-fat-undel.dd"}) {
        SCOPED_TRACE(base);
        const std::string image = CopyImage(FixtureImage(base));
        std::vector<char> original(std::min<uint64_t>(std::filesystem::file_size(image), 600 * 1024));
        {
            std::ifstream in(image, std::ios::binary);
            in.read(original.data(), std::streamsize(original.size()));
        }
        for (int round = 0; round < 40; ++round) {
            std::vector<char> damaged = original;
            const int flips = 1 + int(random() % 64);
            for (int i = 0; i < flips; ++i) {
                // Most flips land in the first 64 KiB, where the metadata is dense.
                const size_t span = (random() % 4 == 0) ? damaged.size() : std::min<size_t>(damaged.size(), 65536);
                damaged[random() % span] = char(random());
            }
            {
                std::fstream out(image, std::ios::in | std::ios::out | std::ios::binary);
                out.write(damaged.data(), std::streamsize(damaged.size()));
            }
            FatScanRun run(image);
            EXPECT_EQ(run.app.m_bBusy, 0);
            if (run.found) {
                EXPECT_EQ(run.Scanner().totals.entryCount, run.host.Entries().Size());
            }
        }
    }
}

}  // namespace
}  // namespace tamsire::test
