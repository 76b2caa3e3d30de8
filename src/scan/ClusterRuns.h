#pragma once
// Clusters that follow one another on disk are read, or asked for, in one
// request: the scanners and the recovery readers all go through a cluster
// list run by run.

#include <cstddef>
#include <cstdint>
#include <span>

namespace tamsire {

// How many clusters from `clusters[from]` on are numbered one after the
// other, at most `maxRun` (at least 1 while `from` is inside the list).
inline size_t ConsecutiveRun(std::span<const uint32_t> clusters, size_t from, size_t maxRun = SIZE_MAX) {
    size_t run = 1;
    while (run < maxRun && from + run < clusters.size() && clusters[from + run] == clusters[from] + run) ++run;
    return run;
}

}  // namespace tamsire
