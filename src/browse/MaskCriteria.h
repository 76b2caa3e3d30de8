#pragma once
// The criteria of a file mask and the test of one file against them.
//
// A mask keeps the files that pass every criterion (name, deleted or
// existing, size, and one date rule) together with the folders on their
// paths. The criteria are plain data: the File Mask dialog and the
// command-line options fill them, and MaskTest checks files.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Clock.h"
#include "scan/EntryRecord.h"

namespace tamsire {

enum class DateKind { Accessed, Modified, Created };

struct MaskCriteria {
    std::u16string maskText;  // "*.doc;*.txt"; empty: every name passes
    bool matchCase = false;
    bool includeDeleted = true;
    bool includeExisting = true;
    // Only deleted files whose condition is Good (their data all still free).
    bool goodOnly = false;
    // Sizes in bytes. 64-bit, so bounds above 2 GB hold.
    bool sizeFromOn = false;
    uint64_t sizeFrom = 0;
    bool sizeUptoOn = false;
    uint64_t sizeUpto = 0;
    // At most one of the three date rules is on at a time.
    bool daysOn = false;
    uint32_t days = 0;
    bool monthsOn = false;
    uint32_t months = 0;
    bool betweenOn = false;
    CalendarDate firstDate;   // year 0: today
    CalendarDate secondDate;  // year 0: today
    DateKind dateKind = DateKind::Accessed;
};

// Why the dialog's OK refuses criteria: 0 when they are acceptable, else
// the string id of the message (61224 no kind of file chosen, 61225 lower
// size bound above the upper one).
uint32_t RefusalOf(const MaskCriteria& criteria);

// The mask text cut at ";" into patterns, each kept as typed. A text shorter
// than two characters gives none (so a lone "*" lets no file pass); empty
// pieces are kept, a trailing ";" adds none.
std::vector<std::u16string> SplitMaskText(std::u16string_view text);

// The number at the start of a size text (in units of 1000 bytes) as bytes;
// nullopt when the text does not start with a digit. Saturates instead of
// wrapping, so a huge bound stays huge.
std::optional<uint64_t> ParseKilobytes(std::u16string_view text);

// The calendar date of one of a record's stamps, as the file list shows it:
// FAT from the DOS date word, NTFS from the file time (UTC).
CalendarDate RecordDate(const EntryRecord& record, DateKind kind, bool ntfs);

// The first day that "the last N days" still includes; months count as 30
// days and years as 365.
CalendarDate DaysCutoff(CalendarDate today, uint64_t days);
// The year and month that "the last M months" starts in (day unused).
CalendarDate MonthsCutoff(CalendarDate today, uint64_t months);

// The criteria prepared for one run: patterns split, "today" read once from
// the clock, cut-off dates and the between range worked out once.
class MaskTest {
public:
    MaskTest(const MaskCriteria& criteria, const Clock& clock, bool ntfs);
    // True when the file record passes every criterion.
    bool Passes(const EntryRecord& file) const;

    const std::vector<std::u16string>& Patterns() const { return patterns_; }

private:
    bool NamePasses(std::u16string_view name) const;
    bool DatePasses(CalendarDate date) const;

    MaskCriteria c_;
    bool ntfs_;
    bool anyExtension_ = false;
    std::vector<std::u16string> patterns_;
    CalendarDate today_;
    CalendarDate daysCutoff_;
    CalendarDate monthsCutoff_;
    CalendarDate betweenLow_, betweenHigh_;
};

}  // namespace tamsire
