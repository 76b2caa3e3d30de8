/*
 * Prepares mask criteria once and tests file records against them: name extension, deleted or
 * existing, condition, size bounds and one date rule. The helpers split the mask text, parse size
 * text, read a record's date from FAT or NTFS stamps and work out the day and month cut-offs.
 * MaskTest's constructor calls them once, so Passes only compares. RefusalOf checks the criteria
 * before a run.
 */
#include "MaskCriteria.h"

#include <limits>
#include <utility>

#include "NameCompare.h"

namespace tamsire {

namespace {
constexpr uint32_t kIdsNeitherKindChecked = 61224;
constexpr uint32_t kIdsLowerAboveHigher = 61225;

// Months before (year, month), wrapping into earlier years.
CalendarDate MonthsBefore(int64_t year, int month, uint64_t months) {
    // Counts months from year 0: 2024-03 minus 5 months gives total 24290 - 5 = 24285, which is
    // year 2023, month 10.
    const int64_t total = year * 12 + (month - 1) - static_cast<int64_t>(months);
    // Floor division for negative totals, so the month stays in 1..12.
    const int64_t y = total >= 0 ? total / 12 : (total - 11) / 12;
    return {y, static_cast<int>(total - y * 12) + 1, 0};
}

// The cut-off of "the last n days" for 0 <= n < 365.
CalendarDate DaysCutoffWithinYear(CalendarDate today, uint64_t n) {
    if (n == 0) return today;
    // Example: today 2024-03-10 and n = 45 give one whole month and a rest of 15. That exceeds the
    // day, so day = 10 - 15 + 30 = 25 in February, and one month back gives 2024-01-25.
    const uint64_t wholeMonths = n / 30;
    const int rest = static_cast<int>(n % 30);
    int64_t baseYear = today.year;
    int baseMonth = today.month;
    int day;
    if (rest < today.day) {
        day = today.day - rest;
    } else if (rest == today.day) {
        // A rest equal to today's day gives the first of this month instead of day 0.
        day = 1;
    } else {
        day = today.day - rest + 30;
        if (--baseMonth == 0) {
            baseMonth = 12;
            --baseYear;
        }
    }
    CalendarDate cutoff = MonthsBefore(baseYear, baseMonth, wholeMonths);
    cutoff.day = day;
    return cutoff;
}
}  // namespace

uint32_t RefusalOf(const MaskCriteria& c) {
    if (!c.includeDeleted && !c.includeExisting) return kIdsNeitherKindChecked;
    if (c.sizeFromOn && c.sizeUptoOn && c.sizeUpto < c.sizeFrom) return kIdsLowerAboveHigher;
    return 0;
}

std::vector<std::u16string> SplitMaskText(std::u16string_view text) {
    std::vector<std::u16string> patterns;
    if (text.size() < 2) return patterns;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u';') {
            patterns.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < text.size()) patterns.emplace_back(text.substr(start));
    return patterns;
}

std::optional<uint64_t> ParseKilobytes(std::u16string_view text) {
    if (text.empty() || text[0] < u'0' || text[0] > u'9') return std::nullopt;
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    uint64_t value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') break;
        const uint64_t digit = c - u'0';
        // Once the next step would pass the maximum, the value stays at the maximum, and so does
        // every later step.
        value = (value > (kMax - digit) / 10) ? kMax : value * 10 + digit;
    }
    // Example: "12kb" stops at "k" with 12 and gives 12000.
    return value > kMax / 1000 ? kMax : value * 1000;
}

CalendarDate RecordDate(const EntryRecord& record, DateKind kind, bool ntfs) {
    const TimeStamp& stamp = kind == DateKind::Accessed   ? record.accessed
                             : kind == DateKind::Modified ? record.modified
                                                          : record.created;
    if (ntfs) {
        // 100 ns units since 1601-01-01; 134774 days lie between 1601 and 1970.
        const int64_t days = static_cast<int64_t>(stamp.AsFileTime() / 864000000000ULL) - 134774;
        return CivilFromDays(days);
    }
    // DOS date word: day in bits 0-4, month in bits 5-8, years since 1980 in bits 9-15. A month of
    // 0 or 13-15 is shown as 12.
    const uint16_t date = static_cast<uint16_t>(stamp.high);
    const int monthBits = (date >> 5) & 0x0F;
    return {1980 + (date >> 9), (monthBits != 0 && monthBits <= 12) ? monthBits : 12, date & 0x1F};
}

CalendarDate DaysCutoff(CalendarDate today, uint64_t days) {
    // The part below 365 days is worked out in months of 30 days, then whole years come off the
    // year: 400 days before 2024-03-10 is 35 days back, 2024-02-05, and one year earlier gives
    // 2023-02-05.
    CalendarDate cutoff = DaysCutoffWithinYear(today, days % 365);
    cutoff.year -= static_cast<int64_t>(days / 365);
    return cutoff;
}

CalendarDate MonthsCutoff(CalendarDate today, uint64_t months) {
    return MonthsBefore(today.year, today.month, months);
}

MaskTest::MaskTest(const MaskCriteria& criteria, const Clock& clock, bool ntfs)
    : c_(criteria), ntfs_(ntfs), patterns_(SplitMaskText(criteria.maskText)), today_(clock.Today()) {
    for (const auto& p : patterns_)
        if (p == u"*.*") anyExtension_ = true;
    // A count of zero turns the rule off, here and in DatePasses and Passes alike.
    if (c_.daysOn && c_.days != 0) daysCutoff_ = DaysCutoff(today_, c_.days);
    if (c_.monthsOn && c_.months != 0) monthsCutoff_ = MonthsCutoff(today_, c_.months);
    if (c_.betweenOn) {
        // An unset date (year 0) stands for today; the ends are swapped when given in reverse, so
        // the low end never follows the high one.
        betweenLow_ = c_.firstDate.year == 0 ? today_ : c_.firstDate;
        betweenHigh_ = c_.secondDate.year == 0 ? today_ : c_.secondDate;
        if (betweenHigh_ < betweenLow_) std::swap(betweenLow_, betweenHigh_);
    }
}

bool MaskTest::NamePasses(std::u16string_view name) const {
    if (c_.maskText.empty() || anyExtension_) return true;
    const size_t dot = name.find(u'.');
    if (dot == std::u16string_view::npos) return false;
    // The mask compares "*." and the whole text after the first dot, so
    // "*.txt" keeps "a.txt" but not "a.tar.txt".
    const std::u16string_view extension = name.substr(dot + 1);
    for (const auto& pattern : patterns_) {
        // Only patterns made of "*." plus exactly the extension's length are compared; a pattern
        // such as "a*.txt" never matches.
        if (pattern.size() != extension.size() + 2 || pattern[0] != u'*' || pattern[1] != u'.') continue;
        if (TextsMatch(std::u16string_view(pattern).substr(2), extension, c_.matchCase)) return true;
    }
    return false;
}

bool MaskTest::DatePasses(CalendarDate date) const {
    if (c_.daysOn && c_.days != 0) {
        // Every year from the cut-off's to this one counts, the years in
        // between as well.
        if (date.year != daysCutoff_.year) {
            // Example: with a cut-off of 2022-11-20 and today in 2024, any date in 2023 or 2024
            // passes, while a 2022 date must fall on or after November 20.
            if (!(daysCutoff_.year < date.year && date.year <= today_.year)) return false;
        } else if (!(date.month > daysCutoff_.month ||
                     (date.month == daysCutoff_.month && date.day >= daysCutoff_.day))) {
            return false;
        }
    }
    if (c_.monthsOn && c_.months != 0) {
        if (date.year != monthsCutoff_.year) {
            if (!(monthsCutoff_.year < date.year && date.year <= today_.year)) return false;
        } else if (!(date.month > monthsCutoff_.month ||
                     (date.month == monthsCutoff_.month && date.day >= today_.day))) {
            return false;
        }
    }
    // Both ends of the range are included.
    if (c_.betweenOn && (date < betweenLow_ || betweenHigh_ < date)) return false;
    return true;
}

bool MaskTest::Passes(const EntryRecord& file) const {
    if (!NamePasses(file.name)) return false;
    // A deleted file needs includeDeleted; an existing file passes when includeExisting is set or
    // includeDeleted is not.
    if (file.deleted ? !c_.includeDeleted : !(c_.includeExisting || !c_.includeDeleted)) return false;
    if (c_.goodOnly && file.condition != FileCondition::Good) return false;
    if (c_.sizeFromOn && file.size < c_.sizeFrom) return false;
    if (c_.sizeUptoOn && file.size > c_.sizeUpto) return false;
    // The record's date is read only when some date rule is on.
    if ((c_.daysOn && c_.days != 0) || (c_.monthsOn && c_.months != 0) || c_.betweenOn)
        return DatePasses(RecordDate(file, c_.dateKind, ntfs_));
    return true;
}

}  // namespace tamsire
