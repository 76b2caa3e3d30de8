#pragma once
// Between the scanners' volume parameters and the scan-file headers: the
// one place that knows which scanner field goes where.

#include <vector>

#include "ScanFileLayout.h"
#include "fat/FatScanner.h"
#include "ntfs/NtfsScanner.h"

namespace tamsire {

FatScanHeader FatHeaderOf(const CFatScanner& scanner);
// Copies the volume parameters; the totals are recounted by the load.
void ApplyFatHeader(CFatScanner& scanner, const FatScanHeader& header);

NtfsScanHeader NtfsHeaderOf(const CNtfsScanner& scanner);
std::vector<ScanRun> NtfsRunsOf(const CNtfsScanner& scanner);
void ApplyNtfsHeader(CNtfsScanner& scanner, const NtfsScanHeader& header, const std::vector<ScanRun>& runs);

}  // namespace tamsire
