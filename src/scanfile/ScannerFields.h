#pragma once
// Between the scanners' volume parameters and the scan-file headers: the
// one place that knows which scanner field goes where.

#include <optional>
#include <vector>

#include "ScanFileLayout.h"
#include "fat/FatScanner.h"
#include "ntfs/NtfsScanner.h"

namespace tamsire {

FatScanHeader FatHeaderOf(const CFatScanner& scanner);
// Copies the volume parameters; the totals are recounted by the load, and
// no FAT copy is loaded.
void ApplyFatHeader(CFatScanner& scanner, const FatScanHeader& header);

// Nothing when a parameter is wider than its header field (sectors beyond
// 32 bits): such a scan cannot be stored without losing where the MFT is.
std::optional<NtfsScanHeader> NtfsHeaderOf(const CNtfsScanner& scanner);
std::vector<ScanRun> NtfsRunsOf(const CNtfsScanner& scanner);
// Copies the volume parameters and the MFT run array, and rebuilds the
// scanner's record map from them.
void ApplyNtfsHeader(CNtfsScanner& scanner, const NtfsScanHeader& header, const std::vector<ScanRun>& runs);

}  // namespace tamsire
