// Run lists (mapping pairs): decoding, the 14-byte records scan files keep,
// and resolving runs to places on the volume.
//
// Input: byte 0 picks the cluster size (1 << (byte % 13) units of 512
// bytes, 512 bytes to 2 MiB); the rest is one or more mapping-pairs arrays
// back to back, each ended by its zero byte, as attribute lists spread one
// stream over several records.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ntfs/RunList.h"

using namespace tamsire::ntfs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint32_t sectorsPerCluster = 1u << (data[0] % 13);
    const Bytes pairs(data + 1, size - 1);
    std::vector<NtfsRunRecord> runs;
    size_t position = 0;
    while (position < pairs.size()) {
        const size_t before = position;
        const size_t runsBefore = runs.size();
        DecodeRuns(pairs, position, sectorsPerCluster, runs);
        if (runs.size() > kMaxRuns) std::abort();  // the cap the decoder promises
        if (runs.size() == runsBefore || position <= before) break;
    }
    std::vector<uint8_t> packed;
    for (const NtfsRunRecord& run : runs) AppendRunRecordBytes(run, packed);
    if (packed.size() != runs.size() * kRunRecordBytes) std::abort();
    (void)ResolveRuns(runs, sectorsPerCluster);
    return 0;
}
