// The FAT read a window at a time (what recovery uses when the scan's copy
// is not in memory) gives the same entries and free clusters as the whole
// copy the scan loads, while holding no more than one window.
#include <gtest/gtest.h>

#include "FatScanRun.h"
#include "fat/FatTable.h"
#include "support/Fixtures.h"

namespace tamsire::test {
namespace {

TEST(FatCopyReader, WindowedReadsAgreeWithTheWholeCopy) {
    for (const char* fixture : {"fat12.img", "fat16.img", "fat32.img"}) {
        SCOPED_TRACE(fixture);
        FatScanRun run(FixtureImage(fixture));
        ASSERT_TRUE(run.found);
        const CFatScanner& scanner = run.Scanner();
        const std::vector<uint8_t>& whole = scanner.fatBuffer;
        ASSERT_FALSE(whole.empty());
        const FatGeometry& g = scanner.Geometry();

        FatCopyReader windowed(scanner.driveCode, g, 1, 2);
        FatCopyReader inMemory(whole, g);
        ASSERT_TRUE(windowed.Readable());
        const uint32_t last = g.clusterCount + 1;
        // The next free cluster from every position, worked out backwards.
        std::vector<uint32_t> nextFree(size_t(last) + 2, 0);
        for (uint32_t c = last; c >= 2; --c) {
            uint32_t value = 1;
            const bool free = FatEntryValue(whole, g.fatType, c, value) && value == 0;
            nextFree[c] = free ? c : nextFree[c + 1];
        }
        size_t mismatches = 0;
        uint32_t freeCount = 0;
        for (uint32_t c = 2; c <= last; ++c) {
            uint32_t expected = 0, got = 0;
            const bool known = FatEntryValue(whole, g.fatType, c, expected);
            if (windowed.Value(c, got) != known || (known && got != expected)) ++mismatches;
            if (windowed.NextFree(c) != nextFree[c] || inMemory.NextFree(c) != nextFree[c]) ++mismatches;
            if (nextFree[c] == c) ++freeCount;
        }
        EXPECT_EQ(mismatches, 0u);
        EXPECT_GT(freeCount, 0u);
        // Walking the free clusters one after the other, as recovery does,
        // meets each of them once.
        uint32_t walked = 0;
        for (uint32_t c = windowed.NextFree(2); c != 0; c = windowed.NextFree(c + 1)) ++walked;
        EXPECT_EQ(walked, freeCount);
        EXPECT_LE(windowed.HeldBytes(), FatCopyReader::kWindowBytes);
    }
}

// A copy the source does not hold: nothing to read, no entries, no free
// clusters, and no crash.
TEST(FatCopyReader, UnreadableCopyGivesNothing) {
    FatScanRun run(FixtureImage("fat16.img"));
    ASSERT_TRUE(run.found);
    FatGeometry g = run.Scanner().Geometry();
    g.reservedSectors = 0xFFFFFF00u;  // far past the image's end
    FatCopyReader reader(run.Scanner().driveCode, g, 1, 0);
    EXPECT_FALSE(reader.Readable());
    uint32_t value = 0;
    EXPECT_FALSE(reader.Value(2, value));
    EXPECT_EQ(reader.NextFree(2), 0u);
}

}  // namespace
}  // namespace tamsire::test
