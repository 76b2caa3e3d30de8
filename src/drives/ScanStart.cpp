#include "ScanStart.h"

#include <memory>

#include "exfat/ExFatScanner.h"
#include "fat/FatScanner.h"
#include "ntfs/NtfsScanner.h"
#include "scan/SectorReader.h"
#include "scan/StringIds.h"
#include "scan/Strings.h"
#include "scan/TextArgs.h"
#include "scan/TextUtil.h"
#include "scan/VolumeProbe.h"

namespace tamsire {

bool IsNtfsName(const std::string& fileSystem) { return fileSystem == "NTFS" || fileSystem == "NTFS5"; }

bool IsExFatName(const std::string& fileSystem) { return fileSystem == "exFAT" || fileSystem == "EXFAT"; }

std::u16string ForeignFileSystemText(const std::string& name) {
    // "an ext4", "an XFS", "an HFS+", but "a btrfs".
    static const char* const kAn[] = {"XFS", "HFS+", "APFS", "LUKS", "F2FS", "ISO 9660"};
    bool an = name.rfind("ext", 0) == 0;
    for (const char* n : kAn) an = an || name == n;
    return FillText(LoadString(an ? ids::kForeignFileSystemAn : ids::kForeignFileSystemA), {FromUtf8(name)});
}

namespace {

void EndInvalid(ProcessHost& host, uint8_t driveCode) {
    AppState& app = host.App();
    host.EndProgress();
    app.m_bProcessDone = 1;
    app.m_bAbort = 1;
    app.m_bBusy = 0;
    // A sound volume of a kind we do not read is named, never called corrupt.
    const std::string foreign = ForeignFileSystem(driveCode);
    if (foreign.empty()) {
        host.ShowMessage(LoadString(IDS_INVALID_DRIVE));
        return;
    }
    const std::u16string text = ForeignFileSystemText(foreign);
    host.AddLogEntry(u"", text, u"", kLogFailure);
    host.ShowMessage(text);
}

}  // namespace

bool RunScan(ProcessHost& host, const ScanTarget& target) {
    AppState& app = host.App();
    host.Entries().Clear();
    app.m_bAbort = 0;
    app.m_bScanSaved = 0;
    app.m_bScanPresent = 0;
    app.m_bProcessDone = 0;
    app.m_bHideEmptyFolders = 0;
    app.m_bCanGoUp = 0;
    app.m_bFindNextAvailable = 0;
    app.m_bBusy = 1;
    app.scanner.reset();

    bool usable = false;
    if (IsNtfsName(target.fileSystem)) {
        auto scanner = std::make_unique<CNtfsScanner>();
        scanner->driveCode = target.driveCode;
        scanner->totalSectors = target.totalSectors;
        CNtfsScanner& ntfs = *scanner;
        app.scanner = std::move(scanner);
        host.UpdateTotalsPane();
        ntfs.CheckBootSector(host);
        if (ntfs.LoadMftRuns(host)) ntfs.RunNtfsScan(host);
        usable = ntfs.totals.entryCount != 0;
    } else if (const std::string probed = ProbeVolume(target.driveCode);
               probed.empty() && !ForeignFileSystem(target.driveCode).empty()) {
        // Neither FAT, exFAT nor NTFS, but plainly something else: it is
        // named at the end, not scanned as a broken FAT volume.
    } else if (IsExFatName(target.fileSystem) || probed == "exFAT") {
        auto scanner = std::make_unique<CExFatScanner>();
        scanner->driveCode = target.driveCode;
        scanner->totalSectors = target.totalSectors;
        CExFatScanner& exfat = *scanner;
        app.scanner = std::move(scanner);
        host.UpdateTotalsPane();
        usable = exfat.Scan(host);
    } else {
        auto scanner = std::make_unique<CFatScanner>();
        scanner->driveCode = target.driveCode;
        scanner->totalSectors = target.totalSectors;
        scanner->volumeStart = 0;
        scanner->nextId = 2;
        CFatScanner& fat = *scanner;
        app.scanner = std::move(scanner);
        host.UpdateTotalsPane();
        usable = fat.Scan(host);
    }
    CloseVolumes();
    if (!usable) {
        EndInvalid(host, target.driveCode);
        return false;
    }
    return app.ScannerHasEntries();
}

}  // namespace tamsire
