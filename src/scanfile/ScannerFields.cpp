#include "ScannerFields.h"

namespace tamsire {

FatScanHeader FatHeaderOf(const CFatScanner& s) {
    FatScanHeader h;
    h.driveCode = s.driveCode;
    h.volumeStart = s.volumeStart;
    h.fatType = s.fatType;
    h.entryCount = s.totals.entryCount;
    h.totalBytes = s.totals.totalBytes;
    return h;
}

void ApplyFatHeader(CFatScanner& s, const FatScanHeader& h) {
    s.driveCode = h.driveCode;
    s.volumeStart = h.volumeStart;
    s.fatType = h.fatType;
}

NtfsScanHeader NtfsHeaderOf(const CNtfsScanner& s) {
    NtfsScanHeader h;
    h.driveCode = s.driveCode;
    const std::vector<ScanRun> runs = NtfsRunsOf(s);
    h.runCount = uint32_t(runs.size());
    h.runBytes = uint32_t(runs.size() * kScanRunSize);
    h.entryCount = s.totals.entryCount;
    h.totalBytes = s.totals.totalBytes;
    return h;
}

std::vector<ScanRun> NtfsRunsOf(const CNtfsScanner&) { return {}; }

void ApplyNtfsHeader(CNtfsScanner& s, const NtfsScanHeader& h, const std::vector<ScanRun>&) {
    s.driveCode = h.driveCode;
}

}  // namespace tamsire
