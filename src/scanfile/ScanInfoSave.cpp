// Writing scan information files.

#include <unistd.h>

#include <optional>
#include <vector>

#include "ExFatScanFile.h"
#include "SafeFileWriter.h"
#include "ScanFileLayout.h"
#include "ScanFileTexts.h"
#include "ScanInfo.h"
#include "ScanTrailer.h"
#include "ScannerFields.h"
#include "scan/Strings.h"
#include "scan/TextUtil.h"

namespace tamsire {

namespace {

namespace text = scanfile_text;

constexpr uint32_t kIdsSavingFile = 61279;  // "Saving File.."
// Entries are gathered into blocks of about this size before each write.
constexpr size_t kWriteBlock = 1 << 20;

// `access` with `F_OK` tests only whether the path exists, and any failure of the call counts as
// "does not exist", so in that case the dialog is not asked.
bool FileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// The same reason goes into both outputs, after a comma in the log row and after a colon in the
// message: for path "a.DAT" and reason r the row reads "a.DAT, r" and the message ends "a.DAT: r".
void ReportSaveFailure(ProcessHost& host, const std::string& path, const std::string& reason) {
    host.AddLogEntry(text::kUnableToSave, FromUtf8(path + ", " + reason), text::kProcessFailed, kLogFailure);
    host.ShowMessage(std::u16string(text::kErrorSavingFile) + u" " + FromUtf8(path + ": " + reason));
}

// Appends one record as the file's kind stores it.
using EntryWriter = std::function<void(std::vector<uint8_t>&, const EntryRecord&)>;

// The common body of the writers: `head` is the header and, for NTFS, the
// run array that follows it.
bool SaveWithHead(ProcessHost& host, std::string path, const std::vector<uint8_t>& head,
                  const AskExistingFile& ask, const EntryWriter& append = AppendEntry) {
    AppState& app = host.App();
    // The dialog is asked only when a callback was given and the target exists. Rename switches to
    // `newPath`, which is not checked again even if it also exists. Overwrite keeps `path`.
    if (ask && FileExists(path)) {
        const ExistingFileAnswer answer = ask(path);
        if (answer.choice == ExistingFileChoice::Cancel) {
            app.m_bScanSaved = 0;
            return false;
        }
        if (answer.choice == ExistingFileChoice::Rename) path = answer.newPath;
    }

    const EntryList& entries = host.Entries();
    host.BeginProgress(uint32_t(entries.Size()), LoadString(kIdsSavingFile));
    SafeFileWriter writer(path);
    // When the file cannot be opened, the progress started above is closed before the failure is
    // reported, and no start row is logged.
    if (!writer.Open()) {
        host.EndProgress();
        ReportSaveFailure(host, path, writer.Error());
        app.m_bScanSaved = 0;
        return false;
    }
    host.AddLogEntry(text::kSavingActivity, FromUtf8(path), LoadString(IDS_PROCESS_STARTED), kLogSaving);

    // The head goes out in the first block, so it comes before every record. Records are gathered
    // until the block reaches at least 1,048,576 bytes. One record may carry it past that size,
    // and then the whole block is written at once.
    std::vector<uint8_t> block = head;
    block.reserve(kWriteBlock + head.size());
    bool ok = true;
    for (const EntryRecord& record : entries) {
        append(block, record);
        // After a failed write the block is emptied and the loop ends. The final write at the end
        // is then skipped because `ok` is false, so `Commit` is never called.
        if (block.size() >= kWriteBlock) {
            ok = writer.Write(block.data(), block.size());
            block.clear();
            if (!ok) break;
        }
        host.StepProgress();
    }
    // What the scan's volume was and where, for recovery from this file later.
    const std::vector<uint8_t> trailer = EncodeTrailer(TrailerOf(app.origin));
    block.insert(block.end(), trailer.begin(), trailer.end());
    // `Commit` runs only when every write succeeded, because `&&` stops at the first false.
    ok = ok && writer.Write(block.data(), block.size()) && writer.Commit();
    host.EndProgress();
    if (!ok) {
        ReportSaveFailure(host, path, writer.Error());
        app.m_bScanSaved = 0;
        return false;
    }
    // The completion row leaves the activity and object columns empty.
    host.AddLogEntry(u"", u"", LoadString(IDS_PROCESS_COMPLETED), kLogSaving);
    app.m_bScanSaved = 1;
    return true;
}

}  // namespace

bool SaveFatScanInfo(const CFatScanner& scanner, ProcessHost& host, const std::string& path,
                     const AskExistingFile& ask) {
    // FAT and exFAT files have the fixed header alone as their head, with no run array after it.
    const ScanHeaderBytes header = EncodeFatHeader(FatHeaderOf(scanner));
    return SaveWithHead(host, path, std::vector<uint8_t>(header.begin(), header.end()), ask);
}

bool SaveNtfsScanInfo(const CNtfsScanner& scanner, ProcessHost& host, const std::string& path,
                      const AskExistingFile& ask) {
    const std::optional<NtfsScanHeader> fields = NtfsHeaderOf(scanner);
    // When `NtfsHeaderOf` gives no header, the save stops before the dialog is asked or any file
    // is opened.
    if (!fields) {
        ReportSaveFailure(host, path, "the volume's MFT lies beyond what a scan file can record");
        host.App().m_bScanSaved = 0;
        return false;
    }
    const std::vector<ScanRun> runs = NtfsRunsOf(scanner);
    const ScanHeaderBytes header = EncodeNtfsHeader(*fields);
    std::vector<uint8_t> head(header.begin(), header.end());
    // The runs follow the header in order. On load their count times `kScanRunSize` must equal the
    // header's byte count.
    for (const ScanRun& run : runs) AppendRun(head, run);
    return SaveWithHead(host, path, head, ask);
}

bool SaveExFatScanInfo(const CExFatScanner& scanner, ProcessHost& host, const std::string& path,
                       const AskExistingFile& ask) {
    const ScanHeaderBytes header = EncodeExFatHeader(ExFatHeaderOf(scanner));
    // exFAT records are written by their own writer, which appends each record's stream fields
    // from `StreamOf(record.id)`. The lambda holds `scanner` by reference and is used only during
    // this call.
    return SaveWithHead(host, path, std::vector<uint8_t>(header.begin(), header.end()), ask,
                        [&scanner](std::vector<uint8_t>& out, const EntryRecord& record) {
                            AppendExFatEntry(out, record, scanner.StreamOf(record.id));
                        });
}

bool SaveScanInfo(ProcessHost& host, const std::string& path, const AskExistingFile& ask) {
    const VolumeScanner* scanner = host.App().scanner.get();
    // With no scanner the function returns false without logging anything, showing a message or
    // touching `m_bScanSaved`.
    if (!scanner) return false;
    if (scanner->Kind() == FileSystemKind::ExFat)
        return SaveExFatScanInfo(static_cast<const CExFatScanner&>(*scanner), host, path, ask);
    if (scanner->Kind() == FileSystemKind::Fat)
        return SaveFatScanInfo(static_cast<const CFatScanner&>(*scanner), host, path, ask);
    // Any kind other than `ExFat` or `Fat` is saved as NTFS.
    return SaveNtfsScanInfo(static_cast<const CNtfsScanner&>(*scanner), host, path, ask);
}

}  // namespace tamsire
