#pragma once
// The texts the file list shows for a record: type, size, dates, file id.
// Shared by the window and the command-line tool so both show the same.

#include <string>

#include "EntryRecord.h"

namespace tamsire {

enum class DateStyle {
    Fat,      // FAT12/16: modified and created with time, accessed "--------"
    Fat32,    // FAT32: accessed shows the last-access date
    Ntfs,     // NTFS: UTC dates only
    ExFat,    // exFAT: UTC date and time in all three columns
};

enum class DateColumn { Modified, Created, Accessed };

// "%.2d-%.2d-%d %.2d:%.2d:%.2d" of a DOS time and date, with the display
// rules for out-of-range fields.
std::string FormatFatDateTime(uint16_t time, uint16_t date);
// "%.2d-%.2d-%d" of a DOS date.
std::string FormatFatDate(uint16_t date);
// "%.2d-%.2d-%d" of the UTC calendar date of an NTFS time.
std::string FormatNtfsDate(uint64_t fileTime);
// "%.2d-%.2d-%d %.2d:%.2d:%.2d" of a file time, in UTC.
std::string FormatFileTimeDateTime(uint64_t fileTime);

// The text of a date column; "--------" when the stamp's high half is 0.
std::string FormatDate(const EntryRecord& record, DateColumn column, DateStyle style);

// The File Id column without padding: the first cluster on FAT and exFAT,
// the id on NTFS.
uint32_t DisplayedFileId(const EntryRecord& record, DateStyle style);

struct AppState;
// How the current scan's dates are shown, from its scanner.
DateStyle DateStyleOf(const AppState& app);

}  // namespace tamsire
