#pragma once
// Tells the file system of a volume from its boot sector, for sources that
// come without one (image files given on the command line).

#include <cstdint>
#include <span>
#include <string>

namespace tamsire {

// "NTFS" when the boot sector carries the NTFS signature, "FAT12", "FAT16"
// or "FAT32" when it looks like a FAT boot sector, else "".
std::string ProbeFileSystem(std::span<const uint8_t> bootSector);

// Reads sector 0 of `driveCode` and probes it ("" when unreadable).
std::string ProbeVolume(uint8_t driveCode);

}  // namespace tamsire
