#pragma once
// What scanning and recovery share about one exFAT volume: its geometry,
// the FAT in use and the allocation bitmap, and the clusters a file or
// folder occupies. Every cluster number read from disk is checked here.

#include <cstdint>
#include <functional>
#include <vector>

#include "ExFatBootRegion.h"

namespace tamsire::exfat {

// The longest directory exFAT allows; a chain claiming more is cut.
inline constexpr uint64_t kMaxDirectoryBytes = 256ull << 20;

class ExFatVolume {
public:
    uint8_t driveCode = 0;
    ExFatGeometry geometry;

    // How much of the volume its source really holds (a short image, or a
    // hostile boot sector claiming more). Clusters past it are never listed
    // in a chain or run, so nothing is allocated for what cannot be read.
    void SetSourceBytes(uint64_t bytes) { sourceBytes_ = bytes; }
    bool ClusterReadable(uint32_t cluster) const {
        return geometry.IsDataCluster(cluster) &&
               geometry.ClusterByteOffset(cluster) + geometry.ClusterBytes() <= sourceBytes_;
    }

    // Reads the FAT in use, calling `step` after each block of `blockBytes`.
    // False when it cannot be read; chains are then unknown and every
    // extent is taken as contiguous.
    bool LoadFat(const std::function<void()>& step = {}, uint64_t blockBytes = 1u << 20);
    bool HaveFat() const { return !fat_.empty(); }
    uint64_t FatBlocks(uint64_t blockBytes = 1u << 20) const;
    void DropFat() { fat_ = {}; }

    // The allocation bitmap named by the root directory. The data length may
    // disagree with the cluster count: clusters it does not cover count as
    // in use. False when it cannot be read at all.
    bool LoadBitmap(uint32_t firstCluster, uint64_t dataLength, bool contiguous);
    bool HaveBitmap() const { return bitmapLoaded_; }
    // True when the bitmap shows the cluster in use, or cannot tell.
    bool ClusterInUse(uint32_t cluster) const;
    // Bytes the bitmap should have for the cluster count.
    uint64_t ExpectedBitmapBytes() const { return (uint64_t(geometry.clusterCount) + 7) / 8; }

    // The FAT's value for `cluster`, or 0 when there is no FAT or the
    // cluster is not a data cluster.
    uint32_t Next(uint32_t cluster) const;

    // The clusters of a chain from `first`, at most `maxClusters`, ending at
    // the first value that is not a data cluster or that was met before.
    std::vector<uint32_t> Chain(uint32_t first, uint64_t maxClusters) const;
    // `count` clusters from `first` on, cut at the last data cluster.
    std::vector<uint32_t> Extent(uint32_t first, uint64_t count) const;
    // The clusters of an existing file or folder: its run when it has no FAT
    // chain (or no FAT was readable), else its chain; at most what
    // `dataLength` needs.
    std::vector<uint32_t> ExistingClusters(uint32_t first, uint64_t dataLength, bool noFatChain) const;

    uint64_t ClustersFor(uint64_t bytes) const {
        const uint64_t size = geometry.ClusterBytes();
        return bytes / size + (bytes % size ? 1 : 0);
    }

    // Reads the clusters in order into `out` (consecutive clusters in one
    // read). Unreadable clusters read as zeros. False when any read failed.
    bool ReadClusters(const std::vector<uint32_t>& clusters, std::vector<uint8_t>& out) const;
    // Tells the source these clusters will be read soon (ByteSource::WillNeed),
    // consecutive ones as one request; reads nothing.
    void HintClusters(const std::vector<uint32_t>& clusters) const;

private:
    std::vector<uint32_t> fat_;     // entry per cluster number, 0 .. clusterCount + 1
    std::vector<uint8_t> bitmap_;
    uint64_t bitmapClusters_ = 0;   // clusters the bitmap covers
    bool bitmapLoaded_ = false;
    uint64_t sourceBytes_ = UINT64_MAX;
};

}  // namespace tamsire::exfat
