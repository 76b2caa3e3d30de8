// Choosing the FAT copy to trust: signatures, comparison, verification and
// loading of the chosen copy.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "FatBytes.h"
#include "FatScanner.h"
#include "FatTexts.h"
#include "scan/SectorReader.h"
#include "scan/Strings.h"
#include "scan/TextUtil.h"

namespace tamsire {

namespace {

constexpr uint32_t kBlockSectors = 64;  // 32 KiB per read

std::u16string WithNumber(std::u16string_view text, const char* separator, long number) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%s%ld", separator, number);
    std::u16string out(text);
    out += FromUtf8(digits);
    return out;
}

// "%d %s": the count and "Error found".
std::u16string ErrorCountText(uint32_t errors) {
    return WithNumber(u"", "", long(errors)) + u" " + fattext::kErrorFound;
}

// Reads `bytes` at `offset`; on failure the range is left zeroed, so a bad
// read looks the same every time.
void ReadOrZero(uint8_t drive, uint64_t offset, uint8_t* out, size_t bytes) {
    if (!ReadVolumeBytes(drive, offset, out, bytes)) std::memset(out, 0, bytes);
}

}  // namespace

uint32_t CFatScanner::FatSectorsInUse() const {
    if (bytesPerSector == 0) return 0;
    uint64_t bytes = FatBytesInUse();
    // Never more than the source holds past the FAT's start: a boot sector
    // cannot make us allocate what is not there to read.
    if (const auto readable = VolumeByteSize(driveCode))
        bytes = std::min(bytes, *readable > FatCopyOffset(1) ? *readable - FatCopyOffset(1) : 0);
    return uint32_t((bytes + bytesPerSector - 1) / bytesPerSector);
}

void CFatScanner::SelectFat() {
    auto copyValid = [this](int copy) {
        if (copy > numberOfFats) return false;  // a volume made with one FAT has no copy 2
        std::array<uint8_t, 3> start{};
        return ReadVolumeBytes(driveCode, FatCopyOffset(copy), start.data(), start.size()) && HasMediaSignature(start);
    };
    const bool valid1 = copyValid(1);
    const bool valid2 = copyValid(2);
    if (!(valid1 && valid2)) {
        LoadFat(valid1 ? kLinkFatCopy1 : valid2 ? kLinkFatCopy2 : kLinkContiguous);
        return;
    }

    std::vector<uint8_t> copy1;
    host_->AddLogEntry(fattext::kComparingFatCopies, LoadString(IDS_PROCESS_STARTED), TimeStampText(IDS_STARTED_ON),
                       kLogInfo);
    const FatComparison result = CompareFatCopies(copy1);
    if (result.identical) {
        host_->AddLogEntry(fattext::kComparingFatCopies, LoadString(IDS_PROCESS_COMPLETED),
                           fattext::kIdenticalCopies, kLogCompleted);
        if (copy1.size() > FatBytesInUse()) copy1.resize(size_t(FatBytesInUse()));
        fatBuffer = std::move(copy1);
        linkingMode = kLinkFatCopy1;
        return;
    }
    copy1 = {};
    host_->AddLogEntry(u"", LoadString(IDS_PROCESS_COMPLETED), fattext::kMismatchInFatCopies, kLogFailure);

    const uint32_t errors1 = VerifyFatCopy(result.firstDifferentSector, 1);
    if (errors1 > 0)
        host_->AddLogEntry(u"", LoadString(fattext::kIdsFat1Verified), ErrorCountText(errors1), kLogFailure);
    const uint32_t errors2 = VerifyFatCopy(result.firstDifferentSector, 2);
    if (errors2 > 0)
        host_->AddLogEntry(u"", LoadString(fattext::kIdsFat2Verified), ErrorCountText(errors2), kLogFailure);
    // A tie keeps copy 1: it is the one the file system itself uses.
    LoadFat(errors1 > errors2 ? kLinkFatCopy2 : kLinkFatCopy1);
}

CFatScanner::FatComparison CFatScanner::CompareFatCopies(std::vector<uint8_t>& copy1) {
    // Only the part of each copy that holds entries of this volume's
    // clusters: a FAT sized far beyond its volume has nothing past it.
    // Copy 1 is kept whole (it is the one used when the two agree); copy 2
    // is compared with it block by block, so that a large FAT is held once.
    const uint32_t sectors = FatSectorsInUse();
    const size_t sectorBytes = bytesPerSector;
    const size_t bytes = size_t(sectors) * sectorBytes;
    copy1.assign(bytes, 0);
    std::vector<uint8_t> copy2(size_t(std::min(kBlockSectors, sectors)) * sectorBytes, 0);
    host_->BeginProgress(sectors / kBlockSectors, std::u16string(fattext::kComparingFatCopies));
    const uint64_t start1 = FatCopyOffset(1), start2 = FatCopyOffset(2);
    FatComparison result;
    result.firstDifferentSector = sectorsPerFat;
    uint32_t done = 0;
    while (done < sectors) {
        // Whole 64-sector blocks, then the rest in one read per copy.
        const uint32_t count = std::min(kBlockSectors, sectors - done);
        const uint64_t at = uint64_t(done) * sectorBytes;
        ReadOrZero(driveCode, start1 + at, copy1.data() + at, count * sectorBytes);
        ReadOrZero(driveCode, start2 + at, copy2.data(), count * sectorBytes);
        for (uint32_t s = 0; result.identical && s < count; ++s) {
            if (std::memcmp(copy1.data() + at + size_t(s) * sectorBytes, copy2.data() + size_t(s) * sectorBytes,
                            sectorBytes) != 0) {
                result.identical = false;
                result.firstDifferentSector = done + s;
            }
        }
        host_->StepProgress();
        done += count;
    }
    host_->EndProgress();
    return result;
}

uint32_t CFatScanner::VerifyFatCopy(uint32_t firstSector, int copy) {
    const uint32_t sectorsInUse = FatSectorsInUse();
    host_->BeginProgress(sectorsInUse, WithNumber(fattext::kVerifyingFat, "", copy));
    uint32_t errors = 0;
    if (firstSector >= sectorsInUse) {
        host_->EndProgress();
        return 0;
    }
    // The copy from `firstSector` on, read in blocks; a block that fails is
    // read again sector by sector so that each bad sector counts once.
    const size_t sectorBytes = bytesPerSector;
    const uint32_t sectors = sectorsInUse - firstSector;
    std::vector<uint8_t> region(size_t(sectors) * sectorBytes, 0);
    const uint64_t start = FatCopyOffset(copy) + uint64_t(firstSector) * sectorBytes;
    for (uint32_t done = 0; done < sectors;) {
        const uint32_t count = std::min(kBlockSectors, sectors - done);
        uint8_t* out = region.data() + size_t(done) * sectorBytes;
        const uint64_t at = start + uint64_t(done) * sectorBytes;
        if (!ReadVolumeBytes(driveCode, at, out, count * sectorBytes)) {
            for (uint32_t i = 0; i < count; ++i) {
                if (!ReadVolumeBytes(driveCode, at + uint64_t(i) * sectorBytes, out + i * sectorBytes, sectorBytes)) {
                    std::memset(out + i * sectorBytes, 0, sectorBytes);
                    ++errors;
                }
            }
        }
        for (uint32_t i = 0; i < count; ++i) host_->StepProgress();
        done += count;
    }

    // Entries that point past the last data cluster. Entry n starts at byte
    // n*3/2 (FAT12), 2n (FAT16) or 4n (FAT32) of the copy; we look at those
    // that start inside the region and end inside the part in use, so a FAT12
    // entry straddling two sectors counts once, with the sector it starts in.
    const uint64_t regionStart = uint64_t(firstSector) * sectorBytes;
    const uint64_t copyEnd = std::min<uint64_t>(FatBytesInUse(), regionStart + region.size());
    const uint64_t maxCluster = uint64_t(clusterCount) + 1;
    auto at = [&](uint64_t byte) { return region[size_t(byte - regionStart)]; };
    if (fatType == static_cast<uint8_t>(FatType::Fat12)) {
        for (uint64_t n = regionStart * 2 / 3; n * 3 / 2 + 1 < copyEnd; ++n) {
            const uint64_t off = n * 3 / 2;
            if (off < regionStart) continue;
            uint32_t v = uint32_t(at(off)) | uint32_t(at(off + 1)) << 8;
            v = ((n & 1) ? v >> 4 : v) & 0xFFF;
            if (v < 0xFF8 && v > maxCluster) ++errors;
        }
    } else if (fatType == static_cast<uint8_t>(FatType::Fat16)) {
        for (uint64_t off = regionStart; off + 1 < copyEnd; off += 2) {
            const uint32_t v = uint32_t(at(off)) | uint32_t(at(off + 1)) << 8;
            if (v < 0xFFF8 && v > maxCluster) ++errors;
        }
    } else {
        for (uint64_t off = regionStart; off + 3 < copyEnd; off += 4) {
            const uint32_t v = uint32_t(at(off)) | uint32_t(at(off + 1)) << 8 | uint32_t(at(off + 2)) << 16 |
                               uint32_t(at(off + 3)) << 24;
            if (v < 0x0FFFFFFF && v > maxCluster) ++errors;
        }
    }
    host_->EndProgress();
    return errors;
}

void CFatScanner::LoadFat(uint8_t mode) {
    fatBuffer = {};
    linkingMode = mode;
    if (mode == kLinkContiguous) return;

    const int copy = mode == kLinkFatCopy2 ? 2 : 1;
    const int other = copy == 1 ? (numberOfFats >= 2 ? 2 : 0) : 1;
    host_->BeginProgress(FatSectorsInUse(), std::u16string(fattext::kLoadingFat));
    host_->AddLogEntry(u"", WithNumber(fattext::kLoadingFat, " ", copy), LoadString(IDS_PROCESS_STARTED), kLogInfo);
    // Read in blocks for speed; when a block fails, each of its sectors is
    // read alone and a bad one is taken from the other copy instead.
    ReadFatCopy(driveCode, *this, copy, other, fatBuffer, [this](uint32_t sectors) {
        for (uint32_t i = 0; i < sectors; ++i) host_->StepProgress();
    });
    host_->EndProgress();
}

}  // namespace tamsire
