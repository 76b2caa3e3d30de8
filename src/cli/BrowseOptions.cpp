/*
 * Checks the mask options and runs the mask and Find on a scanned list for the command line.
 * AddBrowseOptions records each option in a BrowseOptions, and every mask option also sets
 * maskGiven. CheckBrowseOptions runs ReadCriteria before any scan so that refused criteria stop
 * the command early. RunBrowseOptions runs ReadCriteria again after the scan, masks the host's
 * list through a MaskSession, then collects Find and Find Next hits and prints them as plain rows
 * or TSV.
 */
#include "BrowseOptions.h"

#include <CLI/CLI.hpp>
#include <cinttypes>
#include <cstdio>
#include <limits>

#include "EntryTsv.h"
#include "browse/FindSearch.h"
#include "browse/MaskRun.h"
#include "scan/Strings.h"
#include "scan/TextUtil.h"

namespace tamsire {

namespace {

// String id of the text shown when --size-upto is 0.
constexpr uint32_t kIdsInvalidSize = 61223;

// Saturates instead of wrapping. kMax / 1000 is 18446744073709551, so a kb of 18446744073709552 or
// more gives kMax rather than a small wrapped product.
uint64_t KilobytesToBytes(uint64_t kb) {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    return kb > kMax / 1000 ? kMax : kb * 1000;
}

// Gregorian rule: year 100 is not a leap year, year 400 is.
bool IsLeapYear(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// "YYYY-MM-DD" to a date; false for anything else or a day the month lacks.
bool ParseDate(const std::string& text, CalendarDate& date) {
    // %n stores how many characters sscanf consumed. Comparing it with the text's length refuses
    // trailing text after the day.
    int year = 0, month = 0, day = 0, used = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d%n", &year, &month, &day, &used) != 3 ||
        used != static_cast<int>(text.size()))
        return false;
    // February allows 29 here, and the leap-year test below removes 29 in other years.
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
    if (month == 2 && day == 29 && !IsLeapYear(year)) return false;
    date = {year, month, day};
    return true;
}

// Fills the criteria from the options; false with the reason when refused.
bool ReadCriteria(const BrowseOptions& o, MaskCriteria& c, std::string& reason) {
    // Deleted files are always kept. --deleted-only only turns off existing ones.
    c.maskText = FromUtf8(o.mask);
    c.matchCase = o.matchCase;
    c.includeDeleted = true;
    c.includeExisting = !o.deletedOnly;
    c.goodOnly = o.goodOnly;
    if (o.sizeFromGiven) {
        c.sizeFromOn = true;
        c.sizeFrom = KilobytesToBytes(o.sizeFromKb);
    }
    if (o.sizeUptoGiven) {
        // A zero upper bound is refused with the window's own text and not treated as "no bound".
        if (o.sizeUptoKb == 0) {
            reason = ToUtf8(LoadString(kIdsInvalidSize));
            return false;
        }
        c.sizeUptoOn = true;
        c.sizeUpto = KilobytesToBytes(o.sizeUptoKb);
    }
    // A count of 0 means the date test is off, so "--days 0" is the same as leaving it out.
    c.daysOn = o.days != 0;
    c.days = o.days;
    c.monthsOn = o.months != 0;
    c.months = o.months;
    if (!o.between.empty()) {
        // CLI11 already asks for two values, but the size is checked again because this function
        // reads only the stored vector.
        if (o.between.size() != 2 || !ParseDate(o.between[0], c.firstDate) || !ParseDate(o.between[1], c.secondDate)) {
            reason = "--between takes two dates written YYYY-MM-DD";
            return false;
        }
        c.betweenOn = true;
    }
    // Any other word falls back to Accessed. The CLI check on --date-kind allows only these three
    // words.
    c.dateKind = o.dateKind == "modified"  ? DateKind::Modified
                 : o.dateKind == "created" ? DateKind::Created
                                           : DateKind::Accessed;
    // RefusalOf gives a string id, or 0 when the criteria are accepted. One refusal is a lower
    // bound above the upper one.
    if (const uint32_t refusal = RefusalOf(c); refusal != 0) {
        reason = ToUtf8(LoadString(refusal));
        return false;
    }
    return true;
}

// Prints only the found indices, in the order found. With tsv they go through WriteTsv. Otherwise
// each line holds a D mark for deleted records, the type, the size (0 for folders), the modified
// date and the path from "/".
void PrintFound(const EntryList& entries, const std::vector<size_t>& found, bool tsv, DateStyle style) {
    if (tsv) {
        WriteTsv(stdout, entries, style, found);
        return;
    }
    EntryPathWalker paths(entries);
    for (size_t i : found) {
        const EntryRecord& r = entries[i];
        std::printf("%s %-6s %12" PRIu64 "  %s  /%s\n", r.deleted ? "D" : " ", r.IsFolder() ? "folder" : "file",
                    r.IsFolder() ? uint64_t(0) : r.size, FormatDate(r, DateColumn::Modified, style).c_str(),
                    paths.PathOf(i).c_str());
    }
}

}  // namespace

void AddBrowseOptions(CLI::App& command, BrowseOptions& o) {
    // Every mask option sets maskGiven inside its callback. --match-case and --date-kind do not,
    // so on their own they never start a mask.
    command.add_option_function<std::string>(
        "--find",
        [&o](const std::string& v) {
            o.find = v;
            o.findGiven = true;
        },
        "Print the entries that Find and then Find Next show, in list order. PATTERN is a name with \"?\" and "
        "\"*\" as in the window's Find");
    command.add_flag("--match-case", o.matchCase, "Find and --mask compare letters case-sensitively");
    command.add_option_function<std::string>(
        "--mask",
        [&o](const std::string& v) {
            o.mask = v;
            o.maskGiven = true;
        },
        "Keep only files whose extension is listed, e.g. \"*.doc;*.txt\" (\"*.*\" keeps every name), with the "
        "folders on their paths");
    command.add_flag_callback(
        "--deleted-only",
        [&o] {
            o.deletedOnly = true;
            o.maskGiven = true;
        },
        "Mask: keep deleted files only");
    command.add_flag_callback(
        "--good-only",
        [&o] {
            o.goodOnly = true;
            o.maskGiven = true;
        },
        "Mask: keep only deleted files in good condition (none of their clusters taken by other files)");
    command.add_option_function<uint64_t>(
        "--size-from",
        [&o](const uint64_t& kb) {
            o.sizeFromKb = kb;
            o.sizeFromGiven = o.maskGiven = true;
        },
        "Mask: files of at least KB x 1000 bytes");
    command.add_option_function<uint64_t>(
        "--size-upto",
        [&o](const uint64_t& kb) {
            o.sizeUptoKb = kb;
            o.sizeUptoGiven = o.maskGiven = true;
        },
        "Mask: files of at most KB x 1000 bytes");
    auto* days = command.add_option_function<uint32_t>(
        "--days",
        [&o](const uint32_t& n) {
            o.days = n;
            o.maskGiven = true;
        },
        "Mask: files dated within the last N days");
    auto* months = command.add_option_function<uint32_t>(
        "--months",
        [&o](const uint32_t& n) {
            o.months = n;
            o.maskGiven = true;
        },
        "Mask: files dated within the last N months");
    auto* between = command
                        .add_option_function<std::vector<std::string>>(
                            "--between",
                            [&o](const std::vector<std::string>& v) {
                                o.between = v;
                                o.maskGiven = true;
                            },
                            "Mask: files dated between two dates, both included (YYYY-MM-DD YYYY-MM-DD)")
                        ->expected(2);
    command
        .add_option_function<std::string>(
            "--date-kind",
            [&o](const std::string& v) { o.dateKind = v; },
            "Which date --days, --months and --between test: accessed (default), modified or created")
        ->check(CLI::IsMember({"accessed", "modified", "created"}));
    // Only one date test may be given: --days, --months and --between exclude one another in
    // pairs.
    days->excludes(months)->excludes(between);
    months->excludes(between);
}

// With no mask option nothing is checked. The criteria built here are thrown away, since the scan
// has not run yet.
bool CheckBrowseOptions(const BrowseOptions& o) {
    if (!o.maskGiven) return true;
    MaskCriteria criteria;
    std::string reason;
    if (ReadCriteria(o, criteria, reason)) return true;
    std::fprintf(stderr, "tamsire: %s\n", reason.c_str());
    return false;
}

// A false return tells the caller to print the list as usual. An empty list returns false before
// any mask or Find.
bool RunBrowseOptions(ProcessHost& host, const BrowseOptions& o, bool tsv, DateStyle style) {
    if (host.Entries().Empty()) return false;
    if (o.maskGiven) {
        MaskCriteria criteria;
        std::string reason;
        if (!ReadCriteria(o, criteria, reason)) return false;  // refused before the scan already
        // The session is local, so the full list it sets aside goes away at the end of this block.
        // The host keeps the masked list and totals.
        MaskSession session;
        session.ApplyMask(host, criteria, SystemClock());
    }
    if (!o.findGiven) return false;

    AppState& app = host.App();
    const EntryList& entries = host.Entries();
    FindSearch search;
    search.Begin();
    std::vector<size_t> found;
    FindOutcome outcome = search.Find(app, entries, FromUtf8(o.find), o.matchCase);
    // Find gives the first hit and FindNext the rest, until the outcome is no longer found.
    while (outcome.Found()) {
        found.push_back(outcome.index);
        outcome = search.FindNext(app, entries);
    }
    PrintFound(entries, found, tsv, style);
    // Flushed so that the printed rows come before any message ShowMessage writes on stderr.
    std::fflush(stdout);
    if (outcome.messageId != 0) host.ShowMessage(LoadString(outcome.messageId));
    return true;
}

}  // namespace tamsire
