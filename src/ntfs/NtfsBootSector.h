#pragma once
// The NTFS boot sector: where the MFT is and whether this scanner can read
// the volume at all.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "NtfsBytes.h"

namespace tamsire::ntfs {

// Where the scanner counts, the volume is addressed in 512-byte units,
// whatever its own sector size: every NTFS structure starts on such a
// boundary, and scan information files store the MFT's place and runs in
// them. "Sector" in the scanner's fields means this unit.
inline constexpr uint32_t kUnitBytes = 512;
inline constexpr uint32_t kMaxClusterBytes = 2u << 20;

struct BootGeometry {
    bool signature = false;       // 0x55AA and "NTFS" at byte 3
    uint32_t bytesPerSector = 0;  // the volume's own sector size
    uint32_t sectorsPerCluster = 0;  // in 512-byte units
    uint32_t recordBytes = 0;     // MFT record size
    uint32_t indexBlockBytes = 0; // index buffer size
    uint64_t mftStartSector = 0;  // in 512-byte units
    uint64_t mftMirrorStartSector = 0;
    uint64_t totalSectors = 0;    // in 512-byte units, the backup boot sector's not counted
    // Empty when the volume's layout is one this scanner reads; otherwise
    // why it is not (sector size, record size, cluster numbers).
    std::u16string unsupported;

    bool Usable() const { return signature && sectorsPerCluster != 0 && unsupported.empty(); }
};

// 1 to 4096 units of 512 bytes (clusters of 512 bytes to 2 MiB).
bool IsPowerOfTwoClusterSize(uint32_t sectorsPerCluster);

// Reads the fields of one boot sector (its first 512 bytes).
BootGeometry ParseBootSector(Bytes sector);

// The backup boot sector in the last sector of a volume of `volumeBytes`.
std::optional<BootGeometry> FindBackupBootSector(uint8_t driveCode, uint64_t volumeBytes);

}  // namespace tamsire::ntfs
