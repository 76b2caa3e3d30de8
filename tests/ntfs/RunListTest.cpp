/*
 * Checks the run-list code: DecodeRuns turns NTFS mapping pairs into run records whose lengths are
 * scaled from clusters to sectors, keeping each stored offset, its byte width and a tag, and
 * returns the total sector count. ResolveRuns adds the offsets up into absolute sector extents,
 * and AppendRunRecordBytes packs one record.
 */
#include <gtest/gtest.h>

#include "ntfs/RunList.h"

namespace tamsire::ntfs {
namespace {

// Decodes from position 0 and, when asked, reports the total and where decoding stopped.
std::vector<NtfsRunRecord> Decode(std::vector<uint8_t> bytes, uint32_t spc, uint64_t* total = nullptr,
                                  size_t* end = nullptr) {
    std::vector<NtfsRunRecord> runs;
    size_t position = 0;
    const uint64_t t = DecodeRuns(bytes, position, spc, runs);
    if (total) *total = t;
    if (end) *end = position;
    return runs;
}

TEST(DecodeRuns, KeepsStoredOffsetsAndTagsAndScalesLengths) {
    // 8 clusters at 0x1234; a sparse run of 4; 2 clusters 0x10 back (negative).
    uint64_t total = 0;
    size_t end = 0;
    // Header 0x21 means 1 length byte and 2 offset bytes: 8 clusters × 8 = 64 sectors at 0x1234.
    // Header 0x01 has no offset, so it is a sparse run of 4 × 8 = 32. Header 0x11 gives 2 × 8 = 16
    // sectors at the signed byte 0xF0, which is -0x10. The total is 64 + 32 + 16 = 112.
    const auto runs = Decode({0x21, 0x08, 0x34, 0x12, 0x01, 0x04, 0x11, 0x02, 0xF0, 0x00}, 8, &total, &end);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0], (NtfsRunRecord{0, 64, 0x1234, 2, 'S'}));
    EXPECT_EQ(runs[1], (NtfsRunRecord{0, 32, 0, 0, 'M'}));
    EXPECT_EQ(runs[2], (NtfsRunRecord{0, 16, 0xF0, 1, 'M'}));
    EXPECT_EQ(total, 112u);
    EXPECT_EQ(end, 10u);  // past the terminating zero

    const auto extents = ResolveRuns(runs, 8);
    EXPECT_EQ(extents[0].startSector, 0x1234u * 8);
    EXPECT_TRUE(extents[1].hole);
    EXPECT_FALSE(extents[2].hole);
    EXPECT_EQ(extents[2].startSector, (0x1234u - 0x10) * 8);  // the sparse run moved nothing

    std::vector<uint8_t> packed;
    AppendRunRecordBytes(runs[0], packed);
    // The bytes show the packed order: a zero 4-byte field, length 64, offset 0x1234, each 4 bytes
    // little-endian, then width 2 and tag 'S'.
    EXPECT_EQ(packed, (std::vector<uint8_t>{0, 0, 0, 0, 64, 0, 0, 0, 0x34, 0x12, 0, 0, 2, 'S'}));
}

TEST(DecodeRuns, MalformedListsLeaveNoRuns) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"length size 5", {0x11, 0x01, 0x02, 0x15, 1, 0, 0, 0, 0, 0x01, 0x00}},
        {"length size 0", {0x10, 0x01, 0x00}},
        {"offset size 5", {0x51, 0x01, 1, 2, 3, 4, 5, 0x00}},
        {"runs off the end", {0x21, 0x08}},
        {"no terminating zero", {0x11, 0x01, 0x02}},
        {"more than 32 bits of sectors", {0x14, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}},
    };
    for (const Case& c : cases) {
        // A run already present before the call shows that a failed decode clears the whole
        // vector, not just the runs it added.
        std::vector<NtfsRunRecord> runs{{0, 8, 1, 1, 'S'}};  // earlier runs go too
        size_t position = 0;
        EXPECT_EQ(DecodeRuns(c.bytes, position, 8, runs), 0u) << c.what;
        EXPECT_TRUE(runs.empty()) << c.what;
    }
}

TEST(DecodeRuns, SecondArrayStartsCountingFromClusterZero) {
    std::vector<NtfsRunRecord> runs;
    std::vector<uint8_t> first{0x11, 0x04, 0x20, 0x00};
    std::vector<uint8_t> second{0x11, 0x04, 0x30, 0x00};
    size_t p = 0;
    DecodeRuns(first, p, 1, runs);
    p = 0;
    // The second call's first run is tagged 'S', so ResolveRuns restarts at cluster zero: 0x30,
    // not 0x20 + 0x30.
    DecodeRuns(second, p, 1, runs);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].tag, 'S');
    const auto extents = ResolveRuns(runs, 1);
    EXPECT_EQ(extents[1].startSector, 0x30u);
}

TEST(ResolveRuns, StartBeforeTheVolumeIsAHole) {
    // The 1-byte offset 0xE0 is -0x20, so the second run starts at 0x10 - 0x20 = -0x10.
    const auto extents = ResolveRuns({{0, 4, 0x10, 1, 'S'}, {0, 4, 0xE0, 1, 'M'}}, 1);  // 0x10 - 0x20 < 0
    EXPECT_TRUE(extents[1].hole);
}

}  // namespace
}  // namespace tamsire::ntfs
