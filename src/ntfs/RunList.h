#pragma once
// Run lists (mapping pairs): where the clusters of a non-resident
// attribute lie on the volume.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "NtfsBytes.h"

namespace tamsire::ntfs {

inline constexpr uint8_t kRunTagStart = 'S';  // first run of one mapping-pairs array
inline constexpr uint8_t kRunTagMore = 'M';   // every later run of the same array
inline constexpr size_t kRunRecordBytes = 14;

// One decoded run, kept in the 14-byte layout that scan information files
// store: the offset exactly as stored (zero-extended, neither sign-extended
// nor scaled) and the number of bytes it had on disk.
struct NtfsRunRecord {
    uint32_t link = 0;        // always 0
    uint32_t length = 0;      // run length in sectors
    uint32_t offset = 0;      // stored cluster offset, zero-extended
    uint8_t offsetSize = 0;   // bytes of the stored offset; 0 = sparse run
    uint8_t tag = kRunTagStart;
    bool operator==(const NtfsRunRecord&) const = default;
};

// Appends the 14 packed little-endian bytes of `run` to `out`.
void AppendRunRecordBytes(const NtfsRunRecord& run, std::vector<uint8_t>& out);

// Most runs one decoding may hold: a run list this long is damage, not data.
inline constexpr size_t kMaxRuns = 142857;

// Decodes the mapping-pairs array that starts at `position` in `data`,
// appending its runs to `runs` (the first tagged 'S', the rest 'M') and
// advancing `position` past the terminating zero. Returns the total length
// in sectors. A malformed array (a length size of 0 or above 4, an offset
// size above 4, a run that leaves `data`, a length beyond 32 bits of
// sectors) empties `runs` altogether and returns 0.
uint64_t DecodeRuns(Bytes data, size_t& position, uint32_t sectorsPerCluster, std::vector<NtfsRunRecord>& runs);

// A run with its place on the volume worked out.
struct RunExtent {
    uint64_t length = 0;       // sectors
    uint64_t startSector = 0;  // meaningless when `hole`
    bool hole = false;         // sparse, or a start before the volume: nothing to read
};

// Turns runs into absolute extents: an 'S' run starts counting from cluster
// 0, every run adds its sign-extended offset times the cluster size, and a
// sparse run adds nothing (its clusters have no place on the volume).
std::vector<RunExtent> ResolveRuns(const std::vector<NtfsRunRecord>& runs, uint32_t sectorsPerCluster);

}  // namespace tamsire::ntfs
