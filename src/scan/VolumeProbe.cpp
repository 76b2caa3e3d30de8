#include "VolumeProbe.h"

#include <array>
#include <cstring>
#include <string_view>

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
    if (std::memcmp(b.data() + 3, "EXFAT   ", 8) == 0) return "exFAT";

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

std::string ForeignFileSystem(uint8_t driveCode) {
    // Each by the magic its own tools write, at the place they write it.
    struct Magic {
        uint64_t offset;
        std::string_view bytes;
        const char* name;
    };
    // Longer magics first: the two-byte ones (ext, HFS+) could be leftovers
    // under a newer file system that did not wipe them.
    static constexpr Magic kMagics[] = {
        {0x10040, "_BHRfS_M", "btrfs"},
        {0, "XFSB", "XFS"},
        {32, "NXSB", "APFS"},
        {0, "LUKS\xBA\xBE", "LUKS"},
        {0x10034, "ReIsEr", "ReiserFS"},
        {4086, "SWAPSPACE2", "Linux swap"},
        {32769, "CD001", "ISO 9660"},
        {3, "-FVE-FS-", "BitLocker"},
        {3, "ReFS", "ReFS"},
        {1024, "\x10\x20\xF5\xF2", "F2FS"},
        {0, "hsqs", "SquashFS"},
        {1024 + 0x38, "\x53\xEF", "ext2/3/4"},  // refined below from the feature flags
        {1024, "H+", "HFS+"},
        {1024, "HX", "HFS+"},
    };
    for (const Magic& m : kMagics) {
        char found[16] = {};
        if (!ReadVolumeBytes(driveCode, m.offset, found, m.bytes.size())) continue;
        if (std::memcmp(found, m.bytes.data(), m.bytes.size()) != 0) continue;
        if (m.name != std::string_view("ext2/3/4")) return m.name;
        // ext4 has extents or 64-bit or flex groups among its incompatible
        // features; ext3 a journal; ext2 neither.
        uint8_t features[12] = {};
        if (!ReadVolumeBytes(driveCode, 1024 + 0x5C, features, sizeof features)) return "ext2";
        const uint32_t compat = Le32(features, 0);
        const uint32_t incompat = Le32(features, 4);
        if (incompat & (0x40 | 0x80 | 0x200)) return "ext4";
        if (compat & 0x4) return "ext3";
        return "ext2";
    }
    return {};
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
    // exFAT keeps a whole backup boot region at sector 12.
    for (const uint32_t size : {512u, 1024u, 2048u, 4096u}) {
        if (!read(uint64_t(12) * size, sector.data(), sector.size())) continue;
        if (ProbeFileSystem(sector) == "exFAT" && sector[0x6C] >= 9 && sector[0x6C] <= 12 &&
            (1u << sector[0x6C]) == size)
            return "exFAT";
    }
    return {};
}

namespace {
// NTFS keeps a copy of its boot sector in the volume's last sector, whose
// size only the copy itself tells: a copy found at the end with its own
// size in it names the volume when the first sector is damaged.
bool NtfsBackupBootSector(uint8_t driveCode) {
    const uint64_t bytes = VolumeByteSize(driveCode).value_or(0);
    std::array<uint8_t, 512> sector{};
    for (uint32_t size = 512; size <= 4096; size *= 2) {
        if (bytes < uint64_t(size) * 2) break;
        if (!ReadVolumeBytes(driveCode, bytes - size, sector.data(), sector.size())) continue;
        if (ProbeFileSystem(sector) == "NTFS" && Le16(sector, 11) == size && sector[510] == 0x55 && sector[511] == 0xAA)
            return true;
    }
    return false;
}
}  // namespace

std::string ProbeVolume(uint8_t driveCode) {
    std::string found = ProbeVolumeWith([driveCode](uint64_t offset, void* buffer, size_t count) {
        return ReadVolumeBytes(driveCode, offset, buffer, count);
    });
    if (found.empty() && NtfsBackupBootSector(driveCode)) found = "NTFS";
    return found;
}

}  // namespace tamsire
