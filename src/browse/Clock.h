#pragma once
// Calendar dates and the one clock that says what "today" is. The date
// criteria of a mask ask this clock only, so a test can fix the day.

#include <compare>
#include <cstdint>

namespace tamsire {

struct CalendarDate {
    int64_t year = 0;  // 0 means "not set" where a date may be missing
    int month = 0;     // 1..12
    int day = 0;       // 1..31 (a FAT date may carry 0)

    auto operator<=>(const CalendarDate&) const = default;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Today's date in UTC.
    virtual CalendarDate Today() const = 0;
};

// The system's clock.
class SystemClock final : public Clock {
public:
    CalendarDate Today() const override;
};

// A clock that always answers the same day.
class FixedClock final : public Clock {
public:
    explicit FixedClock(CalendarDate today) : today_(today) {}
    CalendarDate Today() const override { return today_; }

private:
    CalendarDate today_;
};

// The civil (proleptic Gregorian) date of a day count since 1970-01-01.
CalendarDate CivilFromDays(int64_t days);

}  // namespace tamsire
