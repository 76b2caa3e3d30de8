#include "FatBootSector.h"

#include "FatBytes.h"

namespace tamsire {

FatBootParams ParseFatBootSector(std::span<const uint8_t> sector) {
    FatBootParams p;
    if (sector.size() < 512) return p;  // all zeros: fails every usability test
    p.sectorsPerCluster = sector[0x0D];
    p.reservedSectors = Le16(sector, 0x0E);
    p.rootDirSectors = Le16(sector, 0x11) / 16;  // 16 entries of 32 bytes per sector
    p.sectorsPerFat = Le16(sector, 0x16);
    p.bootTotalSectors = Le16(sector, 0x13);
    if (p.bootTotalSectors == 0) p.bootTotalSectors = Le32(sector, 0x20);
    p.fatType = FatType::Fat16;
    if (p.reservedSectors >= 32) {
        p.fatType = FatType::Fat32;
        p.rootDirSectors = 0;
        p.sectorsPerFat = Le32(sector, 0x24);
        p.rootCluster = Le32(sector, 0x2C);
    }
    if (p.sectorsPerFat <= 18) p.fatType = FatType::Fat12;
    return p;
}

bool BootParamsUsable(const FatBootParams& p, bool backupCopy) {
    switch (p.sectorsPerCluster) {
        case 1:
        case 2:
            if (backupCopy) return false;
            break;
        case 4: case 8: case 16: case 32: case 64: case 128:
            break;
        default:
            return false;
    }
    if (p.fatType == FatType::Fat32) {
        if (p.sectorsPerFat <= 276 || p.sectorsPerFat >= 80000) return false;
        if (p.rootCluster < 2) return false;
    }
    if (p.fatType == FatType::Fat16 && p.sectorsPerFat >= 276) return false;
    return true;
}

}  // namespace tamsire
