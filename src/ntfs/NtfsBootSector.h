#pragma once
// The NTFS boot sector: where the MFT is and whether this scanner can read
// the volume at all.

#include <array>
#include <cstdint>
#include <string>

#include "NtfsBytes.h"

namespace tamsire::ntfs {

struct BootGeometry {
    bool signature = false;       // 0x55AA and "NTFS" at byte 3
    uint32_t sectorsPerCluster = 0;
    uint64_t mftStartSector = 0;
    uint64_t mftMirrorStartSector = 0;
    uint64_t totalSectors = 0;
    // Empty when the volume's layout is one this scanner reads; otherwise
    // why it is not (sector size, record size, cluster numbers).
    std::u16string unsupported;

    bool Usable() const { return signature && sectorsPerCluster != 0 && unsupported.empty(); }
};

bool IsPowerOfTwoClusterSize(uint32_t sectorsPerCluster);

// Reads the fields of one 512-byte boot sector.
BootGeometry ParseBootSector(Bytes sector);

}  // namespace tamsire::ntfs
