#pragma once
// Scans one FAT12, FAT16 or FAT32 volume.

#include "scan/ProcessHost.h"
#include "scan/VolumeScanner.h"

namespace tamsire {

class CFatScanner : public VolumeScanner {
public:
    FileSystemKind Kind() const override { return FileSystemKind::Fat; }
    bool KeepsAccessDate() const override { return fatType == 2; }

    // Runs the whole scan through `host`. Returns false when the volume is
    // not a usable FAT volume; the caller then ends the process.
    bool Scan(ProcessHost& host);

    uint8_t fatType = 0;  // 0 FAT12, 1 FAT16, 2 FAT32
    uint32_t nextId = 2;
    uint32_t volumeStart = 0;
};

}  // namespace tamsire
