#include "ScanStart.h"

#include <climits>
#include <cstdlib>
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
#include "scan/VolumeTable.h"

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

// Where the volume is and what it is, for a scan file saved from this scan.
ScanOrigin OriginOfDrive(uint8_t driveCode) {
    ScanOrigin origin;
    if (const auto source = VolumeTable::Lookup(driveCode)) {
        // An absolute path, so that the scan file finds it from anywhere.
        char resolved[PATH_MAX];
        origin.path = ::realpath(source->path.c_str(), resolved) ? resolved : source->path;
        origin.byteOffset = source->byteOffset;
        origin.byteLength = source->byteLength;
    }
    origin.identity = ReadVolumeIdentity(driveCode);
    origin.sourceChecked = true;
    return origin;
}

// A source shorter than the volume its boot sector describes (an image cut
// short by a full disk or a copy that stopped) is said before the scan;
// the scan goes on with what is there.
void WarnIfShort(ProcessHost& host, uint8_t driveCode, const ScanOrigin& origin) {
    if (!origin.identity) return;
    // A boot sector whose sector size no volume has is refused by its
    // scanner with the reason; its sizes say nothing about the source.
    const uint64_t sectorBytes = origin.identity->bytesPerSector;
    if (sectorBytes < 512 || sectorBytes > 4096 || (sectorBytes & (sectorBytes - 1)) != 0) return;
    const uint64_t volumeBytes = origin.identity->totalSectors * origin.identity->bytesPerSector;
    const std::optional<uint64_t> readable = VolumeByteSize(driveCode);
    if (!readable || *readable >= volumeBytes) return;
    const std::u16string text =
        FillText(LoadString(ids::kSourceShorterThanVolume),
                 {FromUtf8(origin.path), FromUtf8(std::to_string(*readable)), FromUtf8(std::to_string(volumeBytes))});
    host.AddLogEntry(u"", text, LoadString(ids::kSourceShort), kLogFailure);
    host.ShowMessage(text);
}

// After a scan of a readable volume: says so when it holds nothing deleted.
void NoteNothingDeleted(ProcessHost& host) {
    for (const EntryRecord& r : host.Entries())
        if (r.deleted) return;
    const std::u16string text = LoadString(ids::kNoDeletedFound);
    host.AddLogEntry(u"", text, u"", kLogInfo);
    host.ShowStatusNote(text);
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
    app.origin = OriginOfDrive(target.driveCode);
    WarnIfShort(host, target.driveCode, app.origin);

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
    // A stopped scan has not looked everywhere: it cannot say nothing is there.
    if (app.ScannerHasEntries() && !host.LastProcessStopped()) NoteNothingDeleted(host);
    return app.ScannerHasEntries();
}

}  // namespace tamsire
