#pragma once
// exFAT time stamps: a DOS-style date and time (local time), a 10 ms
// increment and the offset from UTC, turned into one file time (100 ns
// units since 1601-01-01 UTC) as NTFS keeps them, so that the views,
// masks and recovery treat both alike.

#include <cstdint>

namespace tamsire::exfat {

// 0 when the date is not a real date (month or day 0 or out of range).
// `tenMs` (0..199) adds up to 1.99 s; `utcOffset` counts only when its
// top bit says it is valid (15-minute steps, signed 7 bits); otherwise the
// time is taken as it stands.
uint64_t ExFatToFileTime(uint32_t stamp, uint8_t tenMs, uint8_t utcOffset);

}  // namespace tamsire::exfat
