// The scan's outline: boot region, FAT, tree, allocation bitmap.
#include "ExFatScanner.h"

#include <array>
#include <string>

#include "ExFatBytes.h"
#include "ExFatTexts.h"
#include "scan/SectorReader.h"
#include "scan/Strings.h"
#include "scan/TextArgs.h"
#include "scan/TextUtil.h"

namespace tamsire {

using namespace exfat;

namespace {

// Points a ProcessHost* slot at `host` for the scope's lifetime and sets it back to nullptr on the
// way out, early returns included; it cannot be copied.
class HostScope {
public:
    HostScope(ProcessHost*& slot, ProcessHost& host) : slot_(slot) { slot_ = &host; }
    ~HostScope() { slot_ = nullptr; }
    HostScope(const HostScope&) = delete;
    HostScope& operator=(const HostScope&) = delete;

private:
    ProcessHost*& slot_;
};

std::u16string Number(uint64_t n) { return FromUtf8(std::to_string(n)); }

// Reads one boot region of `bytesPerSector` sectors at `offset` and checks it.
std::optional<ExFatGeometry> TryRegion(uint8_t drive, uint64_t offset, uint32_t bytesPerSector) {
    // Twelve sectors of the given size, e.g. 6144 bytes at 512 bytes per sector; a failed read
    // gives nothing.
    std::vector<uint8_t> region(size_t(bytesPerSector) * kBootRegionSectors);
    if (!ReadVolumeBytes(drive, offset, region.data(), region.size())) return std::nullopt;
    return CheckBootRegion(region, bytesPerSector);
}

}  // namespace

bool CExFatScanner::ReadBootRegion() {
    volume.driveCode = driveCode;
    // The main region tells its own sector size; when it is damaged the
    // backup is looked for at sector 12 of every size exFAT allows.
    std::array<uint8_t, 512> first{};
    uint32_t claimed = 0;
    // A claimed size is only taken when the first sector looks like exFAT and its shift byte at
    // 0x6C is between 9 and 12.
    if (ReadVolumeBytes(driveCode, 0, first.data(), first.size()) && LooksLikeExFatBootSector(first) &&
        first[0x6C] >= 9 && first[0x6C] <= 12)
        claimed = 1u << first[0x6C];
    if (claimed) {
        if (auto g = TryRegion(driveCode, 0, claimed)) {
            volume.geometry = *g;
            return true;
        }
    }
    // The backup is tried with the claimed size first, then with the other three. For example, a
    // claim of 4096 tries byte offsets 49152, 6144, 12288 and 24576.
    std::vector<uint32_t> sizes;
    if (claimed) sizes.push_back(claimed);
    for (uint32_t size : {512u, 1024u, 2048u, 4096u})
        if (size != claimed) sizes.push_back(size);
    for (uint32_t size : sizes) {
        if (auto g = TryRegion(driveCode, uint64_t(size) * kBootRegionSectors, size)) {
            volume.geometry = *g;
            usedBackupBootRegion = true;
            return true;
        }
    }
    return false;
}

void CExFatScanner::LoadFat() {
    // The active FAT's number, counted from 1, for the log.
    const std::u16string copy = Number(uint64_t(volume.geometry.ActiveFat()) + 1);
    // The step total is capped at 32 bits.
    host_->BeginProgress(uint32_t(std::min<uint64_t>(volume.FatBlocks(), 0xFFFFFFFFu)), exfattext::kLoadingFat.Text());
    host_->AddLogEntry(u"", exfattext::kLoadingFat + (u" " + copy), LoadString(IDS_PROCESS_STARTED), kLogInfo);
    // A failed load is recorded here but does not end the scan.
    fatUnreadable = !volume.LoadFat([this] { host_->StepProgress(); });
    host_->EndProgress();
    if (fatUnreadable)
        host_->AddLogEntry(u"", LoadString(ids::kExFatFatUnreadable), exfattext::kProcessFailed, kLogFailure);
}

bool CExFatScanner::LoadBitmap() {
    return volume.LoadBitmap(bitmapCluster, bitmapLength, (bitmapFlags & kNoFatChain) != 0);
}

void CExFatScanner::LoadBitmapAndReport() {
    if (!LoadBitmap()) {
        host_->AddLogEntry(u"", LoadString(ids::kExFatNoBitmap), u"", kLogFailure);
        return;
    }
    // A bitmap shorter than the cluster count is used as far as it goes.
    const uint64_t covered = std::min<uint64_t>(bitmapLength * 8, volume.geometry.clusterCount);
    if (covered < volume.geometry.clusterCount)
        host_->AddLogEntry(u"",
                           FillText(LoadString(ids::kExFatBitmapShort),
                                    {Number(covered), Number(volume.geometry.clusterCount)}),
                           u"", kLogFailure);
}

bool CExFatScanner::Scan(ProcessHost& host) {
    // host_ points at `host` until Scan returns; StopRequested and the log calls rely on it.
    HostScope scope(host_, host);
    // quitting_ stays set once raised, so each scan clears it at the start.
    quitting_ = false;
    if (!ReadBootRegion()) {
        host_->AddLogEntry(u"", LoadString(IDS_INVALID_DRIVE), exfattext::kProcessFailed, kLogFailure);
        return false;
    }
    // The source size is passed on only when it is known.
    if (const auto bytes = VolumeByteSize(driveCode)) volume.SetSourceBytes(*bytes);
    if (usedBackupBootRegion)
        host_->AddLogEntry(u"", LoadString(ids::kExFatBackupBootRegion), u"", kLogFailure);
    LoadFat();
    return BuildTree();
}

// Drops the FAT and the walk's bookkeeping; the geometry, the bitmap and up-case fields and
// `streams` are kept.
void CExFatScanner::Release() {
    volume.DropFat();
    directoryClusters_.clear();
    walkedFolders_.clear();
    deferred_.clear();
    deferredByCluster_.clear();
}

bool CExFatScanner::StopRequested() {
    // A false answer from the message pump sets quitting_ for the rest of the scan.
    if (!host_->PumpWaitingMessages()) quitting_ = true;
    return quitting_ || host_->App().m_bAbort;
}

}  // namespace tamsire
