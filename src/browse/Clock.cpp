/*
 * Converts a count of days since 1970-01-01 into a proleptic Gregorian date, and reads today's UTC
 * date from the system time through that conversion after flooring seconds to whole days.
 */
#include "Clock.h"

#include <ctime>

namespace tamsire {

CalendarDate CivilFromDays(int64_t z) {
    // Howard Hinnant's days-to-civil algorithm, valid for any 64-bit day count
    // a FILETIME can produce.
    z += 719468;
    // Floor division, so a negative day count falls into the 400-year era before it instead of
    // rounding toward zero.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

CalendarDate SystemClock::Today() const {
    const std::time_t now = std::time(nullptr);
    // Rounds toward negative infinity: one second before 1970 gives day -1, which is 1969-12-31,
    // not day 0.
    return CivilFromDays(static_cast<int64_t>(now) / 86400 - (now < 0 && now % 86400 != 0 ? 1 : 0));
}

}  // namespace tamsire
