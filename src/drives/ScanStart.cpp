#include "ScanStart.h"

#include <memory>

#include "fat/FatScanner.h"
#include "ntfs/NtfsScanner.h"
#include "scan/SectorReader.h"
#include "scan/Strings.h"

namespace tamsire {

bool IsNtfsName(const std::string& fileSystem) { return fileSystem == "NTFS" || fileSystem == "NTFS5"; }

namespace {

void EndInvalid(ProcessHost& host) {
    AppState& app = host.App();
    host.EndProgress();
    app.m_bProcessDone = 1;
    app.m_bAbort = 1;
    app.m_bBusy = 0;
    host.ShowMessage(LoadString(IDS_INVALID_DRIVE));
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
        EndInvalid(host);
        return false;
    }
    return app.ScannerHasEntries();
}

}  // namespace tamsire
