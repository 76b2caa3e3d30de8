// Reading scan information files back into a scanner and an entry list.
//
// The file is untrusted: it is checked in full (magic, header values, the
// run array against the file's size, a complete first record) before
// anything of the current scan is touched, and the records after it are
// read only as far as they are complete.

#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "ExFatScanFile.h"
#include "ScanFileLayout.h"
#include "ScanFileSource.h"
#include "ScanFileTexts.h"
#include "ScanInfo.h"
#include "ScanTrailer.h"
#include "ScannerFields.h"
#include "scan/Strings.h"
#include "scan/TextUtil.h"

namespace tamsire {

namespace {

namespace text = scanfile_text;

constexpr uint32_t kIdsInvalidScanFile = 61217;  // "Not a valid scan file, to resume recovery of crashed disk"

// A scan file opened and checked, positioned after its first record.
struct CheckedScanFile {
    ScanFileSource source;
    ScanFileKind kind = ScanFileKind::None;
    FatScanHeader fat;
    NtfsScanHeader ntfs;
    ExFatScanHeader exfat;
    std::vector<ScanRun> runs;
    EntryRecord first;  // the saved root record
    // exFAT: the fields after each name, read into `stream`.
    size_t extraSize = 0;
    ExFatStreamInfo stream;
    ScanOrigin origin;  // what the trailer remembers (empty without one)
};

enum class CheckResult { Ok, CannotOpen, Invalid };

// Reads one record: its length byte, its block, its name and (exFAT) the
// fields after the name. False at the end of the file or when the record is
// cut short; such a record is not used.
bool ReadRecord(ScanFileSource& source, EntryRecord& out, size_t extraSize = 0, ExFatStreamInfo* stream = nullptr) {
    uint8_t fixed[kScanEntryFixedSize];
    if (source.Read(fixed, 1) != 1) return false;
    if (source.Read(fixed + 1, kScanEntryBlockSize) != kScanEntryBlockSize) return false;
    const size_t units = fixed[0];
    uint8_t name[2 * kMaxStoredNameUnits];
    if (source.Read(name, 2 * units) != 2 * units) return false;
    uint8_t extra[kExFatEntryExtraSize];
    if (extraSize > 0 && source.Read(extra, extraSize) != extraSize) return false;
    out = DecodeEntryBlock(fixed + 1);
    out.name = DecodeName(name, units);
    if (extraSize > 0 && stream) DecodeExFatExtra(extra, out, *stream);
    // Only 0, 1 and 2 are marks the views can draw; any other nonzero value
    // still means "marked".
    if (out.markState > kPartlyMarked) out.markState = kMarked;
    if (out.deleted > 1) out.deleted = 1;
    return true;
}

CheckResult CheckScanFile(const std::string& path, std::optional<ScanFileKind> expected, CheckedScanFile& file) {
    if (!file.source.Open(path)) return CheckResult::CannotOpen;
    // The trailer, when there is one, ends the entries.
    std::vector<uint8_t> tail(kMaxTrailerSize);
    tail.resize(file.source.ReadTail(tail.data(), tail.size()));
    if (const auto found = DecodeTrailer(tail, file.source.Size()); found && found->start >= kScanHeaderSize) {
        file.source.LimitTo(found->start);
        file.origin = OriginOf(found->trailer);
    }
    ScanHeaderBytes header{};
    if (file.source.Read(header.data(), header.size()) != header.size()) return CheckResult::Invalid;
    file.kind = DetectScanFileKind(header);
    if (file.kind == ScanFileKind::None || (expected && file.kind != *expected)) return CheckResult::Invalid;

    if (file.kind == ScanFileKind::Fat) {
        file.fat = DecodeFatHeader(header);
        // Both are small enumerations; anything else is not a scan we wrote.
        if (file.fat.fatType > 2 || file.fat.linkingMode > 2) return CheckResult::Invalid;
    } else if (file.kind == ScanFileKind::ExFat) {
        file.exfat = DecodeExFatHeader(header);
        // The geometry is checked as a boot sector would be: recovery reads
        // the volume by it.
        if (!ExFatHeaderSound(file.exfat)) return CheckResult::Invalid;
        file.extraSize = kExFatEntryExtraSize;
    } else {
        file.ntfs = DecodeNtfsHeader(header);
        // The run array is read in full before the entries: its size must
        // agree with its count and fit in the file, so that a damaged count
        // can neither ask for an absurd allocation nor swallow the entries.
        const uint64_t runBytes = uint64_t(file.ntfs.runCount) * kScanRunSize;
        if (file.ntfs.runCount > kMaxScanRuns || runBytes != file.ntfs.runBytes ||
            runBytes > file.source.Size() - kScanHeaderSize)
            return CheckResult::Invalid;
        std::vector<uint8_t> raw(runBytes);
        if (file.source.Read(raw.data(), raw.size()) != raw.size()) return CheckResult::Invalid;
        file.runs.reserve(file.ntfs.runCount);
        for (size_t at = 0; at < raw.size(); at += kScanRunSize) file.runs.push_back(DecodeRun(raw.data() + at));
    }
    // Without its root record the file holds no scan to open.
    if (!ReadRecord(file.source, file.first, file.extraSize, &file.stream)) return CheckResult::Invalid;
    return CheckResult::Ok;
}

void ReportCheckFailure(ProcessHost& host, const std::string& path, CheckResult result) {
    if (result == CheckResult::CannotOpen) {
        host.AddLogEntry(text::kUnableToOpen, FromUtf8(path), text::kProcessFailed, kLogFailure);
        host.ShowMessage(std::u16string(text::kErrorOpeningFile) + u" " + FromUtf8(path));
    } else {
        host.AddLogEntry(text::kNotValidScanFile, FromUtf8(path) + u", " + text::kNoScanInformation,
                         text::kProcessFailed, kLogFailure);
        host.ShowMessage(LoadString(kIdsInvalidScanFile));
    }
}

void WriteStartRow(ProcessHost& host, const std::string& path) {
    host.AddLogEntry(text::kOpeningActivity, FromUtf8(path), TimeStampText(IDS_STARTED_ON), kLogInfo);
}

void CountRecord(const EntryRecord& r, ScanTotals& totals, MarkedTotals& marked) {
    (r.IsFolder() ? totals.folderCount : totals.fileCount) += 1;
    totals.totalBytes += r.size;
    if (r.markState != kUnmarked) {
        (r.IsFolder() ? marked.folderCount : marked.fileCount) += 1;
        marked.size += r.size;
    }
}

// Rebuilds the entry list from a checked file into `totals` (the current
// scanner's), then ends the process.
void LoadRecords(ProcessHost& host, CheckedScanFile& file, uint32_t progressMaximum, ScanTotals& totals,
                 MarkedTotals* markedOut, CExFatScanner* exfat = nullptr) {
    AppState& app = host.App();
    app.m_bAbort = 0;
    app.m_bBusy = 1;
    totals = ScanTotals{};
    MarkedTotals marked;
    bool anyMarked = false;

    // The saved root is not added again: the list gets a fresh root that
    // takes over the saved mark.
    CountRecord(file.first, totals, marked);
    host.BeginReadingProgress(progressMaximum);
    EntryRecord& root = host.CreateRootEntry();
    root.markState = file.first.markState;
    anyMarked = root.markState == kMarked;
    totals.entryCount = 1;

    EntryRecord record;
    for (;;) {
        if (!host.PumpWaitingMessages() || app.m_bAbort) break;
        if (!ReadRecord(file.source, record, file.extraSize, &file.stream)) break;
        if (exfat) exfat->streams[record.id] = file.stream;
        CountRecord(record, totals, marked);
        anyMarked = anyMarked || record.markState == kMarked;
        totals.entryCount += 1;
        host.AddEntry(record, record.name);
        host.UpdateEntryCounter(totals.entryCount);
    }
    host.WriteEndRow();
    if (anyMarked) app.m_bSomethingMarked = 1;
    if (markedOut) *markedOut = marked;
    host.EndProcess();
}

// The drive code stored in the file named a row of the table of the
// session that saved it; in this one it names nothing until a source has
// been given and checked against what the file remembers.
void AdoptOrigin(AppState& app, const CheckedScanFile& file) {
    app.origin = file.origin;
    app.origin.fromScanFile = true;
    app.origin.sourceChecked = false;
}

void LoadFat(CFatScanner& scanner, ProcessHost& host, CheckedScanFile& file, MarkedTotals* marked) {
    ApplyFatHeader(scanner, file.fat);
    AdoptOrigin(host.App(), file);
    host.App().m_nSelectedDrive = file.fat.driveCode;
    LoadRecords(host, file, file.fat.entryCount, scanner.totals, marked);
}

void LoadNtfs(CNtfsScanner& scanner, ProcessHost& host, CheckedScanFile& file, MarkedTotals* marked) {
    ApplyNtfsHeader(scanner, file.ntfs, file.runs);
    AdoptOrigin(host.App(), file);
    host.App().m_nSelectedDrive = file.ntfs.driveCode;
    LoadRecords(host, file, file.ntfs.entryCount, scanner.totals, marked);
}

void LoadExFat(CExFatScanner& scanner, ProcessHost& host, CheckedScanFile& file, MarkedTotals* marked) {
    ApplyExFatHeader(scanner, file.exfat);
    AdoptOrigin(host.App(), file);
    host.App().m_nSelectedDrive = file.exfat.driveCode;
    LoadRecords(host, file, file.exfat.entryCount, scanner.totals, marked, &scanner);
}

template <typename Scanner>
bool LoadOfKind(Scanner& scanner, ProcessHost& host, const std::string& path, ScanFileKind kind,
                MarkedTotals* marked) {
    WriteStartRow(host, path);
    CheckedScanFile file;
    const CheckResult result = CheckScanFile(path, kind, file);
    if (result != CheckResult::Ok) {
        ReportCheckFailure(host, path, result);
        return false;
    }
    if constexpr (std::is_same_v<Scanner, CFatScanner>)
        LoadFat(scanner, host, file, marked);
    else if constexpr (std::is_same_v<Scanner, CExFatScanner>)
        LoadExFat(scanner, host, file, marked);
    else
        LoadNtfs(scanner, host, file, marked);
    return true;
}

}  // namespace

bool LoadFatScanInfo(CFatScanner& scanner, ProcessHost& host, const std::string& path, MarkedTotals* marked) {
    return LoadOfKind(scanner, host, path, ScanFileKind::Fat, marked);
}

bool LoadNtfsScanInfo(CNtfsScanner& scanner, ProcessHost& host, const std::string& path, MarkedTotals* marked) {
    return LoadOfKind(scanner, host, path, ScanFileKind::Ntfs, marked);
}

bool LoadExFatScanInfo(CExFatScanner& scanner, ProcessHost& host, const std::string& path, MarkedTotals* marked) {
    return LoadOfKind(scanner, host, path, ScanFileKind::ExFat, marked);
}

OpenScanResult OpenScanInfo(ProcessHost& host, const std::string& path, MarkedTotals* marked) {
    WriteStartRow(host, path);
    CheckedScanFile file;
    const CheckResult result = CheckScanFile(path, std::nullopt, file);
    if (result != CheckResult::Ok) {
        ReportCheckFailure(host, path, result);
        return result == CheckResult::CannotOpen ? OpenScanResult::CannotOpen : OpenScanResult::Invalid;
    }

    // Only now is the current scan given up.
    AppState& app = host.App();
    app.scanner.reset();
    host.Entries().Clear();
    app.m_bScanSaved = 1;
    app.m_bBusy = 1;
    app.m_bAbort = 0;
    app.m_bScanPresent = 0;
    app.m_bProcessDone = 0;
    app.m_bRecovering = 0;
    app.m_bFindNextAvailable = 0;
    app.sortedByCommand = app.sortColumn = app.sortAscending = app.sortAscendingCopy = 0;
    app.m_bAllMarked = 0;
    // A mark of the released scan says nothing about the new one.
    app.m_bSomethingMarked = 0;

    if (file.kind == ScanFileKind::Fat) {
        auto scanner = std::make_unique<CFatScanner>();
        CFatScanner& fat = *scanner;
        app.scanner = std::move(scanner);
        LoadFat(fat, host, file, marked);
    } else if (file.kind == ScanFileKind::ExFat) {
        auto scanner = std::make_unique<CExFatScanner>();
        CExFatScanner& exfat = *scanner;
        app.scanner = std::move(scanner);
        LoadExFat(exfat, host, file, marked);
    } else {
        auto scanner = std::make_unique<CNtfsScanner>();
        CNtfsScanner& ntfs = *scanner;
        app.scanner = std::move(scanner);
        LoadNtfs(ntfs, host, file, marked);
    }
    return OpenScanResult::Loaded;
}

}  // namespace tamsire
