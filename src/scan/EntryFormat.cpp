#include "EntryFormat.h"

#include <cstddef>
#include <cstdint>

#include "AppState.h"

namespace tamsire {

namespace {

struct DosDate {
    int day, month, year;
};

DosDate DecodeDate(uint16_t date) {
    const int day = date & 0x1F;
    const int monthBits = (date >> 5) & 0x0F;
    const int month = (monthBits != 0 && monthBits <= 12) ? monthBits : 12;
    return {day, month, 1980 + (date >> 9)};
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
}

// Dates are written for every row of a listing and every key of a date
// sort: digits are put down directly, as printf's "%.2u" and "%llu" would
// write them, without its format parsing.
class DateText {
public:
    // `value` in decimal, at least `digits` of them (leading zeros).
    DateText& Number(uint64_t value, int digits = 2) {
        char reversed[20];
        int n = 0;
        do {
            reversed[n++] = char('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (n < digits) reversed[n++] = '0';
        while (n > 0) text_[size_++] = reversed[--n];
        return *this;
    }
    DateText& Year(int64_t year) {
        if (year < 0) {
            text_[size_++] = '-';
            return Number(uint64_t(0) - uint64_t(year), 1);
        }
        return Number(uint64_t(year), 1);
    }
    DateText& Put(char c) {
        text_[size_++] = c;
        return *this;
    }
    std::string Text() const { return std::string(text_, size_); }

private:
    char text_[64];  // the longest: "DD-MM-" a 20-digit year " HH:MM:SS"
    size_t size_ = 0;
};

}  // namespace

std::string FormatFatDateTime(uint16_t time, uint16_t date) {
    const int secondBits = time & 0x1F;
    const int second = (secondBits == 0 || secondBits == 31) ? 0 : 2 * secondBits;
    int minute = (time >> 5) & 0x3F;
    if (minute > 60) minute = 0;
    const int hour = (time >= 2048 && time <= 49151) ? (time >> 11) : 0;
    const DosDate d = DecodeDate(date);
    return DateText()
        .Number(d.day).Put('-').Number(d.month).Put('-').Year(d.year)
        .Put(' ').Number(hour).Put(':').Number(minute).Put(':').Number(second)
        .Text();
}

std::string FormatFatDate(uint16_t date) {
    const DosDate d = DecodeDate(date);
    return DateText().Number(d.day).Put('-').Number(d.month).Put('-').Year(d.year).Text();
}

std::string FormatNtfsDate(uint64_t fileTime) {
    // 100 ns units since 1601-01-01; 134774 days lie between 1601 and 1970.
    const int64_t days = static_cast<int64_t>(fileTime / 864000000000ULL) - 134774;
    int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    return DateText().Number(d).Put('-').Number(m).Put('-').Year(y).Text();
}

std::string FormatFileTimeDateTime(uint64_t fileTime) {
    const uint64_t seconds = fileTime / 10000000ULL;
    const int64_t days = static_cast<int64_t>(seconds / 86400) - 134774;
    const unsigned inDay = unsigned(seconds % 86400);
    int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    return DateText()
        .Number(d).Put('-').Number(m).Put('-').Year(y)
        .Put(' ').Number(inDay / 3600).Put(':').Number(inDay / 60 % 60).Put(':').Number(inDay % 60)
        .Text();
}

DateStyle DateStyleOf(const AppState& app) {
    if (app.NtfsActive()) return DateStyle::Ntfs;
    if (app.ExFatActive()) return DateStyle::ExFat;
    return (app.scanner && app.scanner->KeepsAccessDate()) ? DateStyle::Fat32 : DateStyle::Fat;
}

std::string FormatDate(const EntryRecord& record, DateColumn column, DateStyle style) {
    const TimeStamp& stamp = column == DateColumn::Modified  ? record.modified
                             : column == DateColumn::Created ? record.created
                                                             : record.accessed;
    if (style == DateStyle::Fat && column == DateColumn::Accessed) return "--------";
    if (stamp.high == 0) return "--------";
    if (style == DateStyle::ExFat) return FormatFileTimeDateTime(stamp.AsFileTime());
    if (style == DateStyle::Ntfs) return FormatNtfsDate(stamp.AsFileTime());
    if (column == DateColumn::Accessed) return FormatFatDate(static_cast<uint16_t>(stamp.high));
    return FormatFatDateTime(static_cast<uint16_t>(stamp.low), static_cast<uint16_t>(stamp.high));
}

uint32_t DisplayedFileId(const EntryRecord& record, DateStyle style) {
    return style == DateStyle::Ntfs ? record.id : record.firstCluster;
}

}  // namespace tamsire
