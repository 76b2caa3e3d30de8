// The first sectors of a volume as the probes and the three boot sector
// readers see them: the file-system probe (with its backup boot sectors),
// the foreign file-system names, the volume identity, the FAT, exFAT and
// NTFS boot sector parsers and the exFAT boot region check.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "exfat/ExFatBootRegion.h"
#include "fat/FatBootSector.h"
#include "ntfs/NtfsBootSector.h"
#include "scan/ByteSource.h"
#include "scan/SectorReader.h"
#include "scan/VolumeIdentity.h"
#include "scan/VolumeProbe.h"
#include "scan/VolumeTable.h"

using namespace tamsire;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    (void)ProbeFileSystem(bytes);
    (void)IdentityFromBootSector(bytes);

    const FatGeometry fat = ParseFatBootSector(bytes, size);
    (void)BootParamsUsable(fat, bytes, false);
    (void)BootParamsUsable(fat, bytes, true);

    std::string why;
    if (const auto exfat = exfat::ParseExFatBootSector(bytes, &why)) (void)exfat::CheckGeometry(*exfat, &why);
    for (uint32_t sectorBytes = 512; sectorBytes <= 4096; sectorBytes *= 2)
        if (size >= size_t(exfat::kBootRegionSectors) * sectorBytes)
            (void)exfat::CheckBootRegion(bytes.first(size_t(exfat::kBootRegionSectors) * sectorBytes), sectorBytes);

    (void)ntfs::ParseBootSector(bytes);

    // The same bytes as a whole volume: the probes that read through the
    // drive code look at backup copies further in and at the last sector.
    auto source = std::make_shared<MemorySource>(std::string(reinterpret_cast<const char*>(data), size));
    VolumeTable::Assign(0, VolumeSource{"fuzz-input.img", 0, 0}, source);
    (void)ProbeVolume(0);
    (void)ForeignFileSystem(0);
    (void)ReadVolumeIdentity(0);
    (void)ntfs::FindBackupBootSector(0, size);
    CloseVolumes();
    VolumeTable::Forget(0);
    return 0;
}
