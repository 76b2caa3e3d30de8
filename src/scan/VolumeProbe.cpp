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
    const uint32_t fats = b[0x10] ? b[0x10] : 2;
    const uint32_t rootEntries = Le16(b, 0x11);
    uint32_t total = Le16(b, 0x13);
    if (total == 0) total = Le32(b, 0x20);
    uint32_t fatSize = Le16(b, 0x16);
    if (fatSize == 0) fatSize = Le32(b, 0x24);
    if (reserved == 0 || fatSize == 0) return {};
    const uint64_t meta = uint64_t(reserved) + uint64_t(fats) * fatSize + (rootEntries * 32 + 511) / 512;
    if (total <= meta) return {};
    const uint64_t clusters = (total - meta) / spc;
    if (Le16(b, 0x16) == 0 || clusters >= 65525) return "FAT32";
    return clusters < 4085 ? "FAT12" : "FAT16";
}

std::string ProbeVolume(uint8_t driveCode) {
    std::array<uint8_t, 512> sector{};
    if (!ReadSectors(driveCode, 0, sector.data(), sector.size())) return {};
    return ProbeFileSystem(sector);
}

}  // namespace tamsire
