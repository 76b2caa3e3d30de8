#pragma once
// What a volume is, read from its boot sector: enough to recognise it again
// later (a scan file remembers it, and recovery from that file checks the
// source it is given against it).

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tamsire {

enum class VolumeKind : uint8_t { Unknown = 0, Fat12 = 1, Fat16 = 2, Fat32 = 3, Ntfs = 4, Exfat = 5 };

struct VolumeIdentity {
    VolumeKind kind = VolumeKind::Unknown;
    uint8_t serialBytes = 0;       // 4 on FAT and exFAT, 8 on NTFS
    uint16_t bytesPerSector = 0;
    uint32_t sectorsPerCluster = 0;
    uint64_t totalSectors = 0;     // in the volume's own sectors
    uint64_t serial = 0;
    bool operator==(const VolumeIdentity&) const = default;
};

// The identity of the volume whose boot sector these are; nothing when the
// bytes hold no FAT, exFAT or NTFS boot sector.
std::optional<VolumeIdentity> IdentityFromBootSector(std::span<const uint8_t> bootSector);

// Reads the first sector of `driveCode` and identifies it.
std::optional<VolumeIdentity> ReadVolumeIdentity(uint8_t driveCode);

// "NTFS volume 1A2B-3C4D-5E6F-7081, 131072 sectors of 512 bytes" for messages.
std::string DescribeIdentity(const VolumeIdentity& identity);

}  // namespace tamsire
