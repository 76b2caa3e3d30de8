#pragma once
// Starting a scan of a chosen volume: reset the state, pick the scanner by
// the file-system name and run it to the end.

#include <cstdint>
#include <string>

#include "scan/ProcessHost.h"

namespace tamsire {

struct ScanTarget {
    uint8_t driveCode = 0;
    std::string fileSystem;    // "NTFS"/"NTFS5" go to the NTFS scanner, "exFAT" to exFAT, the rest to FAT
    uint64_t totalSectors = 0;
};

// True when the name selects the NTFS scanner (exact, case-sensitive).
bool IsNtfsName(const std::string& fileSystem);
// True when the name selects the exFAT scanner. A volume whose boot sector
// says exFAT goes there whatever name it came with.
bool IsExFatName(const std::string& fileSystem);
// "This volume holds an ext4 file system, which this version does not read."
std::u16string ForeignFileSystemText(const std::string& name);

// Clears the previous scan, creates the scanner and runs it. Returns true
// when the scan found entries. When the volume is not usable the process is
// ended, string 61226 is shown through the host (or, for a file system we
// do not read, its name), and false is returned.
bool RunScan(ProcessHost& host, const ScanTarget& target);

}  // namespace tamsire
