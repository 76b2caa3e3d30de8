/*
 * Decodes NTFS mapping-pairs arrays into 14-byte run records and turns those records into absolute
 * sector extents. DecodeRuns keeps each offset exactly as stored, so ResolveRuns has to
 * sign-extend the offsets and add them up, starting again at every 'S' run. AppendRunRecordBytes
 * packs the same records into bytes.
 */
#include "RunList.h"

#include <limits>

namespace tamsire::ntfs {

void AppendRunRecordBytes(const NtfsRunRecord& run, std::vector<uint8_t>& out) {
    // Appends the low `width` bytes of `v`, least significant first: put(0x1234, 4) appends 34 12
    // 00 00.
    auto put = [&out](uint64_t v, int width) {
        for (int i = 0; i < width; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    // 4 + 4 + 4 + 1 + 1 = kRunRecordBytes; the order of these calls is the record layout.
    put(run.link, 4);
    put(run.length, 4);
    put(run.offset, 4);
    put(run.offsetSize, 1);
    put(run.tag, 1);
}

uint64_t DecodeRuns(Bytes data, size_t& position, uint32_t sectorsPerCluster, std::vector<NtfsRunRecord>& runs) {
    // Clears every run in `runs`, including any that were there before this call, and leaves
    // `position` where the bad run began.
    auto fail = [&runs]() -> uint64_t {
        runs.clear();
        return 0;
    };
    uint64_t total = 0;
    bool first = true;
    for (;;) {
        if (position >= data.size()) return fail();  // ran off without its terminating zero
        const uint8_t header = data[position];
        if (header == 0) {
            ++position;
            return total;
        }
        // Header 0x21 means a 1-byte length and a 2-byte offset, so the run takes 4 bytes. An
        // offset size of 0 is allowed and marks a sparse run.
        const uint8_t lengthSize = header & 0x0F;
        const uint8_t offsetSize = header >> 4;
        if (lengthSize == 0 || lengthSize > 4 || offsetSize > 4) return fail();
        const auto clusters = ReadLe(data, position + 1, lengthSize);
        const auto offset = ReadLe(data, position + 1 + lengthSize, offsetSize);
        if (!clusters || !offset) return fail();
        // For example, 0x10 clusters at 8 sectors per cluster gives 128 sectors.
        const uint64_t sectors = *clusters * sectorsPerCluster;
        if (sectors > std::numeric_limits<uint32_t>::max() || runs.size() >= kMaxRuns) return fail();
        runs.push_back(NtfsRunRecord{0, uint32_t(sectors), uint32_t(*offset), offsetSize,
                                     first ? kRunTagStart : kRunTagMore});
        first = false;
        total += sectors;
        position += 1 + lengthSize + offsetSize;
    }
}

std::vector<RunExtent> ResolveRuns(const std::vector<NtfsRunRecord>& runs, uint32_t sectorsPerCluster) {
    std::vector<RunExtent> extents;
    extents.reserve(runs.size());
    int64_t cluster = 0;
    for (const NtfsRunRecord& run : runs) {
        // Offsets are relative to the previous run, and each array's first offset is counted from
        // cluster 0.
        if (run.tag == kRunTagStart) cluster = 0;
        RunExtent extent;
        extent.length = run.length;
        if (run.offsetSize == 0) {
            extent.hole = true;
        } else {
            // 32-bit deltas summed in 64 bits cannot overflow for any sane run count.
            cluster += SignExtend(run.offset, run.offsetSize);
            // A negative start marks only this run as a hole; later deltas still build on the
            // negative value.
            if (cluster < 0)
                extent.hole = true;
            else
                extent.startSector = uint64_t(cluster) * sectorsPerCluster;
        }
        extents.push_back(extent);
    }
    return extents;
}

}  // namespace tamsire::ntfs
