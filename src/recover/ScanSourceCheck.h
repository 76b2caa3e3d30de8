#pragma once
// Before recovering from a scan read back from a scan file: is the volume
// we are about to read the one the scan was made of? A scan of another
// volume would name clusters that hold other data, and a damaged file's
// numbers must not steer our reads (or our allocations).

#include <cstdint>
#include <string>

#include "scan/AppState.h"

namespace tamsire {

struct ScanSourceVerdict {
    bool ok = false;
    std::string reason;  // why not, naming both volumes
};

// Checks the volume at `driveCode` (named `sourceName` in messages) against
// the current scan: the identity its scan file remembers, and the volume
// numbers of the file's header against the volume's boot sector. On
// success the scanner reads from `driveCode`, takes what the header does
// not hold (a FAT volume's cluster count) from the boot sector, and the
// origin counts as checked.
ScanSourceVerdict BindScanSource(AppState& app, uint8_t driveCode, const std::string& sourceName);

}  // namespace tamsire
