/*
 * Reads an NTFS boot sector into volume geometry. ParseBootSector checks the signature, then the
 * sector size, cluster size, record size and MFT positions in that order, and stops at the first
 * unsupported one with a text naming it. FindBackupBootSector looks for the copy in the volume's
 * last sector when the primary cannot be used. CheckBootSector chooses between the two and then
 * either copies the geometry into the scanner or keeps the refusal and logs it.
 */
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

// Sectors per cluster in 512-byte units: a power of two no bigger than the largest supported
// cluster.
bool IsPowerOfTwoClusterSize(uint32_t spc) {
    return spc >= 1 && spc <= kMaxClusterBytes / kUnitBytes && (spc & (spc - 1)) == 0;
}

namespace {
bool IsPowerOfTwo(uint64_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Clusters per record or per index buffer (bytes 64 and 68): a positive
// count of clusters, or a negative n meaning 2^-n bytes.
uint64_t SizeFromClusters(uint8_t field, uint64_t clusterBytes) {
    const int8_t value = int8_t(field);
    if (value < 0) return value > -32 ? uint64_t(1) << -value : 0;
    return uint64_t(value) * clusterBytes;
}
}  // namespace

BootGeometry ParseBootSector(Bytes sector) {
    BootGeometry g;
    if (sector.size() < 512) return g;
    g.signature = sector[510] == 0x55 && sector[511] == 0xAA && std::memcmp(sector.data() + 3, "NTFS", 4) == 0;
    if (!g.signature) return g;
    const uint32_t bytesPerSector = U16(sector, 11);
    // Sectors per cluster: up to 128 as a count; above that the byte is a
    // negative power of two (0xF4 = 2^12 sectors, the 2 MiB clusters of
    // Windows 10 on 512-byte sectors).
    const uint8_t clusterField = sector[13];
    uint64_t sectorsPerCluster = 0;
    // Any other value leaves sectorsPerCluster at 0, which the power-of-two check below refuses.
    if (clusterField != 0 && clusterField <= 0x80)
        sectorsPerCluster = clusterField;
    else if (clusterField > 0x80 && 256 - clusterField < 32)
        sectorsPerCluster = uint64_t(1) << (256 - clusterField);
    const uint64_t clusterBytes = sectorsPerCluster * bytesPerSector;

    const uint64_t mftCluster = U64(sector, 48);
    const uint64_t mirrorCluster = U64(sector, 56);
    const uint64_t recordBytes = SizeFromClusters(sector[64], clusterBytes);
    const uint64_t indexBytes = SizeFromClusters(sector[68], clusterBytes);

    if (bytesPerSector < kUnitBytes || bytesPerSector > 4096 || !IsPowerOfTwo(bytesPerSector)) {
        g.unsupported = FillText(kTextSectorSize, {FromUtf8(std::to_string(bytesPerSector))});
        return g;
    }
    if (!IsPowerOfTwo(sectorsPerCluster) || clusterBytes > kMaxClusterBytes) {
        g.unsupported = FillText(kTextClusterSize, {FromUtf8(std::to_string(clusterBytes))});
        return g;
    }
    g.bytesPerSector = bytesPerSector;
    // Counted in 512-byte units, not device sectors: 2 sectors of 4096 bytes make 16.
    g.sectorsPerCluster = uint32_t(clusterBytes / kUnitBytes);
    // The total is likewise in 512-byte units, and 0 when it would overflow.
    g.totalSectors = U64(sector, 40) > UINT64_MAX / bytesPerSector ? 0 : U64(sector, 40) * (bytesPerSector / kUnitBytes);
    if (recordBytes < kMinRecordSize || recordBytes > kMaxRecordSize || !IsPowerOfTwo(recordBytes)) {
        g.unsupported = FillText(kTextRecordSize, {FromUtf8(std::to_string(recordBytes))});
    } else if (mftCluster > UINT64_MAX / 2 / g.sectorsPerCluster || mirrorCluster > UINT64_MAX / 2 / g.sectorsPerCluster) {
        g.unsupported = kTextWideClusters.Text();
    } else {
        g.recordBytes = uint32_t(recordBytes);
        // An unusable index block size is not refused; it is left at 0.
        g.indexBlockBytes = IsPowerOfTwo(indexBytes) && indexBytes <= 65536 ? uint32_t(indexBytes) : 0;
        g.mftStartSector = mftCluster * g.sectorsPerCluster;
        g.mftMirrorStartSector = mirrorCluster * g.sectorsPerCluster;
    }
    return g;
}

}  // namespace ntfs

namespace ntfs {
// Each size from 512 to 4096 needs room for two sectors of that size, and a failed read moves on
// to the next size. The first usable copy wins; otherwise the first signed one is returned.
std::optional<BootGeometry> FindBackupBootSector(uint8_t driveCode, uint64_t volumeBytes) {
    // The backup sits in the volume's last sector, whose size only the
    // backup itself tells: try each sector size and keep the one that
    // names its own size.
    std::array<uint8_t, 512> sector{};
    std::optional<BootGeometry> found;
    for (uint32_t size = 512; size <= 4096; size *= 2) {
        if (volumeBytes < uint64_t(size) * 2) break;
        if (!ReadVolumeBytes(driveCode, volumeBytes - size, sector.data(), sector.size())) continue;
        BootGeometry g = ParseBootSector(sector);
        if (!g.signature || U16(sector, 11) != size) continue;
        if (g.Usable()) return g;
        if (!found) found = g;
    }
    return found;
}
}  // namespace ntfs

// The backup replaces the primary when it is usable, or when the primary has no signature, so a
// signed but unsupported primary keeps its own refusal. With no signature at all this fails
// without a log entry. bootTotalSectors_ bounds VolumeLimit when the total is not otherwise known.
bool CNtfsScanner::CheckBootSector(ProcessHost& host) {
    std::array<uint8_t, 512> sector{};
    ntfs::BootGeometry primary;
    if (ReadVolumeBytes(driveCode, 0, sector.data(), sector.size())) primary = ntfs::ParseBootSector(sector);

    ntfs::BootGeometry chosen = primary;
    if (!primary.Usable()) {
        // The volume size comes from the known total, else from the device.
        uint64_t volumeBytes = totalSectors * ntfs::kUnitBytes;
        if (volumeBytes == 0) volumeBytes = VolumeByteSize(driveCode).value_or(0);
        const auto backup = ntfs::FindBackupBootSector(driveCode, volumeBytes);
        if (backup && (backup->Usable() || !primary.signature)) chosen = *backup;
    }
    if (!chosen.signature) return false;
    if (!chosen.unsupported.empty()) {
        refusal = chosen.unsupported;
        host.AddLogEntry(ntfs::kTextCheckingBootSector, refusal, ntfs::kTextProcessFailed, kLogFailure);
        return false;
    }
    if (chosen.sectorsPerCluster == 0) return false;
    sectorsPerCluster = chosen.sectorsPerCluster;
    bytesPerSector = chosen.bytesPerSector;
    recordBytes = chosen.recordBytes;
    recordSizeKnown_ = true;
    mftStartSector = chosen.mftStartSector;
    mftMirrorStartSector = chosen.mftMirrorStartSector;
    bootTotalSectors_ = chosen.totalSectors;
    return true;
}

}  // namespace tamsire
