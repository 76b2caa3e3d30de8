#pragma once
// Reading a FAT copy and following cluster chains through it: the one
// chain walker the scanner and recovery share.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "FatGeometry.h"
#include "scan/FreeClusterSearch.h"

namespace tamsire {

// Chains longer than this are cut (a directory that long does not exist on
// a sane volume; 2 MiB of directory entries is the FAT limit).
inline constexpr size_t kMaxChainClusters = 524288;

// The value of `cluster`'s entry in `fat` (a copy of the given type), or
// false when the entry lies outside it.
bool FatEntryValue(std::span<const uint8_t> fat, uint8_t fatType, uint32_t cluster, uint32_t& value);
// The same for `part`, the bytes of a copy from byte `partStart` on.
bool FatEntryValueIn(std::span<const uint8_t> part, uint64_t partStart, uint8_t fatType, uint32_t cluster,
                     uint32_t& value);
// Where `cluster`'s entry starts in a copy, and how many bytes hold it.
uint64_t FatEntryOffset(uint8_t fatType, uint32_t cluster);
size_t FatEntrySpan(uint8_t fatType);

// The next cluster after `cluster` (false: the entry cannot be read).
using FatNextCluster = std::function<bool(uint32_t cluster, uint32_t& next)>;

// The chain from `start` through `fat`, cut where it leaves the data
// clusters, loops back on itself, ends, or reaches `maxClusters`.
// `cut` (when given) is told about a chain cut at `maxClusters`.
// With `taken` (one flag per cluster number), the chain also ends at a
// cluster an earlier chain took, and takes the clusters it holds: chains
// that run into each other (cross-linked on a damaged volume) then cost
// their clusters once in all, however many of them share a tail.
std::vector<uint32_t> FatClusterChain(std::span<const uint8_t> fat, const FatGeometry& geometry, uint32_t start,
                                      size_t maxClusters = kMaxChainClusters,
                                      const std::function<void()>& cut = nullptr,
                                      std::vector<bool>* taken = nullptr);
// The same through any source of entries.
std::vector<uint32_t> FatClusterChain(const FatNextCluster& next, const FatGeometry& geometry, uint32_t start,
                                      size_t maxClusters = kMaxChainClusters,
                                      const std::function<void()>& cut = nullptr,
                                      std::vector<bool>* taken = nullptr);

// Reads the part in use of FAT copy `copy` (1-based) into `out`, block by
// block. A block that cannot be read is read again sector by sector, and a
// sector unreadable there too is taken from `otherCopy` (0: none) or left
// zero (free clusters). The copy is cut where the source ends. `step` is
// called once per volume sector read, for progress bars. Returns false
// when nothing of the copy could be read.
bool ReadFatCopy(uint8_t driveCode, const FatGeometry& geometry, int copy, int otherCopy, std::vector<uint8_t>& out,
                 const std::function<void(uint32_t sectors)>& step = nullptr);
// The same for `bytes` of the copy from byte `offset` on (sector-aligned),
// cut where the part in use or the source ends.
bool ReadFatCopyPart(uint8_t driveCode, const FatGeometry& geometry, int copy, int otherCopy, uint64_t offset,
                     uint64_t bytes, std::vector<uint8_t>& out,
                     const std::function<void(uint32_t sectors)>& step = nullptr);

// One FAT copy, held in memory or read from the volume a window at a time
// as entries are asked for: recovery of a few files from a large volume
// does not need the whole FAT in memory, nor a list of its free clusters.
class FatCopyReader {
public:
    // Entries of a copy already in memory (kept by the caller).
    FatCopyReader(std::span<const uint8_t> fat, const FatGeometry& geometry);
    // Entries of copy `copy` read from the volume as needed; a sector that
    // cannot be read there is taken from `otherCopy` (0: none).
    FatCopyReader(uint8_t driveCode, const FatGeometry& geometry, int copy, int otherCopy);

    // Whether there is a FAT to ask (its first window could be read).
    bool Readable();
    bool Value(uint32_t cluster, uint32_t& value);
    bool IsFree(uint32_t cluster) {
        uint32_t value = 1;
        return Value(cluster, value) && value == 0;
    }
    // The first free data cluster from `from` on; 0 when none is left.
    uint32_t NextFree(uint32_t from);
    // Bytes held now (the window), for tests of the memory bound.
    size_t HeldBytes() const { return window_.capacity(); }

    // The most of the copy held in memory at a time.
    static constexpr uint64_t kWindowBytes = 64 * 1024;

private:
    bool Load(uint64_t at);

    FatGeometry geometry_;
    std::span<const uint8_t> whole_;  // the copy in memory, if given
    bool inMemory_ = false;
    uint8_t driveCode_ = 0;
    int copy_ = 1;
    int otherCopy_ = 0;
    std::vector<uint8_t> window_;
    uint64_t windowStart_ = 0;
    bool windowValid_ = false;
    bool probed_ = false;
    bool readable_ = false;
    FreeClusterSearch freeSearch_;
};

}  // namespace tamsire
