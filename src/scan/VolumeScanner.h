#pragma once
// What every scanner object shares: the volume it reads and the totals it
// keeps for the status bar and the scan file.

#include <cstdint>

namespace tamsire {

class ProcessHost;

enum class FileSystemKind { Fat, Ntfs, ExFat };

struct ScanTotals {
    uint32_t entryCount = 0;   // entries added
    uint32_t folderCount = 0;  // folders added
    uint32_t fileCount = 0;    // files added
    uint64_t totalBytes = 0;   // sum of the sizes of the files added
};

class VolumeScanner {
public:
    virtual ~VolumeScanner() = default;
    virtual FileSystemKind Kind() const = 0;
    // FAT12 and FAT16 keep no last-access date worth showing.
    virtual bool KeepsAccessDate() const { return true; }

    uint8_t driveCode = 0;
    uint64_t totalSectors = 0;  // size of the volume, from the drive list
    ScanTotals totals;
};

}  // namespace tamsire
