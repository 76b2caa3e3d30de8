// The scan's outline: boot sector, FAT copy, tree; and the volume geometry.
#include "FatScanner.h"

#include <array>
#include <cstring>

#include "FatTexts.h"
#include "scan/SectorReader.h"
#include "scan/Strings.h"

namespace tamsire {

namespace {
// Keeps the host pointer only while a scan runs.
class HostScope {
public:
    HostScope(ProcessHost*& slot, ProcessHost& host) : slot_(slot) { slot_ = &host; }
    ~HostScope() { slot_ = nullptr; }
    HostScope(const HostScope&) = delete;
    HostScope& operator=(const HostScope&) = delete;

private:
    ProcessHost*& slot_;
};
}  // namespace

void CFatScanner::ApplyBootParams(const FatGeometry& p) {
    // The volume's place in the opened source is ours, not the boot sector's.
    const uint32_t start = volumeStart;
    static_cast<FatGeometry&>(*this) = p;
    volumeStart = start;
}

int CFatScanner::CheckFatSignature() const {
    auto signature = [this](int copy) -> int {  // 0 none, 'A' a hard-disk or floppy media byte, 'B' F0
        if (copy > numberOfFats) return 0;
        std::array<uint8_t, 3> start{};
        if (!ReadVolumeBytes(driveCode, FatCopyOffset(copy), start.data(), start.size())) return 0;
        if (!HasMediaSignature(start)) return 0;
        return start[0] == 0xF0 ? 'B' : 'A';
    };
    const int first = signature(1);
    const int second = signature(2);
    // F8 (a hard disk) and the other fixed media bytes are looked for on both
    // copies before F0.
    if (first == 'A') return 0;
    if (second == 'A') return 1;
    if (first == 'B') return 0;
    if (second == 'B') return 1;
    return 2;
}

bool CFatScanner::TryBootSector(bool backupCopy) {
    // The primary boot sector names its own sector size; the backup of a
    // volume whose primary is lost lies 6 sectors in, at a sector size we
    // must guess: each size is tried, and the boot sector found there must
    // give the same size it was found with.
    for (const uint32_t size : {512u, 1024u, 2048u, 4096u}) {
        std::vector<uint8_t> bytes(size, 0);
        const uint64_t at = VolumeByteStart() + (backupCopy ? uint64_t(kBackupBootSector) * size : 0);
        if (!ReadVolumeBytes(driveCode, at, bytes.data(), bytes.size())) std::fill(bytes.begin(), bytes.end(), 0);
        const FatGeometry params = ParseFatBootSector(bytes, totalSectors * 512);
        if (backupCopy && params.bytesPerSector != size) continue;
        ApplyBootParams(params);
        if (BootParamsUsable(params, bytes, backupCopy) && CheckFatSignature() != 2) return true;
        if (!backupCopy) return false;  // the primary says its own size; no guessing
    }
    return false;
}

void CFatScanner::LogFailure() {
    host_->AddLogEntry(u"", LoadString(IDS_INVALID_DRIVE), fattext::kProcessFailed, kLogFailure);
}

bool CFatScanner::Scan(ProcessHost& host) {
    HostScope scope(host_, host);
    quitting_ = false;
    if (!TryBootSector(false) && !TryBootSector(true)) {
        LogFailure();
        return false;
    }
    SelectFat();
    return BuildTree();
}

void CFatScanner::CompleteStoredGeometry() {
    const FatGeometry stored = *this;
    auto agrees = [&stored](const FatGeometry& found) {
        const FatGeometry u = found.In512Units();
        return (stored.sectorsPerCluster == 0 || u.sectorsPerCluster == stored.sectorsPerCluster) &&
               u.fatType == stored.fatType && u.reservedSectors == stored.reservedSectors &&
               u.sectorsPerFat == stored.sectorsPerFat && u.rootDirSectors == stored.rootDirSectors &&
               u.rootCluster == stored.rootCluster;
    };
    if ((TryBootSector(false) || TryBootSector(true)) && agrees(*this)) return;
    static_cast<FatGeometry&>(*this) = stored;
    if (clusterCount == 0) {
        const auto readable = VolumeByteSize(driveCode);
        const uint64_t volumeBytes = totalSectors ? totalSectors * 512 : readable.value_or(0);
        clusterCount = CountClusters(volumeBytes > VolumeByteStart() ? volumeBytes - VolumeByteStart() : 0);
    }
}

void CFatScanner::Release() {
    visitedFolders.Clear();
    deferredFolders.Clear();
    fatBuffer.clear();
    fatBuffer.shrink_to_fit();
    rootArea_.clear();
    rootArea_.shrink_to_fit();
}

bool CFatScanner::ReadCluster(uint32_t cluster, std::vector<uint8_t>& data) {
    data.resize(size_t(ClusterBytes()));
    if (!IsDataCluster(cluster) || !ReadVolumeBytes(driveCode, ClusterOffset(cluster), data.data(), data.size())) {
        // An unreadable cluster reads as zeros: its directory simply ends.
        std::fill(data.begin(), data.end(), 0);
        return false;
    }
    return true;
}

bool CFatScanner::StopRequested() {
    if (!host_->PumpWaitingMessages()) quitting_ = true;
    return quitting_ || host_->App().m_bAbort;
}

}  // namespace tamsire
