/*
 * Reads a volume's kind, geometry and serial from its boot sector so that the volume can be
 * recognised again, and renders that identity for messages. ReadVolumeIdentity reads the drive's
 * first 512 bytes and hands them to IdentityFromBootSector, which checks exFAT itself and leaves
 * FAT and NTFS to ProbeFileSystem.
 */
#include "VolumeIdentity.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "SectorReader.h"
#include "VolumeProbe.h"

namespace tamsire {

namespace {

// Builds the value from the highest byte down, little-endian: bytes 34 12 give 0x1234.
uint64_t Le(std::span<const uint8_t> b, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + size_t(i)];
    return v;
}

const char* KindName(VolumeKind kind) {
    switch (kind) {
        case VolumeKind::Fat12: return "FAT12";
        case VolumeKind::Fat16: return "FAT16";
        case VolumeKind::Fat32: return "FAT32";
        case VolumeKind::Ntfs: return "NTFS";
        case VolumeKind::Exfat: return "exFAT";
        case VolumeKind::Unknown: break;
    }
    return "unknown";
}

}  // namespace

std::optional<VolumeIdentity> IdentityFromBootSector(std::span<const uint8_t> b) {
    if (b.size() < 512) return std::nullopt;
    VolumeIdentity id;
    // exFAT stores its sizes as shifts. Sectors must be 2^9 to 2^12 bytes, and a cluster may hold
    // at most 2^25 bytes, so sector shift 9 with cluster shift 16 passes.
    if (std::memcmp(b.data() + 3, "EXFAT   ", 8) == 0) {
        const unsigned sectorShift = b[0x6C], clusterShift = b[0x6D];
        if (sectorShift < 9 || sectorShift > 12 || clusterShift > 25 - sectorShift) return std::nullopt;
        id.kind = VolumeKind::Exfat;
        id.bytesPerSector = uint16_t(1u << sectorShift);
        id.sectorsPerCluster = 1u << clusterShift;
        id.totalSectors = Le(b, 0x48, 8);
        id.serial = Le(b, 0x64, 4);
        id.serialBytes = 4;
        return id;
    }
    const std::string fs = ProbeFileSystem(b);
    if (fs.empty()) return std::nullopt;
    id.bytesPerSector = uint16_t(Le(b, 0x0B, 2));
    if (fs == "NTFS") {
        id.kind = VolumeKind::Ntfs;
        // NTFS writes large clusters as a negative power of two; an
        // exponent that does not fit 32 bits names no volume (0: unknown),
        // as the NTFS boot sector reader also refuses it.
        const uint8_t spc = b[0x0D];
        const unsigned exponent = 256u - spc;
        // 0xF6 gives exponent 10, so 1024 sectors per cluster; values up to 0x80 are plain counts.
        id.sectorsPerCluster = spc <= 0x80 ? spc : (exponent < 32 ? 1u << exponent : 0);
        id.totalSectors = Le(b, 0x28, 8);
        id.serial = Le(b, 0x48, 8);
        id.serialBytes = 8;
        return id;
    }
    // Any FAT name other than FAT12 or FAT16 counts as FAT32. The 16-bit sector total is used when
    // it is non-zero, otherwise the 32-bit one. The serial sits at 0x43 on FAT32 and at 0x27 on
    // the others.
    id.kind = fs == "FAT12" ? VolumeKind::Fat12 : fs == "FAT16" ? VolumeKind::Fat16 : VolumeKind::Fat32;
    id.sectorsPerCluster = b[0x0D];
    id.totalSectors = Le(b, 0x13, 2) ? Le(b, 0x13, 2) : Le(b, 0x20, 4);
    id.serial = Le(b, id.kind == VolumeKind::Fat32 ? 0x43 : 0x27, 4);
    id.serialBytes = 4;
    return id;
}

std::optional<VolumeIdentity> ReadVolumeIdentity(uint8_t driveCode) {
    std::array<uint8_t, 512> sector{};
    // A failed read gives no identity rather than one built from zeroed bytes.
    if (!ReadVolumeBytes(driveCode, 0, sector.data(), sector.size())) return std::nullopt;
    return IdentityFromBootSector(sector);
}

std::string DescribeIdentity(const VolumeIdentity& id) {
    char serial[32];
    // An 8-byte NTFS serial prints as four groups of four hex digits, and a 4-byte serial as two
    // groups.
    if (id.serialBytes == 8)
        std::snprintf(serial, sizeof serial, "%04X-%04X-%04X-%04X", unsigned(id.serial >> 48) & 0xFFFF,
                      unsigned(id.serial >> 32) & 0xFFFF, unsigned(id.serial >> 16) & 0xFFFF,
                      unsigned(id.serial) & 0xFFFF);
    else
        std::snprintf(serial, sizeof serial, "%04X-%04X", unsigned(id.serial >> 16) & 0xFFFF,
                      unsigned(id.serial) & 0xFFFF);
    return std::string(KindName(id.kind)) + " volume " + serial + ", " + std::to_string(id.totalSectors) +
           " sectors of " + std::to_string(id.bytesPerSector) + " bytes";
}

}  // namespace tamsire
