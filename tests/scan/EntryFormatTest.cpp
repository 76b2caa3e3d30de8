#include <gtest/gtest.h>

#include "scan/EntryFormat.h"

namespace tamsire {
namespace {

uint16_t DosDate(int y, int m, int d) { return uint16_t(((y - 1980) << 9) | (m << 5) | d); }
uint16_t DosTime(int h, int m, int s2) { return uint16_t((h << 11) | (m << 5) | s2); }

TEST(EntryFormat, FatDateTimeDecodingRules) {
    struct Case {
        uint16_t time, date;
        const char* text;
    } cases[] = {
        {DosTime(13, 45, 15), DosDate(2004, 2, 29), "29-02-2004 13:45:30"},
        {0, DosDate(1999, 12, 31), "31-12-1999 00:00:00"},
        {DosTime(13, 45, 31), DosDate(2004, 0, 1), "01-12-2004 13:45:00"},  // seconds 31 -> 0, month 0 -> 12
        {DosTime(1, 61, 1), DosDate(2004, 13, 1), "01-12-2004 01:00:02"},   // minute > 60 -> 0, month 13 -> 12
        {DosTime(0, 61, 1), DosDate(2004, 1, 1), "01-01-2004 00:00:02"},    // below 2048 the hour is 0
        {0xFFFF, DosDate(2107, 15, 31), "31-12-2107 00:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFatDateTime(c.time, c.date), c.text);
    EXPECT_EQ(FormatFatDate(DosDate(2004, 2, 29)), "29-02-2004");
}

TEST(EntryFormat, DateColumnsByFileSystem) {
    EntryRecord r;
    r.modified = {DosTime(10, 0, 0), DosDate(2020, 5, 6)};
    r.accessed = {0, DosDate(2020, 5, 7)};
    EXPECT_EQ(FormatDate(r, DateColumn::Modified, DateStyle::Fat), "06-05-2020 10:00:00");
    EXPECT_EQ(FormatDate(r, DateColumn::Created, DateStyle::Fat), "--------");
    EXPECT_EQ(FormatDate(r, DateColumn::Accessed, DateStyle::Fat), "--------");
    EXPECT_EQ(FormatDate(r, DateColumn::Accessed, DateStyle::Fat32), "07-05-2020");

    EntryRecord n;
    n.modified = TimeStamp::FromFileTime(127224864000000000ULL);  // 2004-02-29 00:00 UTC
    n.created = TimeStamp::FromFileTime(127224864000000000ULL - 1);
    EXPECT_EQ(FormatDate(n, DateColumn::Modified, DateStyle::Ntfs), "29-02-2004");
    EXPECT_EQ(FormatDate(n, DateColumn::Created, DateStyle::Ntfs), "28-02-2004");
    EXPECT_EQ(FormatDate(n, DateColumn::Accessed, DateStyle::Ntfs), "--------");
    n.id = 38;
    n.firstCluster = 7;
    EXPECT_EQ(DisplayedFileId(n, DateStyle::Ntfs), 38u);
    EXPECT_EQ(DisplayedFileId(n, DateStyle::Fat), 7u);
}

}  // namespace
}  // namespace tamsire
