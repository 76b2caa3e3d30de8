/*
 * Tests how entry dates and ids are turned into text. DosDate and DosTime pack FAT date and time
 * words from their parts. The FAT cases pin down how out-of-range fields are read. FormatDate
 * decides per DateStyle which columns print a date, a date with its time, or dashes. A printf
 * reference, PrintedFatDateTime, is compared with FormatFatDateTime over every 16-bit date and
 * every 16-bit time. Random 100 ns file times are parsed back with sscanf to check each field's
 * width and value.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "scan/EntryFormat.h"

namespace tamsire {
namespace {

// Puts year minus 1980 in bits 9–15, the month in bits 5–8 and the day in bits 0–4, with no range
// check, so cases can pass month 0 or 13; DosDate(2107, 15, 31) is (127<<9)|(15<<5)|31 = 0xFFFF.
uint16_t DosDate(int y, int m, int d) { return uint16_t(((y - 1980) << 9) | (m << 5) | d); }
// Puts the hour in bits 11–15, the minute in bits 5–10 and two-second steps in bits 0–4, so
// DosTime(13, 45, 15) prints 13:45:30 and a minute of 61 still fits the six-bit field.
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
    // Under Fat only the modified column prints; accessed prints eight dashes even though it is
    // set here, and Fat32 prints it as a date without a time.
    EXPECT_EQ(FormatDate(r, DateColumn::Created, DateStyle::Fat), "--------");
    EXPECT_EQ(FormatDate(r, DateColumn::Accessed, DateStyle::Fat), "--------");
    EXPECT_EQ(FormatDate(r, DateColumn::Accessed, DateStyle::Fat32), "07-05-2020");

    EntryRecord n;
    n.modified = TimeStamp::FromFileTime(127224864000000000ULL);  // 2004-02-29 00:00 UTC
    // One 100 ns tick before midnight falls on the previous day.
    n.created = TimeStamp::FromFileTime(127224864000000000ULL - 1);
    EXPECT_EQ(FormatDate(n, DateColumn::Modified, DateStyle::Ntfs), "29-02-2004");
    EXPECT_EQ(FormatDate(n, DateColumn::Created, DateStyle::Ntfs), "28-02-2004");
    EXPECT_EQ(FormatDate(n, DateColumn::Accessed, DateStyle::Ntfs), "--------");
    n.id = 38;
    n.firstCluster = 7;
    // Ntfs shows the record id and Fat shows the first cluster.
    EXPECT_EQ(DisplayedFileId(n, DateStyle::Ntfs), 38u);
    EXPECT_EQ(DisplayedFileId(n, DateStyle::Fat), 7u);
}

// The dates as printf writes them: the texts scan files, listings and sorts
// have always had.
std::string PrintedFatDateTime(uint16_t time, uint16_t date) {
    // Second bits 0 and 31 print as 00; any other value n prints as 2n.
    const int secondBits = time & 0x1F;
    int minute = (time >> 5) & 0x3F;
    // Month 0 and months 13–15 print as 12.
    const int month = (date >> 5) & 0x0F;
    char text[64];
    // The hour prints only for time words 2048..49151; 49151 >> 11 is 23, so hour fields 24–31,
    // and 0 itself, print as 00.
    std::snprintf(text, sizeof text, "%.2d-%.2d-%d %.2d:%.2d:%.2d", date & 0x1F, month != 0 && month <= 12 ? month : 12,
                  1980 + (date >> 9), (time >= 2048 && time <= 49151) ? (time >> 11) : 0, minute > 60 ? 0 : minute,
                  (secondBits == 0 || secondBits == 31) ? 0 : 2 * secondBits);
    return text;
}

// ASSERT stops at the first mismatch instead of flooding the log across 65536 dates.
TEST(EntryFormat, DatesReadAsPrintfWritesThem) {
    // Every FAT date with a spread of times, every FAT time with a spread of dates.
    for (uint32_t date = 0; date <= 0xFFFF; ++date)
        for (uint16_t time : {uint16_t(0), uint16_t(0x1F), uint16_t(2047), uint16_t(0x7BBF), uint16_t(0xFFFF)})
            ASSERT_EQ(FormatFatDateTime(time, uint16_t(date)), PrintedFatDateTime(time, uint16_t(date))) << date;
    // Date 0x3021 is year bits 24, month 1, day 1, that is 01-01-2004.
    for (uint32_t time = 0; time <= 0xFFFF; ++time)
        ASSERT_EQ(FormatFatDateTime(uint16_t(time), 0x3021), PrintedFatDateTime(uint16_t(time), 0x3021)) << time;
    // Years 1980–2107 always take four digits, so the first ten characters are the date alone.
    for (uint32_t date = 0; date <= 0xFFFF; ++date)
        ASSERT_EQ(FormatFatDate(uint16_t(date)), PrintedFatDateTime(0, uint16_t(date)).substr(0, 10))
            << date;

    // NTFS and exFAT times: both ends of the range and random ones between.
    std::mt19937_64 random(22);
    // A day is 86400 s × 10^7 ticks = 864000000000, so the third and fourth values sit on either
    // side of the first midnight.
    std::vector<uint64_t> times{0, 1, 863999999999ULL, 864000000000ULL, 127224864000000000ULL, UINT64_MAX};
    // The fixed seed repeats the same values; shifting by 0–7 bits spreads them over magnitudes.
    for (int i = 0; i < 20000; ++i) times.push_back(random() >> (random() % 8));
    for (uint64_t t : times) {
        // The civil date is the scanner's own (its cases are above); what
        // is checked here is how the parts are written.
        const uint64_t seconds = t / 10000000ULL;
        const std::string dateTime = FormatFileTimeDateTime(t);
        const std::string date = FormatNtfsDate(t);
        unsigned d = 0, m = 0, hh = 0, mm = 0, ss = 0;
        // Read as long long because UINT64_MAX is about 1.8e12 seconds, a year tens of thousands
        // past 1601.
        long long y = 0;
        ASSERT_EQ(std::sscanf(dateTime.c_str(), "%2u-%2u-%lld %2u:%2u:%2u", &d, &m, &y, &hh, &mm, &ss), 6) << t;
        char printed[64];
        // The clock fields are rebuilt straight from the seconds, so the time of day must equal
        // seconds modulo 86400.
        std::snprintf(printed, sizeof printed, "%.2u-%.2u-%lld %.2u:%.2u:%.2u", d, m, y, unsigned(seconds % 86400 / 3600),
                      unsigned(seconds % 3600 / 60), unsigned(seconds % 60));
        EXPECT_EQ(dateTime, printed) << t;
        EXPECT_EQ(date, dateTime.substr(0, dateTime.find(' '))) << t;
        // File time 0 starts in 1601, so no year can be earlier.
        EXPECT_GE(y, 1601) << t;
    }
}

}  // namespace
}  // namespace tamsire
