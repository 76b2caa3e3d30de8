/*
 * Checks each mask rule on its own through MaskTest::Passes with a FixedClock: name patterns,
 * deleted and existing kinds, good condition, size bounds, refusal ids, day and month cutoffs,
 * date ranges, and which stamp RecordDate reads. Records are built FAT-style, with a DOS date word
 * in the high part of each stamp.
 */
#include <gtest/gtest.h>

#include "BrowseFixture.h"
#include "browse/MaskCriteria.h"

namespace tamsire {
namespace {

using test::DosDate;

// The archive attribute makes the record a file rather than a folder.
EntryRecord File(const std::u16string& name, uint64_t size = 0, bool deleted = false) {
    EntryRecord r;
    r.name = name;
    r.size = size;
    r.deleted = deleted ? 1 : 0;
    r.attributes = kAttrArchive;
    return r;
}

// All three stamps get the same date, so any date kind reads it.
EntryRecord FatFileDated(CalendarDate d) {
    EntryRecord r = File(u"f.txt");
    r.modified.high = DosDate(static_cast<int>(d.year), d.month, d.day);
    r.accessed.high = r.modified.high;
    r.created.high = r.modified.high;
    return r;
}

// Today defaults to 2026-03-15, which fixes every rule that counts back from today.
bool Passes(const MaskCriteria& c, const EntryRecord& r, CalendarDate today = {2026, 3, 15}) {
    const FixedClock clock(today);
    return MaskTest(c, clock, false).Passes(r);
}

TEST(MaskName, PatternsCompareTheWholeExtension) {
    MaskCriteria c;
    // Pieces are separated by semicolons and each extension is compared whole: c.tar.txt has the
    // extension tar.txt and fails *.txt, and a.docx fails *.doc.
    c.maskText = u"*.doc;*.txt";
    EXPECT_TRUE(Passes(c, File(u"a.doc")));
    EXPECT_TRUE(Passes(c, File(u"b.TXT")));
    EXPECT_FALSE(Passes(c, File(u"c.tar.txt")));
    EXPECT_FALSE(Passes(c, File(u"README")));
    EXPECT_FALSE(Passes(c, File(u"a.docx")));
    c.matchCase = true;
    EXPECT_FALSE(Passes(c, File(u"b.TXT")));
    EXPECT_TRUE(Passes(c, File(u"a.doc")));

    c.maskText = u"*.*";
    EXPECT_TRUE(Passes(c, File(u"README")));
    c.maskText = u"*.tar.txt;*.*";
    EXPECT_TRUE(Passes(c, File(u"README")));
    c.maskText = u"*";  // shorter than two characters: no pattern at all
    EXPECT_FALSE(Passes(c, File(u"a.doc")));
    // An empty mask text sets no name rule, so every name passes.
    c.maskText.clear();
    EXPECT_TRUE(Passes(c, File(u"README")));
    c.maskText = u"*.ÄRG";  // only ASCII letters fold
    c.matchCase = false;
    // Ä is not folded to ä, but the r and g of Ärg fold to match RG.
    EXPECT_FALSE(Passes(c, File(u"x.ärg")));
    EXPECT_TRUE(Passes(c, File(u"x.Ärg")));
}

TEST(MaskName, SplitKeepsPiecesAsTyped) {
    using V = std::vector<std::u16string>;
    EXPECT_EQ(SplitMaskText(u"*.doc;*.txt"), (V{u"*.doc", u"*.txt"}));
    // An empty piece between two semicolons is kept; a trailing semicolon adds no piece.
    EXPECT_EQ(SplitMaskText(u"*.doc;;*.txt;"), (V{u"*.doc", u"", u"*.txt"}));
    EXPECT_EQ(SplitMaskText(u" *.doc"), (V{u" *.doc"}));
    EXPECT_EQ(SplitMaskText(u"*"), V{});
    EXPECT_EQ(SplitMaskText(u";"), V{});
    // A long text is not cut short: its last pattern still counts.
    std::u16string longText;
    // Each round adds a five-character pattern such as "*.xa;", so sixty rounds give 300
    // characters and "*.pdf" lands past character 256.
    for (int i = 0; i < 60; ++i) longText += u"*.x" + std::u16string(1, char16_t(u'a' + i % 26)) + u";";
    longText += u"*.pdf";
    ASSERT_GT(longText.size(), 256u);
    MaskCriteria c;
    c.maskText = longText;
    EXPECT_TRUE(Passes(c, File(u"r.pdf")));
}

TEST(MaskKind, DeletedAndExisting) {
    MaskCriteria c;
    // With default criteria, both deleted and existing records pass.
    EXPECT_TRUE(Passes(c, File(u"a", 0, true)));
    EXPECT_TRUE(Passes(c, File(u"a", 0, false)));
    c.includeExisting = false;
    EXPECT_TRUE(Passes(c, File(u"a", 0, true)));
    EXPECT_FALSE(Passes(c, File(u"a", 0, false)));
    c.includeExisting = true;
    c.includeDeleted = false;
    EXPECT_FALSE(Passes(c, File(u"a", 0, true)));
    EXPECT_TRUE(Passes(c, File(u"a", 0, false)));
}

// With goodOnly, only Good passes; the None record is the one built as existing, and the rest are
// built as deleted.
TEST(MaskKind, GoodConditionOnly) {
    MaskCriteria c;
    c.goodOnly = true;
    for (FileCondition condition : {FileCondition::Good, FileCondition::Partial, FileCondition::Overwritten,
                                    FileCondition::Unknown, FileCondition::None}) {
        EntryRecord r = File(u"a.jpg", 10, condition != FileCondition::None);
        r.condition = condition;
        EXPECT_EQ(Passes(c, r), condition == FileCondition::Good) << int(condition);
    }
}

TEST(MaskSize, BoundsAreSixtyFourBit) {
    // ParseKilobytes multiplies the number by 1000, accepts a "kb" suffix, stops at UINT64_MAX on
    // overflow and gives nullopt for a negative or empty text.
    EXPECT_EQ(ParseKilobytes(u"2"), 2000u);
    EXPECT_EQ(ParseKilobytes(u"12kb"), 12000u);
    EXPECT_EQ(ParseKilobytes(u"5000000"), 5000000000u);  // 5 GB does not wrap
    EXPECT_EQ(ParseKilobytes(u"99999999999999999999999"), UINT64_MAX);
    EXPECT_EQ(ParseKilobytes(u"-5"), std::nullopt);
    EXPECT_EQ(ParseKilobytes(u""), std::nullopt);

    MaskCriteria c;
    c.sizeFromOn = true;
    c.sizeFrom = *ParseKilobytes(u"2");
    // The lower bound is inclusive: "2" gives 2000 bytes, so 1999 fails.
    EXPECT_FALSE(Passes(c, File(u"a", 1999)));
    EXPECT_TRUE(Passes(c, File(u"a", 2000)));
    c.sizeUptoOn = true;
    c.sizeUpto = *ParseKilobytes(u"3000000");  // 3 GB
    EXPECT_TRUE(Passes(c, File(u"a", 3000000000u)));
    // The upper bound is inclusive too: 3,000,000,000 bytes pass and one byte more fails.
    EXPECT_FALSE(Passes(c, File(u"a", 3000000001u)));
    EXPECT_EQ(RefusalOf(c), 0u);
    // A lower bound of zero lets an empty file through.
    c.sizeFrom = *ParseKilobytes(u"0");
    EXPECT_TRUE(Passes(c, File(u"empty", 0)));
}

// 61225 comes back when both bounds are on and the lower one exceeds the upper; the comparison
// lapses once one bound is off, and excluding both deleted and existing records gives 61224.
TEST(MaskRefusal, OkRules) {
    MaskCriteria c;
    c.sizeFromOn = c.sizeUptoOn = true;
    c.sizeFrom = 2000;
    c.sizeUpto = 1000;
    EXPECT_EQ(RefusalOf(c), 61225u);
    c.sizeUptoOn = false;
    EXPECT_EQ(RefusalOf(c), 0u);
    c.includeDeleted = c.includeExisting = false;
    EXPECT_EQ(RefusalOf(c), 61224u);
}

struct CutoffCase {
    CalendarDate today;
    uint64_t count;
    CalendarDate expected;
};

TEST(MaskDates, DaysCutoffs) {
    // The rows fit years of 365 days, then months of 30 days, then days: 800 days back from
    // 2026-01-10 is two years to 2024-01-10, two months to 2023-11-10 and ten days more. A day
    // that would reach zero stays at 1, just as 5 days back from March 5 gives March 1.
    const CutoffCase cases[] = {
        {{2026, 3, 20}, 5, {2026, 3, 15}},
        {{2026, 3, 5}, 5, {2026, 3, 1}},      // remainder equals the day
        {{2026, 1, 10}, 20, {2025, 12, 20}},  // into last December
        {{2026, 1, 3}, 65, {2025, 10, 28}},   // two 30-day months and 5 days
        {{2026, 2, 10}, 364, {2025, 2, 6}},
        {{2026, 1, 10}, 365, {2025, 1, 10}},
        {{2026, 1, 10}, 730, {2024, 1, 10}},
        {{2026, 1, 10}, 800, {2023, 11, 1}},  // 800 = 2 years and 70 days
    };
    for (const auto& c : cases)
        EXPECT_EQ(DaysCutoff(c.today, c.count), c.expected) << c.count << " days before " << c.today.year << "-"
                                                             << c.today.month << "-" << c.today.day;
}

// The cutoff keeps only a year and a month, with day 0: 15 months back from March 2026 is December
// 2024, and 1 month back from January 31 is December 2025.
TEST(MaskDates, MonthsCutoffs) {
    const CalendarDate today{2026, 3, 15};
    const CutoffCase cases[] = {
        {today, 2, {2026, 1, 0}},  {today, 3, {2025, 12, 0}}, {today, 5, {2025, 10, 0}},
        {today, 12, {2025, 3, 0}}, {today, 14, {2025, 1, 0}}, {today, 15, {2024, 12, 0}},
        {today, 16, {2024, 11, 0}}, {today, 24, {2024, 3, 0}}, {{2026, 1, 31}, 1, {2025, 12, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(MonthsCutoff(c.today, c.count), c.expected) << c.count << " months";
}

struct DatedCase {
    CalendarDate file;
    bool passes;
};

TEST(MaskDates, LastDaysAcrossTheYearBoundary) {
    MaskCriteria c;
    c.daysOn = true;
    c.days = 20;
    const CalendarDate today{2026, 1, 10};
    // Twenty days back from 2026-01-10 is 2025-12-20, which passes as the inclusive bound; a date
    // after today fails.
    for (const DatedCase& d : {DatedCase{{2025, 12, 20}, true}, DatedCase{{2025, 12, 19}, false},
                               DatedCase{{2026, 1, 1}, true}, DatedCase{{2026, 1, 10}, true},
                               DatedCase{{2025, 11, 30}, false}, DatedCase{{2027, 1, 1}, false}})
        EXPECT_EQ(Passes(c, FatFileDated(d.file), today), d.passes) << d.file.year << "-" << d.file.month;

    // Over two years: the year in between counts as well.
    c.days = 800;
    // 800 days back gives 2023-11-01, the same cutoff as in the DaysCutoff table.
    for (const DatedCase& d : {DatedCase{{2023, 11, 1}, true}, DatedCase{{2023, 10, 31}, false},
                               DatedCase{{2024, 6, 1}, true}, DatedCase{{2025, 12, 31}, true}})
        EXPECT_EQ(Passes(c, FatFileDated(d.file), today), d.passes) << d.file.year << "-" << d.file.month;
}

TEST(MaskDates, LastMonthsAcrossTheYearBoundary) {
    MaskCriteria c;
    c.monthsOn = true;
    c.months = 3;
    const CalendarDate today{2026, 3, 15};
    // Three months back from 2026-03-15 reaches December 2025, and within that month the bound is
    // today's day: the 15th passes and the 14th fails.
    for (const DatedCase& d : {DatedCase{{2025, 12, 15}, true}, DatedCase{{2025, 12, 14}, false},
                               DatedCase{{2025, 11, 30}, false}, DatedCase{{2026, 1, 1}, true},
                               DatedCase{{2026, 3, 15}, true}, DatedCase{{2024, 12, 20}, false}})
        EXPECT_EQ(Passes(c, FatFileDated(d.file), today), d.passes) << d.file.year << "-" << d.file.month;
    c.months = 0;  // zero months is no rule
    EXPECT_TRUE(Passes(c, FatFileDated({1999, 1, 1}), today));
}

// Both ends are inclusive, and the two dates may come in either order.
TEST(MaskDates, BetweenTwoDatesIsOneRange) {
    MaskCriteria c;
    c.betweenOn = true;
    c.firstDate = {2025, 2, 10};
    c.secondDate = {2024, 11, 20};  // either order
    for (const DatedCase& d :
         {DatedCase{{2024, 11, 20}, true}, DatedCase{{2024, 11, 19}, false}, DatedCase{{2024, 12, 5}, true},
          DatedCase{{2025, 1, 31}, true}, DatedCase{{2025, 2, 10}, true}, DatedCase{{2025, 2, 11}, false},
          DatedCase{{2023, 12, 1}, false}})
        EXPECT_EQ(Passes(c, FatFileDated(d.file)), d.passes) << d.file.year << "-" << d.file.month << "-" << d.file.day;

    // A date not set means today.
    c.secondDate = {};
    const CalendarDate today{2026, 3, 15};
    // With secondDate unset, the range runs from 2025-02-10 to today, so today passes and the next
    // day fails.
    EXPECT_TRUE(Passes(c, FatFileDated({2026, 3, 15}), today));
    EXPECT_FALSE(Passes(c, FatFileDated({2026, 3, 16}), today));
    EXPECT_FALSE(Passes(c, FatFileDated({2025, 2, 9}), today));
}

// With false as the last argument, RecordDate reads the DOS date word of the stamp that the date
// kind picks.
TEST(MaskDates, DateKindAndFileSystemPickTheStamp) {
    EntryRecord r = File(u"a.txt");
    r.accessed.high = DosDate(2020, 1, 2);
    r.modified.high = DosDate(2021, 3, 4);
    r.created.high = DosDate(2022, 5, 6);
    EXPECT_EQ(RecordDate(r, DateKind::Accessed, false), (CalendarDate{2020, 1, 2}));
    EXPECT_EQ(RecordDate(r, DateKind::Modified, false), (CalendarDate{2021, 3, 4}));
    EXPECT_EQ(RecordDate(r, DateKind::Created, false), (CalendarDate{2022, 5, 6}));
    r.modified.high = DosDate(2021, 0, 4);  // month 0 shows as 12
    EXPECT_EQ(RecordDate(r, DateKind::Modified, false), (CalendarDate{2021, 12, 4}));

    // NTFS: the UTC date of the file time, late in the day included.
    const uint64_t dayTicks = 864000000000ULL;
    // dayTicks counts 100-nanosecond ticks per day, and 134774 days separate 1601-01-01 from
    // 1970-01-01. So 19782 days after 1970 is 2024-02-29, and adding dayTicks - 1 lands on the
    // last tick of that day, which still reads as the same date.
    r.modified = TimeStamp::FromFileTime((19782 + 134774) * dayTicks + dayTicks - 1);
    EXPECT_EQ(RecordDate(r, DateKind::Modified, true), (CalendarDate{2024, 2, 29}));
    // 10956 days after 1970 is 1999-12-31, read at its first tick.
    r.modified = TimeStamp::FromFileTime((10956 + 134774) * dayTicks);
    EXPECT_EQ(RecordDate(r, DateKind::Modified, true), (CalendarDate{1999, 12, 31}));

    MaskCriteria c;
    c.betweenOn = true;
    c.firstDate = {2022, 1, 1};
    c.secondDate = {2022, 12, 31};
    c.dateKind = DateKind::Created;
    // The Created stamp, 2022-05-06, lies in the 2022 range; the Accessed stamp, 2020-01-02, does
    // not.
    EXPECT_TRUE(Passes(c, r));
    c.dateKind = DateKind::Accessed;
    EXPECT_FALSE(Passes(c, r));
}

}  // namespace
}  // namespace tamsire
