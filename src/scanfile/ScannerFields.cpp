/*
 * Converts in both directions between the FAT and NTFS scanners' volume parameters and the
 * fixed-width scan-file header records. Saving calls FatHeaderOf, or NtfsHeaderOf together with
 * NtfsRunsOf. Loading calls ApplyFatHeader or ApplyNtfsHeader, which overwrite the scanner's
 * geometry fields and drop state left from an earlier volume. NTFS runs are copied field by field
 * between ntfs::NtfsRunRecord and ScanRun in the same order both ways, so a save followed by a
 * load gives back the same run list.
 */
#include "ScannerFields.h"

#include <limits>

namespace tamsire {

FatScanHeader FatHeaderOf(const CFatScanner& s) {
    // The header counts in 512-byte units whatever the volume's sector size,
    // so that every reader of these files finds the layout where it looks.
    const FatGeometry g = s.Geometry().In512Units();
    FatScanHeader h;
    h.driveCode = s.driveCode;
    h.sectorsPerCluster = g.sectorsPerCluster;
    h.volumeStart = g.volumeStart;
    h.fatType = g.fatType;
    h.linkingMode = s.linkingMode;
    h.sectorsPerFat = g.sectorsPerFat;
    h.rootCluster = g.rootCluster;
    h.reservedSectors = g.reservedSectors;
    h.rootDirSectors = g.rootDirSectors;
    h.entryCount = s.totals.entryCount;
    h.totalBytes = s.totals.totalBytes;
    return h;
}

void ApplyFatHeader(CFatScanner& s, const FatScanHeader& h) {
    s.driveCode = h.driveCode;
    // The header is written in 512-byte units and carries no FAT count, so the sector size and FAT
    // count are fixed here to match.
    s.bytesPerSector = 512;
    s.numberOfFats = 2;
    s.sectorsPerCluster = h.sectorsPerCluster;
    s.volumeStart = h.volumeStart;
    s.fatType = h.fatType;
    s.linkingMode = h.linkingMode;
    s.sectorsPerFat = h.sectorsPerFat;
    s.rootCluster = h.rootCluster;
    s.reservedSectors = h.reservedSectors;
    s.rootDirSectors = h.rootDirSectors;
    // Known once the source is at hand (CFatScanner::CompleteStoredGeometry).
    s.clusterCount = 0;
    // Clearing the buffer means no FAT contents from an earlier volume stay paired with the new
    // geometry.
    s.fatBuffer.clear();
}

std::optional<NtfsScanHeader> NtfsHeaderOf(const CNtfsScanner& s) {
    constexpr uint64_t kMax32 = std::numeric_limits<uint32_t>::max();
    // For example, an MFT starting at sector 4294967296 is one past kMax32 and gives nullopt.
    // After this check, the narrowing casts below cannot drop bits.
    if (s.sectorsPerCluster > std::numeric_limits<uint16_t>::max() || s.mftStartSector > kMax32 ||
        s.mftMirrorStartSector > kMax32)
        return std::nullopt;
    NtfsScanHeader h;
    h.driveCode = s.driveCode;
    h.sectorsPerCluster = uint16_t(s.sectorsPerCluster);
    h.mftStartSector = uint32_t(s.mftStartSector);
    h.mftMirrorStartSector = uint32_t(s.mftMirrorStartSector);
    h.runCount = s.RunCount();
    h.runBytes = s.RunBytes();
    h.entryCount = s.totals.entryCount;
    h.totalBytes = s.totals.totalBytes;
    return h;
}

std::vector<ScanRun> NtfsRunsOf(const CNtfsScanner& s) {
    std::vector<ScanRun> runs;
    runs.reserve(s.mftRuns.size());
    for (const ntfs::NtfsRunRecord& r : s.mftRuns) runs.push_back({r.link, r.length, r.offset, r.offsetSize, r.tag});
    return runs;
}

void ApplyNtfsHeader(CNtfsScanner& s, const NtfsScanHeader& h, const std::vector<ScanRun>& runs) {
    s.driveCode = h.driveCode;
    s.sectorsPerCluster = h.sectorsPerCluster;
    s.mftStartSector = h.mftStartSector;
    s.mftMirrorStartSector = h.mftMirrorStartSector;
    // The header does not store the root record, so the fixed root id is set here.
    s.rootRecord = kNtfsRootId;
    s.mftRuns.clear();
    s.mftRuns.reserve(runs.size());
    // The MFT's length is the total of its runs, as when they were decoded.
    uint64_t length = 0;
    for (const ScanRun& r : runs) {
        s.mftRuns.push_back({r.link, r.length, r.offset, r.offsetSize, r.tag});
        // For example, runs of length 16 and 48 give an MFT length of 64.
        length += r.length;
    }
    s.mftLengthSectors = length;
    // This call comes last because it works from the run array and the length set just above.
    s.PrepareRecordMap();
}

}  // namespace tamsire
