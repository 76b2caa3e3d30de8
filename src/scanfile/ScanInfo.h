#pragma once
// Saving a finished scan to a scan information file and reopening it later
// without the disk. The scanners stay free of file code: these free
// functions read the scanner's volume parameters and the host's entry list.

#include <cstdint>
#include <functional>
#include <string>

#include "exfat/ExFatScanner.h"
#include "fat/FatScanner.h"
#include "ntfs/NtfsScanner.h"
#include "scan/ProcessHost.h"

namespace tamsire {

// What the "File already exists" dialog decided.
enum class ExistingFileChoice { Rename, Overwrite, Cancel };
struct ExistingFileAnswer {
    ExistingFileChoice choice = ExistingFileChoice::Cancel;
    std::string newPath;  // for Rename: the full new path, ".DAT" included
};
// Asked when the target exists; without one an existing file is replaced.
using AskExistingFile = std::function<ExistingFileAnswer(const std::string& existingPath)>;

// Writes the header, (NTFS) the MFT run array and every record of the
// host's entry list to `path`. The file is written beside the target and
// put in place only when complete, so a failed save never damages an older
// file. Returns true when written; the scan then counts as saved. A failure
// is logged and told to the user, and the scan counts as unsaved.
bool SaveFatScanInfo(const CFatScanner& scanner, ProcessHost& host, const std::string& path,
                     const AskExistingFile& ask = {});
bool SaveNtfsScanInfo(const CNtfsScanner& scanner, ProcessHost& host, const std::string& path,
                      const AskExistingFile& ask = {});
bool SaveExFatScanInfo(const CExFatScanner& scanner, ProcessHost& host, const std::string& path,
                       const AskExistingFile& ask = {});
// Saves with the host's current scanner; false when there is none.
bool SaveScanInfo(ProcessHost& host, const std::string& path, const AskExistingFile& ask = {});

// The marked totals of a loaded scan: records whose mark is not 0.
struct MarkedTotals {
    uint32_t folderCount = 0;
    uint32_t fileCount = 0;
    uint64_t size = 0;
};

// Reads a scan file of the scanner's kind into the scanner and the host's
// entry list. `scanner` must be the host's current scanner (it decides the
// root id). A file that cannot be opened or is not a valid scan file of
// this kind is logged and told to the user, and nothing is changed.
bool LoadFatScanInfo(CFatScanner& scanner, ProcessHost& host, const std::string& path,
                     MarkedTotals* marked = nullptr);
bool LoadNtfsScanInfo(CNtfsScanner& scanner, ProcessHost& host, const std::string& path,
                      MarkedTotals* marked = nullptr);
bool LoadExFatScanInfo(CExFatScanner& scanner, ProcessHost& host, const std::string& path,
                       MarkedTotals* marked = nullptr);

enum class OpenScanResult { Loaded, CannotOpen, Invalid };

// Open Using Scan Information without its dialog: recognises the file by
// its magic, and only when it is a sound scan file replaces the current
// scan (scanner, entry list, flags) with the one it holds. Otherwise the
// current scan stays exactly as it was.
OpenScanResult OpenScanInfo(ProcessHost& host, const std::string& path, MarkedTotals* marked = nullptr);

}  // namespace tamsire
