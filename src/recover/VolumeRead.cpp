#include "VolumeRead.h"

#include <cstring>

#include "scan/SectorReader.h"

namespace tamsire {

uint64_t ReadSectorsSalvaging(uint8_t driveCode, uint64_t sector, uint64_t count, uint8_t* out) {
    if (count == 0 || ReadSectors(driveCode, sector, out, size_t(count) * kSectorSize)) return 0;
    uint64_t bad = 0;
    for (uint64_t i = 0; i < count; ++i) {
        uint8_t* at = out + i * kSectorSize;
        if (!ReadSectors(driveCode, sector + i, at, kSectorSize)) {
            std::memset(at, 0, kSectorSize);
            ++bad;
        }
    }
    return bad;
}

}  // namespace tamsire
