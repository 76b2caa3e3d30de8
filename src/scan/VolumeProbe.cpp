#include "VolumeProbe.h"

#include <array>
#include <cstring>

#include "SectorReader.h"

namespace tamsire {

namespace {
uint16_t Le16(std::span<const uint8_t> b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }
uint32_t Le32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
}  // namespace

std::string ProbeFileSystem(std::span<const uint8_t> b) {
    if (b.size() < 512) return {};
    if (std::memcmp(b.data() + 3, "NTFS    ", 8) == 0) return "NTFS";

    // FAT: a jump instruction, a power-of-two cluster size, reserved sectors
    // and FAT size present. The type follows from the cluster count.
    if (b[0] != 0xEB && b[0] != 0xE9) return {};
    const uint8_t spc = b[0x0D];
    if (spc == 0 || (spc & (spc - 1)) != 0) return {};
    const uint32_t reserved = Le16(b, 0x0E);
    const uint32_t bytesPerSector = Le16(b, 0x0B);
    if (bytesPerSector != 512 && bytesPerSector != 1024 && bytesPerSector != 2048 && bytesPerSector != 4096) return {};
    const uint32_t fats = b[0x10];
    const uint32_t rootEntries = Le16(b, 0x11);
    uint32_t total = Le16(b, 0x13);
    if (total == 0) total = Le32(b, 0x20);
    uint32_t fatSize = Le16(b, 0x16);
    if (fatSize == 0) fatSize = Le32(b, 0x24);
    if (reserved == 0 || fats == 0 || fatSize == 0) return {};
    const uint64_t meta =
        uint64_t(reserved) + uint64_t(fats) * fatSize + (rootEntries * 32 + bytesPerSector - 1) / bytesPerSector;
    if (total <= meta) return {};
    const uint64_t clusters = (total - meta) / spc;
    if ((Le16(b, 0x16) == 0 && rootEntries == 0) || clusters >= 65525) return "FAT32";
    return clusters < 4085 ? "FAT12" : "FAT16";
}

std::string ProbeVolumeWith(const VolumeBytesReader& read) {
    std::array<uint8_t, 512> sector{};
    if (read(0, sector.data(), sector.size())) {
        std::string found = ProbeFileSystem(sector);
        if (!found.empty()) return found;
    }
    // Only FAT32 keeps a backup boot sector at sector 6; its sector size is
    // unknown while the primary is lost, so each is tried, and the backup
    // must give the size it was found with and carry its 55 AA signature.
    for (const uint32_t size : {512u, 1024u, 2048u, 4096u}) {
        if (!read(uint64_t(6) * size, sector.data(), sector.size())) continue;
        if (Le16(sector, 0x0B) != size || sector[510] != 0x55 || sector[511] != 0xAA) continue;
        if (ProbeFileSystem(sector) == "FAT32") return "FAT32";
    }
    return {};
}

std::string ProbeVolume(uint8_t driveCode) {
    return ProbeVolumeWith([driveCode](uint64_t offset, void* buffer, size_t count) {
        return ReadVolumeBytes(driveCode, offset, buffer, count);
    });
}

}  // namespace tamsire
