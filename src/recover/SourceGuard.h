#pragma once
// Refuses a destination folder whose file system is stored on the scanned
// source: writing recovered files there would overwrite the free clusters
// that still hold the deleted data being rescued.
//
// Both sides are reduced to what they are stored on: block devices (by
// device number, with the devices below them: the disk of a partition, the
// members of a device-mapper or RAID device, the image file behind a loop
// device) and image files (by device and inode, with the byte range used).

#include <cstdint>
#include <optional>
#include <string>

#include "scan/VolumeTable.h"

namespace tamsire {

struct GuardVerdict {
    bool refused = false;
    // Refused because what holds the destination cannot be found out (a
    // FUSE mount that names no device), not because it is the source: the
    // user may know better and go ahead.
    bool unproven = false;
    // Why, in words for the user (empty when not refused).
    std::string reason;
};

// Looks at the file system that holds `destination` (an existing folder)
// and at the scanned `source`. A destination is accepted only when what
// stores it is known and is not the source.
GuardVerdict CheckDestination(const VolumeSource& source, const std::string& destination);


}  // namespace tamsire
