/*
 * Converts an exFAT packed local time stamp into a file time. The date is validated first, and the
 * UTC offset is applied only when it is flagged as valid.
 */
#include "ExFatTime.h"

namespace tamsire::exfat {

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Months are counted from March so that the leap day comes last; 1970-01-01 gives doy 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01: era 4 and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + int64_t(doe) - 719468;
}

bool LeapYear(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

uint64_t ExFatToFileTime(uint32_t stamp, uint8_t tenMs, uint8_t utcOffset) {
    // Seconds are stored in 2-second units, so a field of 31 would give 62 and is rejected below.
    const unsigned seconds = (stamp & 0x1F) * 2;
    const unsigned minutes = (stamp >> 5) & 0x3F;
    const unsigned hours = (stamp >> 11) & 0x1F;
    const unsigned day = (stamp >> 16) & 0x1F;
    const unsigned month = (stamp >> 21) & 0x0F;
    const int64_t year = 1980 + int64_t(stamp >> 25);
    static constexpr unsigned kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) return 0;
    if (day > kMonthDays[month - 1] + (month == 2 && LeapYear(year) ? 1u : 0u)) return 0;
    if (seconds > 59 || minutes > 59 || hours > 23) return 0;

    int64_t unixSeconds = DaysFromCivil(year, month, day) * 86400 + hours * 3600 + minutes * 60 + seconds;
    if (utcOffset & 0x80) {
        // Signed 7-bit count of 15-minute steps east of UTC.
        const int steps = (utcOffset & 0x40) ? int(utcOffset & 0x7F) - 128 : int(utcOffset & 0x7F);
        unixSeconds -= int64_t(steps) * 15 * 60;
    }
    constexpr int64_t kUnixEpochInFileTime = 116444736000000000LL;
    // tenMs values of 200 and above are ignored.
    const int64_t fileTime = kUnixEpochInFileTime + unixSeconds * 10000000LL + int64_t(tenMs < 200 ? tenMs : 0) * 100000LL;
    return fileTime > 0 ? uint64_t(fileTime) : 0;
}

}  // namespace tamsire::exfat
