#pragma once
// Reading a FAT copy and following cluster chains through it: the one
// chain walker the scanner and recovery share.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "FatGeometry.h"

namespace tamsire {

// Chains longer than this are cut (a directory that long does not exist on
// a sane volume; 2 MiB of directory entries is the FAT limit).
inline constexpr size_t kMaxChainClusters = 524288;

// The value of `cluster`'s entry in `fat` (a copy of the given type), or
// false when the entry lies outside it.
bool FatEntryValue(std::span<const uint8_t> fat, uint8_t fatType, uint32_t cluster, uint32_t& value);

// The chain from `start` through `fat`, cut where it leaves the data
// clusters, loops back on itself, ends, or reaches `maxClusters`.
// `cut` (when given) is told about a chain cut at `maxClusters`.
std::vector<uint32_t> FatClusterChain(std::span<const uint8_t> fat, const FatGeometry& geometry, uint32_t start,
                                      size_t maxClusters = kMaxChainClusters,
                                      const std::function<void()>& cut = nullptr);

// Reads the part in use of FAT copy `copy` (1-based) into `out`, block by
// block. A block that cannot be read is read again sector by sector, and a
// sector unreadable there too is taken from `otherCopy` (0: none) or left
// zero (free clusters). The copy is cut where the source ends. `step` is
// called once per volume sector read, for progress bars. Returns false
// when nothing of the copy could be read.
bool ReadFatCopy(uint8_t driveCode, const FatGeometry& geometry, int copy, int otherCopy, std::vector<uint8_t>& out,
                 const std::function<void(uint32_t sectors)>& step = nullptr);

}  // namespace tamsire
