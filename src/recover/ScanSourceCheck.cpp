/*
 * Confirms that the volume at a drive code is the one a loaded scan was made of before any
 * recovery reads from it. BindScanSource checks in order: the volume must have a size and an
 * identity, the identity must match the one the scan file remembers (when it remembers one), and
 * the header numbers must match the volume's boot sector. The FAT check uses FatLayoutOnVolume and
 * CheckFat, and the NTFS check uses CheckNtfs. Each check reports at most one disagreement as a
 * Mismatch. The scanner and origin are changed only after every check passes.
 */
#include "ScanSourceCheck.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "fat/FatBootSector.h"
#include "fat/FatScanner.h"
#include "ntfs/NtfsBootSector.h"
#include "ntfs/NtfsScanner.h"
#include "scan/SectorReader.h"
#include "scan/VolumeIdentity.h"

namespace tamsire {

namespace {

using Sector = std::array<uint8_t, kSectorSize>;

// An empty source name reads as "an unnamed source" inside the refusal sentences.
std::string Quoted(const std::string& path) { return path.empty() ? std::string("an unnamed source") : path; }

// One header number that the boot sector does not confirm.
struct Mismatch {
    // A null field means no disagreement was found.
    const char* field = nullptr;
    uint64_t stored = 0, onVolume = 0;
};

// Only the first disagreement is kept, because a later Compare returns early once out.field is
// set. Both values are widened to uint64_t so different integer types compare equal when their
// numbers are. For example, 8 stored against 16 on the volume gives "sectors per cluster 8 in the
// scan file, 16 on the volume".
template <typename T, typename U>
void Compare(const char* field, T stored, U onVolume, Mismatch& out) {
    if (!out.field && uint64_t(stored) != uint64_t(onVolume)) out = {field, uint64_t(stored), uint64_t(onVolume)};
}

std::string Describe(const Mismatch& m) {
    return std::string(m.field) + " " + std::to_string(m.stored) + " in the scan file, " +
           std::to_string(m.onVolume) + " on the volume";
}

// The volume's FAT layout from its boot sector, or its backup when the
// primary is unusable; nothing when neither is.
std::optional<FatGeometry> FatLayoutOnVolume(uint8_t driveCode, uint64_t volumeStart, uint64_t volumeBytes) {
    // The primary is read once at 512 bytes, since it states its own sector size. The backup is
    // tried at each size, at kBackupBootSector sectors of that size, and is accepted only if it
    // parses to that same size.
    for (const bool backup : {false, true}) {
        for (const uint32_t size : {512u, 1024u, 2048u, 4096u}) {
            std::vector<uint8_t> bytes(size, 0);
            const uint64_t at = volumeStart + (backup ? uint64_t(kBackupBootSector) * size : 0);
            // A failed read is zero-filled, so the parse sees an unusable sector rather than stale
            // bytes.
            if (!ReadVolumeBytes(driveCode, at, bytes.data(), bytes.size())) std::fill(bytes.begin(), bytes.end(), 0);
            const FatGeometry g = ParseFatBootSector(bytes, volumeBytes);
            if (backup && g.bytesPerSector != size) continue;
            if (BootParamsUsable(g, bytes, backup)) return g;
            if (!backup) break;  // the primary says its own sector size
        }
    }
    return std::nullopt;
}

Mismatch CheckFat(CFatScanner& fat, uint8_t driveCode, uint64_t volumeBytes) {
    const std::optional<FatGeometry> found = FatLayoutOnVolume(driveCode, fat.VolumeByteStart(), volumeBytes);
    // A missing boot sector is reported as the pseudo-field 1 against 0.
    if (!found) return {"usable FAT boot sector", 1, 0};
    const FatGeometry v = found->In512Units();
    Mismatch m;
    // A stored zero is not compared, so it cannot cause a refusal.
    if (fat.sectorsPerCluster != 0) Compare("sectors per cluster", fat.sectorsPerCluster, v.sectorsPerCluster, m);
    Compare("FAT type", fat.fatType, v.fatType, m);
    Compare("reserved sectors", fat.reservedSectors, v.reservedSectors, m);
    Compare("sectors per FAT", fat.sectorsPerFat, v.sectorsPerFat, m);
    Compare("root folder sectors", fat.rootDirSectors, v.rootDirSectors, m);
    Compare("root folder cluster", fat.rootCluster, v.rootCluster, m);
    if (m.field) return m;
    // The layout is the volume's: take the rest of it (sector size, number
    // of FATs, cluster count) from the boot sector.
    fat.driveCode = driveCode;
    // These are reset only after every comparison has passed, and then CompleteStoredGeometry
    // fills them in again.
    fat.clusterCount = 0;
    fat.fatBuffer.clear();
    fat.CompleteStoredGeometry();
    return m;
}

Mismatch CheckNtfs(const CNtfsScanner& ntfs, const Sector& boot) {
    const ntfs::BootGeometry g = ntfs::ParseBootSector(boot);
    Mismatch m;
    // A missing signature is reported as 1 against 0, and nothing else is compared.
    if (!g.signature) return {"NTFS signature", 1, 0};
    Compare("sectors per cluster", ntfs.sectorsPerCluster, g.sectorsPerCluster, m);
    Compare("MFT start sector", ntfs.mftStartSector, g.mftStartSector, m);
    return m;
}

}  // namespace

ScanSourceVerdict BindScanSource(AppState& app, uint8_t driveCode, const std::string& sourceName) {
    ScanSourceVerdict verdict;
    // Without a scanner the verdict is not ok and has no reason.
    if (!app.scanner) return verdict;
    VolumeScanner& scanner = *app.scanner;
    const std::optional<uint64_t> volumeBytes = VolumeByteSize(driveCode);
    const std::optional<VolumeIdentity> actual = ReadVolumeIdentity(driveCode);
    const std::string remembered = app.origin.path.empty() ? std::string() : " (" + app.origin.path + ")";
    if (!volumeBytes || !actual) {
        verdict.reason = Quoted(sourceName) + " holds no volume this program reads, but the scan file was made of " +
                         (app.origin.identity ? DescribeIdentity(*app.origin.identity) : std::string("one")) +
                         remembered + ". Nothing was written.";
        return verdict;
    }
    // When no identity is remembered, only the header check below can refuse.
    if (app.origin.identity && !(*app.origin.identity == *actual)) {
        verdict.reason = Quoted(sourceName) + " holds " + DescribeIdentity(*actual) + ", but the scan file was made of " +
                         DescribeIdentity(*app.origin.identity) + remembered +
                         ". It is another volume: nothing was written.";
        return verdict;
    }

    Mismatch m;
    // Other file system kinds get no header check, so m stays empty and they pass.
    if (scanner.Kind() == FileSystemKind::Fat) {
        m = CheckFat(static_cast<CFatScanner&>(scanner), driveCode, *volumeBytes);
    } else if (scanner.Kind() == FileSystemKind::Ntfs) {
        Sector boot{};
        // A failed read leaves zeros, which fail the signature check.
        if (!ReadVolumeBytes(driveCode, 0, boot.data(), boot.size())) boot.fill(0);
        m = CheckNtfs(static_cast<const CNtfsScanner&>(scanner), boot);
    }
    if (m.field) {
        verdict.reason = "The scan file does not describe the volume in " + Quoted(sourceName) + " (" + Describe(m) +
                         "): it was made of another volume" + remembered + ", or it is damaged. Nothing was written.";
        return verdict;
    }
    scanner.driveCode = driveCode;
    // The size fills in only a header that gave no sector count.
    if (scanner.totalSectors == 0) scanner.totalSectors = *volumeBytes / kSectorSize;
    app.origin.sourceChecked = true;
    verdict.ok = true;
    return verdict;
}

}  // namespace tamsire
