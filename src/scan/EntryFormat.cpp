#include "EntryFormat.h"

#include <cstdio>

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

}  // namespace

std::string FormatFatDateTime(uint16_t time, uint16_t date) {
    const int secondBits = time & 0x1F;
    const int second = (secondBits == 0 || secondBits == 31) ? 0 : 2 * secondBits;
    int minute = (time >> 5) & 0x3F;
    if (minute > 60) minute = 0;
    const int hour = (time >= 2048 && time <= 49151) ? (time >> 11) : 0;
    const DosDate d = DecodeDate(date);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2d-%.2d-%d %.2d:%.2d:%.2d", d.day, d.month, d.year, hour, minute, second);
    return buf;
}

std::string FormatFatDate(uint16_t date) {
    const DosDate d = DecodeDate(date);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2d-%.2d-%d", d.day, d.month, d.year);
    return buf;
}

std::string FormatNtfsDate(uint64_t fileTime) {
    // 100 ns units since 1601-01-01; 134774 days lie between 1601 and 1970.
    const int64_t days = static_cast<int64_t>(fileTime / 864000000000ULL) - 134774;
    int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2u-%.2u-%lld", d, m, static_cast<long long>(y));
    return buf;
}

std::string FormatFileTimeDateTime(uint64_t fileTime) {
    const uint64_t seconds = fileTime / 10000000ULL;
    const int64_t days = static_cast<int64_t>(seconds / 86400) - 134774;
    const unsigned inDay = unsigned(seconds % 86400);
    int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2u-%.2u-%lld %.2u:%.2u:%.2u", d, m, static_cast<long long>(y), inDay / 3600,
                  inDay / 60 % 60, inDay % 60);
    return buf;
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
