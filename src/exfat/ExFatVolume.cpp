/*
 * Loads an exFAT volume's FAT and allocation bitmap into memory and turns a first cluster into the
 * list of clusters a file or folder occupies, which ReadClusters then reads and HintClusters
 * announces. LoadFat fills fat_, which Next, Chain and ExistingClusters consult; while it is empty
 * they fall back to contiguous extents. LoadBitmap builds its own cluster list with Chain or
 * Extent, so a fragmented bitmap is only followed once the FAT is loaded. Every listed cluster
 * must pass ClusterReadable, which depends on the size given to SetSourceBytes.
 */
#include "ExFatVolume.h"

#include <algorithm>
#include <unordered_set>

#include "ExFatBytes.h"
#include "scan/ClusterRuns.h"
#include "scan/SectorReader.h"

namespace tamsire::exfat {

uint64_t ExFatVolume::FatBlocks(uint64_t blockBytes) const {
    // Entries 0 and 1 come before the first data cluster, at 4 bytes each; clusterCount 1000 gives
    // 4008 bytes, one block of 1 MiB, matching LoadFat's step calls.
    const uint64_t bytes = (uint64_t(geometry.clusterCount) + 2) * 4;
    return (bytes + blockBytes - 1) / blockBytes;
}

bool ExFatVolume::LoadFat(const std::function<void()>& step, uint64_t blockBytes) {
    const uint64_t bytes = (uint64_t(geometry.clusterCount) + 2) * 4;
    const uint64_t start = geometry.FatByteOffset();
    // Cleared first so that any failure below leaves HaveFat false.
    fat_ = {};
    // Written as a subtraction so start + bytes cannot overflow.
    if (start > sourceBytes_ || bytes > sourceBytes_ - start) return false;
    std::vector<uint32_t> fat;
    fat.reserve(bytes / 4);
    std::vector<uint8_t> block;
    for (uint64_t done = 0; done < bytes; done += blockBytes) {
        const uint64_t n = std::min(blockBytes, bytes - done);
        block.resize(n);
        if (!ReadVolumeBytes(driveCode, start + done, block.data(), n)) return false;
        for (uint64_t i = 0; i < n / 4; ++i) fat.push_back(Le32(block, i * 4));
        if (step) step();
    }
    // The table replaces fat_ only after every block was read.
    fat_ = std::move(fat);
    return true;
}

bool ExFatVolume::LoadBitmap(uint32_t firstCluster, uint64_t dataLength, bool contiguous) {
    bitmap_.clear();
    bitmapClusters_ = 0;
    bitmapLoaded_ = false;
    if (!geometry.IsDataCluster(firstCluster) || dataLength == 0) return false;
    // A data length past the cluster count adds nothing useful.
    const uint64_t bytes = std::min(dataLength, ExpectedBitmapBytes());
    const uint64_t clusters = ClustersFor(bytes);
    const std::vector<uint32_t> list =
        contiguous || !HaveFat() ? Extent(firstCluster, clusters) : Chain(firstCluster, clusters);
    std::vector<uint8_t> data;
    if (!ReadClusters(list, data)) return false;
    data.resize(std::min<uint64_t>(data.size(), bytes));
    // 100 bytes cover 800 clusters; with clusterCount 750 only 750 count, and the rest read as in
    // use.
    bitmapClusters_ = std::min<uint64_t>(uint64_t(data.size()) * 8, geometry.clusterCount);
    bitmap_ = std::move(data);
    bitmapLoaded_ = true;
    return true;
}

bool ExFatVolume::ClusterInUse(uint32_t cluster) const {
    // Unknown clusters are reported in use.
    if (!bitmapLoaded_ || cluster < 2) return true;
    const uint64_t index = uint64_t(cluster) - 2;
    if (index >= bitmapClusters_) return true;
    // Cluster 10 is index 8, byte 1, bit 0 (lowest bit first).
    return (bitmap_[index / 8] >> (index % 8)) & 1;
}

uint32_t ExFatVolume::Next(uint32_t cluster) const {
    if (fat_.empty() || !geometry.IsDataCluster(cluster)) return 0;
    return fat_[cluster];
}

std::vector<uint32_t> ExFatVolume::Chain(uint32_t first, uint64_t maxClusters) const {
    std::vector<uint32_t> chain;
    std::unordered_set<uint32_t> seen;
    uint32_t c = first;
    // The seen set stops a looping chain, and an end or free value fails ClusterReadable.
    while (chain.size() < maxClusters && ClusterReadable(c) && seen.insert(c).second) {
        chain.push_back(c);
        c = Next(c);
    }
    return chain;
}

std::vector<uint32_t> ExFatVolume::Extent(uint32_t first, uint64_t count) const {
    std::vector<uint32_t> run;
    // A 64-bit counter so that ++ past cluster 0xFFFFFFFF cannot wrap to 0.
    for (uint64_t c = first; run.size() < count && c <= 0xFFFFFFFFu && ClusterReadable(uint32_t(c)); ++c)
        run.push_back(uint32_t(c));
    return run;
}

std::vector<uint32_t> ExFatVolume::ExistingClusters(uint32_t first, uint64_t dataLength, bool noFatChain) const {
    const uint64_t needed = ClustersFor(dataLength);
    if (noFatChain || !HaveFat()) return Extent(first, needed);
    return Chain(first, needed);
}

bool ExFatVolume::ReadClusters(const std::vector<uint32_t>& clusters, std::vector<uint8_t>& out) const {
    const uint64_t size = geometry.ClusterBytes();
    out.assign(clusters.size() * size, 0);
    bool ok = true;
    // Runs end at the first length that reaches 8 MiB.
    const size_t maxRun = std::max<uint64_t>(1, ((8u << 20) + size - 1) / size);
    size_t i = 0;
    while (i < clusters.size()) {
        const size_t run = ConsecutiveRun(clusters, i, maxRun);
        if (!ReadVolumeBytes(driveCode, geometry.ClusterByteOffset(clusters[i]), out.data() + i * size, run * size)) {
            // Only the failed run is zeroed; later runs are still read.
            std::fill(out.begin() + i * size, out.begin() + (i + run) * size, 0);
            ok = false;
        }
        i += run;
    }
    return ok;
}

void ExFatVolume::HintClusters(const std::vector<uint32_t>& clusters) const {
    const uint64_t size = geometry.ClusterBytes();
    size_t i = 0;
    while (i < clusters.size()) {
        const size_t run = ConsecutiveRun(clusters, i);
        // Only the run's first cluster is tested before the hint.
        if (ClusterReadable(clusters[i]))
            WillNeedVolumeBytes(driveCode, geometry.ClusterByteOffset(clusters[i]), run * size);
        i += run;
    }
}

}  // namespace tamsire::exfat
