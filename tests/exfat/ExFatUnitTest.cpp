// The small exFAT parsers on their own: time stamps, checksums, entry sets.
#include <gtest/gtest.h>

#include <vector>

#include "exfat/ExFatBootRegion.h"
#include "exfat/ExFatEntrySet.h"
#include "exfat/ExFatTime.h"
#include "drives/ScanStart.h"
#include "scan/EntryFormat.h"
#include "scan/VolumeProbe.h"

namespace tamsire::exfat {
namespace {

uint32_t Stamp(int year, int month, int day, int hour, int minute, int second) {
    return uint32_t(year - 1980) << 25 | uint32_t(month) << 21 | uint32_t(day) << 16 | uint32_t(hour) << 11 |
           uint32_t(minute) << 5 | uint32_t(second / 2);
}

TEST(ExFatTime, LocalTimeTenMillisecondsAndOffset) {
    struct Case {
        uint32_t stamp;
        uint8_t tenMs, utcOffset;
        const char* shown;  // UTC, as the file list shows it
    };
    const Case cases[] = {
        {Stamp(2024, 2, 29, 13, 5, 2), 0, 0x00, "29-02-2024 13:05:02"},         // no offset: taken as it stands
        {Stamp(2024, 2, 29, 13, 5, 2), 150, 0x00, "29-02-2024 13:05:03"},       // +1.5 s
        {Stamp(2024, 2, 29, 1, 0, 0), 0, 0x80 | 8, "28-02-2024 23:00:00"},     // UTC+2: two hours earlier
        {Stamp(2024, 3, 1, 0, 30, 0), 0, 0x80 | 0x7C, "01-03-2024 01:30:00"},  // UTC-1 (-4 steps)
        {Stamp(1980, 1, 1, 0, 0, 0), 0, 0x00, "01-01-1980 00:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFileTimeDateTime(ExFatToFileTime(c.stamp, c.tenMs, c.utcOffset)), c.shown) << c.shown;
    // Not dates at all: month 0, day 0, 30 February, hour 24.
    for (uint32_t bad : {Stamp(2020, 0, 1, 0, 0, 0), Stamp(2020, 1, 0, 0, 0, 0), Stamp(2021, 2, 29, 0, 0, 0),
                         Stamp(2020, 1, 1, 24, 0, 0)})
        EXPECT_EQ(ExFatToFileTime(bad, 0, 0), 0u);
}

// Builds a set of a File, a Stream Extension and one File Name entry with a
// correct checksum.
std::vector<uint8_t> MakeSet(const std::u16string& name, bool deleted) {
    std::vector<uint8_t> set(96, 0);
    set[0] = 0x85;
    set[1] = 2;
    set[4] = 0x20;
    set[32] = 0xC0;
    set[33] = 0x01;
    set[35] = uint8_t(name.size());
    set[32 + 20] = 9;    // first cluster
    set[32 + 24] = 100;  // data length
    set[32 + 8] = 100;   // valid data length
    set[64] = 0xC1;
    for (size_t i = 0; i < name.size(); ++i) set[64 + 2 + 2 * i] = uint8_t(name[i]);
    const uint16_t sum = EntrySetChecksum(set, false);
    set[2] = uint8_t(sum);
    set[3] = uint8_t(sum >> 8);
    if (deleted)
        for (size_t at = 0; at < set.size(); at += 32) set[at] &= 0x7F;
    return set;
}

TEST(ExFatEntrySet, ChecksumWithInUseBitsRestored) {
    for (bool deleted : {false, true}) {
        std::vector<uint8_t> set = MakeSet(u"a.txt", deleted);
        FileEntrySet out;
        ASSERT_EQ(ReadFileEntrySet(set, 0, out), SetCheck::Good) << deleted;
        EXPECT_EQ(out.name, u"a.txt");
        EXPECT_EQ(out.deleted, deleted);
        EXPECT_EQ(out.firstCluster, 9u);
        EXPECT_EQ(out.dataLength, 100u);

        std::vector<uint8_t> damaged = set;
        damaged[64 + 2] ^= 1;  // one letter of the name
        EXPECT_EQ(ReadFileEntrySet(damaged, 0, out), SetCheck::BadChecksum);
    }
    // A deleted set whose name entry is in use again was partly overwritten.
    std::vector<uint8_t> mixed = MakeSet(u"b.txt", true);
    mixed[64] = 0xC1;
    FileEntrySet out;
    EXPECT_EQ(ReadFileEntrySet(mixed, 0, out), SetCheck::Malformed);
    // A set cut by the end of the directory data.
    std::vector<uint8_t> cut = MakeSet(u"c.txt", false);
    cut.resize(64);
    EXPECT_EQ(ReadFileEntrySet(cut, 0, out), SetCheck::Malformed);
    // A name longer than its name entries hold.
    std::vector<uint8_t> longName = MakeSet(u"d.txt", false);
    longName[35] = 16;
    EXPECT_EQ(ReadFileEntrySet(longName, 0, out), SetCheck::Malformed);
}

}  // namespace
}  // namespace tamsire::exfat

namespace tamsire {
namespace {

TEST(ForeignFileSystem, NamedWithTheRightArticle) {
    EXPECT_EQ(ForeignFileSystemText("ext4"), u"This volume holds an ext4 file system, which this version does not read.");
    EXPECT_EQ(ForeignFileSystemText("btrfs"), u"This volume holds a btrfs file system, which this version does not read.");
    EXPECT_EQ(ForeignFileSystemText("HFS+"), u"This volume holds an HFS+ file system, which this version does not read.");
}

TEST(ForeignFileSystem, ProbeTellsExFatFromFat) {
    std::vector<uint8_t> sector(512, 0);
    const uint8_t head[] = {0xEB, 0x76, 0x90, 'E', 'X', 'F', 'A', 'T', ' ', ' ', ' '};
    std::copy(std::begin(head), std::end(head), sector.begin());
    EXPECT_EQ(ProbeFileSystem(sector), "exFAT");
}

}  // namespace
}  // namespace tamsire
