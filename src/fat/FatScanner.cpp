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

void CFatScanner::ApplyBootParams(const FatBootParams& p) {
    sectorsPerCluster = p.sectorsPerCluster;
    fatType = static_cast<uint8_t>(p.fatType);
    rootDirSectors = p.rootDirSectors;
    sectorsPerFat = p.sectorsPerFat;
    rootCluster = p.rootCluster;
    reservedSectors = p.reservedSectors;
    bootTotalSectors_ = p.bootTotalSectors;
}

uint64_t CFatScanner::FatCopyStart(int copy) const {
    uint64_t start = uint64_t(volumeStart) + reservedSectors;
    if (copy == 2) start += sectorsPerFat;
    return start;
}

uint64_t CFatScanner::FirstSectorOfCluster(uint32_t cluster) const {
    // The volume start is added here too, so that a volume inside a larger
    // source is read at the right place (for a logical drive it is 0).
    return uint64_t(volumeStart) + uint64_t(sectorsPerCluster) * (uint64_t(cluster) - 2) +
           2 * uint64_t(sectorsPerFat) + reservedSectors + rootDirSectors;
}

int CFatScanner::CheckFatSignature() const {
    auto signature = [this](int copy) -> int {  // 0 none, 'A' F8 FF FF, 'B' F0 FF FF
        std::array<uint8_t, kSectorSize> sector{};
        if (!ReadSectors(driveCode, FatCopyStart(copy), sector.data(), sector.size())) return 0;
        if (sector[1] != 0xFF || sector[2] != 0xFF) return 0;
        return sector[0] == 0xF8 ? 'A' : sector[0] == 0xF0 ? 'B' : 0;
    };
    const int first = signature(1);
    const int second = signature(2);
    // F8 (a hard disk) is looked for on both copies before F0.
    if (first == 'A') return 0;
    if (second == 'A') return 1;
    if (first == 'B') return 0;
    if (second == 'B') return 1;
    return 2;
}

bool CFatScanner::TryBootSector(uint64_t sector, bool backupCopy) {
    std::array<uint8_t, kSectorSize> bytes{};
    if (!ReadSectors(driveCode, sector, bytes.data(), bytes.size())) bytes.fill(0);
    const FatBootParams params = ParseFatBootSector(bytes);
    ApplyBootParams(params);
    return BootParamsUsable(params, backupCopy) && CheckFatSignature() != 2;
}

void CFatScanner::ComputeClusterCount() {
    const uint64_t total = VolumeSectors();
    const uint64_t meta = uint64_t(reservedSectors) + 2 * uint64_t(sectorsPerFat) + rootDirSectors;
    if (sectorsPerCluster == 0 || total <= meta) {
        clusterCount = 0;
        return;
    }
    const uint64_t count = (total - meta) / sectorsPerCluster;
    // Cluster numbers are 28 bits at most; anything larger is not a FAT volume
    // we could address anyway.
    clusterCount = count > 0x0FFFFFF5u ? 0x0FFFFFF5u : uint32_t(count);
}

void CFatScanner::LogFailure() {
    host_->AddLogEntry(u"", LoadString(IDS_INVALID_DRIVE), fattext::kProcessFailed, kLogFailure);
}

bool CFatScanner::Scan(ProcessHost& host) {
    HostScope scope(host_, host);
    quitting_ = false;
    if (!TryBootSector(volumeStart, false) && !TryBootSector(uint64_t(volumeStart) + 6, true)) {
        LogFailure();
        return false;
    }
    ComputeClusterCount();
    SelectFat();
    return BuildTree();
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
    data.resize(ClusterBytes());
    if (!IsDataCluster(cluster) || !ReadSectors(driveCode, FirstSectorOfCluster(cluster), data.data(), data.size())) {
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
