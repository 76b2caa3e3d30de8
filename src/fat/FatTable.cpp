/*
 * Finds where a cluster's FAT entry lies and decodes it, follows cluster chains, and reads a FAT
 * copy from the volume, whole or in sector-aligned parts. FatEntryValueIn is the one decoder.
 * FatEntryValue applies it to a whole copy starting at byte 0, and FatCopyReader applies it to a
 * window that it reloads through ReadFatCopyPart whenever an entry falls outside. Chains are
 * followed by one loop that takes its next-cluster step as a function, so buffers in memory and
 * other entry sources share the same loop and length guards.
 */
#include "FatTable.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "FatBytes.h"
#include "scan/SectorReader.h"

namespace tamsire {

uint64_t FatEntryOffset(uint8_t fatType, uint32_t cluster) {
    switch (static_cast<FatType>(fatType)) {
        case FatType::Fat12:
            // Entries are 12 bits, one and a half bytes each: cluster 4 starts at byte 6 and
            // cluster 5 at byte 7, sharing that byte.
            return uint64_t(cluster) * 3 / 2;
        case FatType::Fat16:
            return uint64_t(cluster) * 2;
        case FatType::Fat32:
        default:
            return uint64_t(cluster) * 4;
    }
}

// Two bytes from its offset always hold a whole 12-bit entry, so FAT12 reads a 16-bit word like
// FAT16 does.
size_t FatEntrySpan(uint8_t fatType) { return static_cast<FatType>(fatType) == FatType::Fat32 ? 4 : 2; }

bool FatEntryValueIn(std::span<const uint8_t> part, uint64_t partStart, uint8_t fatType, uint32_t cluster,
                     uint32_t& value) {
    const uint64_t offset = FatEntryOffset(fatType, cluster);
    const size_t span = FatEntrySpan(fatType);
    // The first test comes first, so the subtraction cannot wrap; an entry only partly inside
    // `part` counts as outside.
    if (offset < partStart || offset - partStart + span > part.size()) return false;
    const size_t at = size_t(offset - partStart);
    switch (static_cast<FatType>(fatType)) {
        case FatType::Fat12: {
            const uint32_t v = Le16(part, at);
            // An odd cluster's entry is the top 12 bits of the word, an even one's the low 12. For
            // example, the word 0x3456 gives 0x456 for cluster 4, and the word 0x0123 gives 0x012
            // for cluster 5.
            value = ((cluster & 1) ? v >> 4 : v) & 0xFFF;
            return true;
        }
        case FatType::Fat16:
            value = Le16(part, at);
            return true;
        case FatType::Fat32:
        default:
            // The top four bits are masked off, so values compare with the 28-bit end-of-chain
            // mark.
            value = Le32(part, at) & 0x0FFFFFFF;
            return true;
    }
}

bool FatEntryValue(std::span<const uint8_t> fat, uint8_t fatType, uint32_t cluster, uint32_t& value) {
    return FatEntryValueIn(fat, 0, fatType, cluster, value);
}

std::vector<uint32_t> FatClusterChain(std::span<const uint8_t> fat, const FatGeometry& geometry, uint32_t start,
                                      size_t maxClusters, const std::function<void()>& cut,
                                      std::vector<bool>* taken) {
    return FatClusterChain(
        [&](uint32_t c, uint32_t& next) { return FatEntryValue(fat, geometry.fatType, c, next); }, geometry, start,
        maxClusters, cut, taken);
}

std::vector<uint32_t> FatClusterChain(const FatNextCluster& nextOf, const FatGeometry& geometry, uint32_t start,
                                      size_t maxClusters, const std::function<void()>& cut,
                                      std::vector<bool>* taken) {
    const uint32_t endMark = geometry.EndOfChainMark();
    std::vector<uint32_t> chain;
    std::unordered_set<uint32_t> seen;  // loop guard: O(1) per step (the taken flags are one too)
    uint32_t c = start;
    // Free (0), reserved (1), end-of-chain values and numbers past clusterCount + 1 all end the
    // chain without being added.
    while (c < endMark && geometry.IsDataCluster(c)) {
        if (taken) {
            // A cluster number past the flags' size also ends the chain, so `taken` needs
            // clusterCount + 2 flags to reach every cluster.
            if (c >= taken->size() || (*taken)[c]) break;  // taken before, or by this chain: it ends here
        } else if (!seen.insert(c).second) {
            break;  // the FAT loops back: the chain ends here
        }
        // This is tested before the push, so the chain never exceeds maxClusters, and `cut` fires
        // only when one more data cluster would have followed.
        if (chain.size() == maxClusters) {
            if (cut) cut();
            break;
        }
        chain.push_back(c);
        if (taken) (*taken)[c] = true;
        uint32_t next = 0;
        // An unreadable entry keeps `c` in the chain but ends it there.
        if (!nextOf(c, next)) break;
        c = next;
    }
    chain.shrink_to_fit();
    return chain;
}

bool ReadFatCopy(uint8_t driveCode, const FatGeometry& g, int copy, int otherCopy, std::vector<uint8_t>& out,
                 const std::function<void(uint32_t sectors)>& step) {
    return ReadFatCopyPart(driveCode, g, copy, otherCopy, 0, g.FatBytesInUse(), out, step);
}

bool ReadFatCopyPart(uint8_t driveCode, const FatGeometry& g, int copy, int otherCopy, uint64_t offset,
                     uint64_t bytes, std::vector<uint8_t>& out, const std::function<void(uint32_t sectors)>& step) {
    out.clear();
    const uint32_t sectorBytes = g.bytesPerSector;
    // A part must start on a sector boundary; a zero sector size is refused outright.
    if (sectorBytes == 0 || offset % sectorBytes != 0) return false;
    const uint64_t inUse = g.FatBytesInUse();
    if (offset >= inUse) return false;
    bytes = std::min(bytes, inUse - offset);
    // A FAT the source does not hold is not allocated: what is there is read.
    const uint64_t start = g.FatCopyOffset(copy) + offset;
    if (const auto readable = VolumeByteSize(driveCode)) {
        if (start >= *readable) return false;
        bytes = std::min(bytes, *readable - start);
    }
    // Whole sectors are read and then trimmed back at the end. For example, 1500 bytes in 512-byte
    // sectors reads 3 sectors (1536 bytes) and keeps 1500.
    const uint64_t sectors = (bytes + sectorBytes - 1) / sectorBytes;
    out.assign(size_t(sectors * sectorBytes), 0);
    constexpr uint64_t kBlockSectors = 64;
    bool any = false;
    // Blocks of 64 sectors are read at a time; only a failed block falls back to single sectors,
    // tried first in this copy and then at the same offset in `otherCopy`.
    for (uint64_t done = 0; done < sectors;) {
        const uint64_t count = std::min(kBlockSectors, sectors - done);
        uint8_t* block = out.data() + done * sectorBytes;
        if (ReadVolumeBytes(driveCode, start + done * sectorBytes, block, size_t(count * sectorBytes))) {
            any = true;
        } else {
            for (uint64_t i = 0; i < count; ++i) {
                uint8_t* sector = block + i * sectorBytes;
                const uint64_t at = (done + i) * sectorBytes;
                if (ReadVolumeBytes(driveCode, start + at, sector, sectorBytes) ||
                    (otherCopy > 0 &&
                     ReadVolumeBytes(driveCode, g.FatCopyOffset(otherCopy) + offset + at, sector, sectorBytes)))
                    any = true;
                else
                    std::memset(sector, 0, sectorBytes);  // lost in both copies: free clusters
            }
        }
        if (step) step(uint32_t(count));
        done += count;
    }
    out.resize(size_t(bytes));
    // If no sector came from either copy, the result is empty rather than all zeros.
    if (!any) out.clear();
    return any;
}

FatCopyReader::FatCopyReader(std::span<const uint8_t> fat, const FatGeometry& geometry)
    : geometry_(geometry), whole_(fat), inMemory_(true), probed_(true), readable_(!fat.empty()) {}

FatCopyReader::FatCopyReader(uint8_t driveCode, const FatGeometry& geometry, int copy, int otherCopy)
    : geometry_(geometry), driveCode_(driveCode), copy_(copy), otherCopy_(otherCopy) {}

bool FatCopyReader::Readable() {
    if (!probed_) {
        probed_ = true;
        readable_ = Load(0);
    }
    return readable_;
}

bool FatCopyReader::Load(uint64_t at) {
    // The window starts at the sector that holds `at`; being two sectors
    // long at least, it holds a whole entry even where a FAT12 entry
    // crosses a sector's end.
    const uint64_t sector = geometry_.bytesPerSector;
    if (sector == 0) return false;
    const uint64_t start = at / sector * sector;
    // The window is kWindowBytes rounded down to whole sectors, with two at least: 128 sectors of
    // 512 bytes, or 16 of 4096.
    const uint64_t length = std::max<uint64_t>(kWindowBytes / sector, 2) * sector;
    windowValid_ = ReadFatCopyPart(driveCode_, geometry_, copy_, otherCopy_, start, length, window_);
    windowStart_ = start;
    return windowValid_;
}

bool FatCopyReader::Value(uint32_t cluster, uint32_t& value) {
    if (inMemory_) return FatEntryValue(whole_, geometry_.fatType, cluster, value);
    if (!Readable()) return false;
    const uint64_t offset = FatEntryOffset(geometry_.fatType, cluster);
    const size_t span = FatEntrySpan(geometry_.fatType);
    // This mirrors the bound in FatEntryValueIn; on a miss, the window is reloaded from the sector
    // that holds the entry.
    const bool inWindow = windowValid_ && offset >= windowStart_ && offset - windowStart_ + span <= window_.size();
    if (!inWindow && !Load(offset)) return false;
    return FatEntryValueIn(window_, windowStart_, geometry_.fatType, cluster, value);
}

uint32_t FatCopyReader::NextFree(uint32_t from) {
    // An entry that cannot be read never counts as free, because IsFree needs Value to succeed and
    // a value of 0.
    return freeSearch_.Next(from, geometry_.clusterCount, [this](uint32_t c) { return IsFree(c); });
}

}  // namespace tamsire
