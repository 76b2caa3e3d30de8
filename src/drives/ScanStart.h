#pragma once
// Starting a scan of a chosen volume: reset the state, pick the scanner by
// the file-system name and run it to the end.

#include <cstdint>
#include <string>

#include "scan/ProcessHost.h"

namespace tamsire {

struct ScanTarget {
    uint8_t driveCode = 0;
    std::string fileSystem;    // "NTFS"/"NTFS5" go to the NTFS scanner, the rest to FAT
    uint64_t totalSectors = 0;
};

// True when the name selects the NTFS scanner (exact, case-sensitive).
bool IsNtfsName(const std::string& fileSystem);

// Clears the previous scan, creates the scanner and runs it. Returns true
// when the scan found entries. When the volume is not usable the process is
// ended, string 61226 is shown through the host, and false is returned.
bool RunScan(ProcessHost& host, const ScanTarget& target);

}  // namespace tamsire
