#pragma once
// Where the current scan's volume came from and what it was. A live scan
// fills it in at its start; a scan file remembers it (in its trailer) so
// that recovery from the file later can find the volume again and make
// sure it is the same one.

#include <cstdint>
#include <optional>
#include <string>

#include "VolumeIdentity.h"

namespace tamsire {

struct ScanOrigin {
    std::string path;         // device or image file as the scan opened it; "" unknown
    uint64_t byteOffset = 0;  // the volume's start inside `path` (a partition of an image)
    uint64_t byteLength = 0;  // 0: up to the end of `path`
    std::optional<VolumeIdentity> identity;
    // The scan was read back from a scan file: its drive code means nothing
    // in this session until a source has been given and checked.
    bool fromScanFile = false;
    bool sourceChecked = false;
};

}  // namespace tamsire
