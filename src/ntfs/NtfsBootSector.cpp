#include "NtfsBootSector.h"

#include <cstring>
#include <string>

#include "MftAttributes.h"
#include "NtfsScanner.h"
#include "NtfsTexts.h"
#include "scan/SectorReader.h"
#include "scan/TextArgs.h"
#include "scan/TextUtil.h"

namespace tamsire {
namespace ntfs {

bool IsPowerOfTwoClusterSize(uint32_t spc) { return spc >= 1 && spc <= 128 && (spc & (spc - 1)) == 0; }

BootGeometry ParseBootSector(Bytes sector) {
    BootGeometry g;
    if (sector.size() < 512) return g;
    g.signature = sector[510] == 0x55 && sector[511] == 0xAA && std::memcmp(sector.data() + 3, "NTFS", 4) == 0;
    if (!g.signature) return g;
    const uint32_t spc = sector[13];
    if (!IsPowerOfTwoClusterSize(spc)) return g;
    g.sectorsPerCluster = spc;
    g.totalSectors = U64(sector, 40);

    const uint16_t bytesPerSector = U16(sector, 11);
    const uint64_t mftCluster = U64(sector, 48);
    const uint64_t mirrorCluster = U64(sector, 56);
    // Clusters per MFT record: a negative value n means 2^-n bytes.
    const int8_t perRecord = int8_t(sector[64]);
    uint64_t recordBytes = 0;
    if (perRecord < 0 && perRecord > -32)
        recordBytes = uint64_t(1) << -perRecord;
    else if (perRecord > 0)
        recordBytes = uint64_t(perRecord) * spc * bytesPerSector;

    if (bytesPerSector != kSectorSize) {
        g.unsupported = FillText(kTextSectorSize, {FromUtf8(std::to_string(bytesPerSector))});
    } else if (recordBytes != kRecordSize) {
        g.unsupported = FillText(kTextRecordSize, {FromUtf8(std::to_string(recordBytes))});
    } else if ((mftCluster >> 32) != 0 || (mirrorCluster >> 32) != 0) {
        g.unsupported = kTextWideClusters.Text();
    } else {
        g.mftStartSector = mftCluster * spc;
        g.mftMirrorStartSector = mirrorCluster * spc;
    }
    return g;
}

}  // namespace ntfs

bool CNtfsScanner::CheckBootSector(ProcessHost& host) {
    std::array<uint8_t, 512> sector{};
    ntfs::BootGeometry primary;
    if (ReadSectors(driveCode, 0, sector.data(), sector.size())) primary = ntfs::ParseBootSector(sector);

    ntfs::BootGeometry chosen = primary;
    if (!primary.Usable() && totalSectors > 0) {
        // The backup boot sector sits in the volume's last sector.
        ntfs::BootGeometry backup;
        if (ReadSectors(driveCode, totalSectors - 1, sector.data(), sector.size()))
            backup = ntfs::ParseBootSector(sector);
        if (backup.Usable() || (!primary.signature && backup.signature)) chosen = backup;
    }
    if (!chosen.signature || chosen.sectorsPerCluster == 0) return false;

    if (!chosen.unsupported.empty()) {
        refusal = chosen.unsupported;
        host.AddLogEntry(ntfs::kTextCheckingBootSector, refusal, ntfs::kTextProcessFailed, kLogFailure);
        return false;
    }
    sectorsPerCluster = chosen.sectorsPerCluster;
    mftStartSector = chosen.mftStartSector;
    mftMirrorStartSector = chosen.mftMirrorStartSector;
    bootTotalSectors_ = chosen.totalSectors;
    return true;
}

}  // namespace tamsire
