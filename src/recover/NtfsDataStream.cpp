#include "NtfsDataStream.h"

#include <algorithm>
#include <cstring>

#include "Lznt1.h"
#include "RecoverTexts.h"
#include "VolumeRead.h"
#include "ntfs/NtfsBootSector.h"

namespace tamsire {

using namespace ntfs;

namespace {

// A compression unit is 16 clusters of at most 4 KiB in practice; anything
// beyond 2^8 clusters or 4 MiB is damage.
constexpr uint8_t kMaxCompressionUnit = 8;
constexpr uint64_t kMaxUnitBytes = 4u << 20;
// No stream is larger than this; a bigger size is damage, and keeping
// below it lets VCN arithmetic stay clear of overflow.
constexpr uint64_t kMaxStreamBytes = uint64_t(1) << 60;

// One run placed on the stream: VCN range and where it lies.
struct Extent {
    uint64_t vcn = 0;
    uint64_t count = 0;
    uint64_t lcn = 0;
    bool hole = false;     // sparse: no data anywhere
    bool outside = false;  // starts before the volume or past its end: nothing to read
};

// Places the runs of every piece on the stream. A piece's VCNs come from
// its header and are not trusted: runs are cut at `vcnLimit` (the stream's
// end) and where they would overlap runs placed before, so that every VCN
// has at most one place and the reader always moves forward.
std::vector<Extent> PlaceRuns(const std::vector<DataPiece>& pieces, uint64_t volumeClusters, uint64_t vcnLimit,
                              bool& damaged) {
    std::vector<Extent> extents;
    for (const DataPiece& piece : pieces) {
        if (!piece.nonResident) continue;
        uint64_t vcn = piece.startVcn;
        int64_t lcn = 0;  // each piece's mapping pairs count from cluster 0
        for (const NtfsRunRecord& run : piece.runs) {
            if (vcn >= vcnLimit) {
                damaged = true;
                break;
            }
            Extent e;
            e.vcn = vcn;
            e.count = std::min<uint64_t>(run.length, vcnLimit - vcn);
            if (run.offsetSize == 0) {
                e.hole = true;
            } else {
                lcn += SignExtend(run.offset, run.offsetSize);
                e.outside = lcn < 0 || (volumeClusters != 0 && uint64_t(lcn) >= volumeClusters);
                e.lcn = lcn < 0 ? 0 : uint64_t(lcn);
            }
            if (e.count > 0) extents.push_back(e);
            vcn += e.count;
        }
    }
    std::stable_sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.vcn < b.vcn; });
    std::vector<Extent> placed;
    placed.reserve(extents.size());
    uint64_t end = 0;
    for (Extent e : extents) {
        if (e.vcn < end) {  // overlaps what is placed: keep only its tail
            damaged = true;
            const uint64_t cut = end - e.vcn;
            if (cut >= e.count) continue;
            e.vcn += cut;
            e.count -= cut;
            if (!e.hole) e.lcn += cut;
        }
        end = e.vcn + e.count;
        placed.push_back(e);
    }
    return placed;
}

// Finds the extent holding `vcn`; when none does, `nextVcn` is where the
// next extent starts (or UINT64_MAX).
const Extent* FindExtent(const std::vector<Extent>& extents, uint64_t vcn, uint64_t& nextVcn) {
    auto it = std::upper_bound(extents.begin(), extents.end(), vcn,
                               [](uint64_t v, const Extent& e) { return v < e.vcn; });
    nextVcn = it == extents.end() ? UINT64_MAX : it->vcn;
    if (it == extents.begin()) return nullptr;
    const Extent& e = *(it - 1);
    return vcn - e.vcn < e.count ? &e : nullptr;
}

class StreamReader {
public:
    StreamReader(const std::vector<Extent>& extents, const StreamGeometry& g, uint64_t readableBytes,
                 ReadReport& report)
        : extents_(extents),
          g_(g),
          readable_(readableBytes),
          report_(report),
          clusterBytes_(uint64_t(g.sectorsPerCluster) * kUnitBytes) {}

    // One stretch of the stream from `o`, no longer than `most` bytes:
    // where its bytes are on the volume (`data`), or that it has none
    // (`missing` when it should have had some).
    struct Stretch {
        uint64_t length = 0;
        bool data = false;
        bool missing = false;
        uint64_t volumeByte = 0;
    };
    Stretch At(uint64_t o, uint64_t most) {
        Stretch s;
        const uint64_t vcn = o / clusterBytes_;
        uint64_t nextVcn = 0;
        const Extent* e = FindExtent(extents_, vcn, nextVcn);
        if (!e) {  // no run covers it
            s.missing = true;
            s.length = nextVcn == UINT64_MAX ? most : std::min(most, nextVcn * clusterBytes_ - o);
            return s;
        }
        s.length = std::min(most, (e->vcn + e->count) * clusterBytes_ - o);
        if (e->hole) return s;
        s.missing = true;
        if (e->outside) {
            report_.runsOutsideVolume = true;
            return s;
        }
        s.volumeByte = (e->lcn + (vcn - e->vcn)) * clusterBytes_ + o % clusterBytes_;
        // A run crossing the end of the source: the bytes inside are read,
        // the rest are missing.
        if (s.volumeByte >= readable_) {
            report_.runsOutsideVolume = true;
            return s;
        }
        s.length = std::min(s.length, readable_ - s.volumeByte);
        s.data = true;
        s.missing = false;
        return s;
    }

    // Reads `bytes` (at most kRecoverReadBytes) at `volumeByte`, a 512-byte
    // boundary, into `out`; unreadable sectors are zeros and counted.
    void ReadData(uint64_t volumeByte, uint64_t bytes, uint8_t* out) {
        const uint64_t units = (bytes + kUnitBytes - 1) / kUnitBytes;
        scratch_.resize(size_t(units) * kUnitBytes);
        const uint64_t bad = ReadSectorsSalvaging(g_.driveCode, volumeByte / kUnitBytes, units, scratch_.data());
        report_.zeroFilled += std::min(bytes, bad * kUnitBytes);
        std::memcpy(out, scratch_.data(), size_t(bytes));
    }

    // Fills `out` with [o, o + bytes): data read, everything else zeros
    // (missing bytes counted). For compression units, which are worked on
    // in memory.
    void Fill(uint64_t o, uint64_t bytes, uint8_t* out) {
        while (bytes > 0) {
            const Stretch s = At(o, std::min<uint64_t>(bytes, kRecoverReadBytes));
            if (s.data) {
                ReadData(s.volumeByte, s.length, out);
            } else {
                std::memset(out, 0, size_t(s.length));
                if (s.missing) report_.zeroFilled += s.length;
            }
            o += s.length;
            out += s.length;
            bytes -= s.length;
        }
    }

    // Clusters of one compression unit that have a place on the volume:
    // all (stored as is), none (sparse), or some (compressed).
    uint64_t RealClusters(uint64_t firstVcn, uint64_t clusters) const {
        uint64_t real = 0;
        for (uint64_t v = firstVcn; v < firstVcn + clusters; ++v) {
            uint64_t next = 0;
            const Extent* e = FindExtent(extents_, v, next);
            if (e && !e->hole) ++real;
        }
        return real;
    }

private:
    const std::vector<Extent>& extents_;
    const StreamGeometry& g_;
    uint64_t readable_;
    ReadReport& report_;
    uint64_t clusterBytes_;
    std::vector<uint8_t> scratch_;
};

// Hands bytes and holes to the sink, keeping the report's counts.
class Output {
public:
    Output(DataSink& sink, ReadReport& report) : sink_(sink), report_(report) {}
    bool Write(const uint8_t* data, uint64_t bytes) {
        if (!sink_.Write(data, size_t(bytes))) return Stopped();
        report_.written += bytes;
        return true;
    }
    bool Skip(uint64_t bytes, bool missing) {
        if (bytes == 0) return true;
        if (!sink_.Skip(bytes)) return Stopped();
        report_.written += bytes;
        report_.skipped += bytes;
        if (missing) report_.zeroFilled += bytes;
        return true;
    }

private:
    bool Stopped() {
        report_.sinkStopped = true;
        return false;
    }
    DataSink& sink_;
    ReadReport& report_;
};

}  // namespace

std::vector<std::pair<uint64_t, uint64_t>> StreamClusters(const std::vector<DataPiece>& pieces) {
    std::vector<std::pair<uint64_t, uint64_t>> out;
    bool damaged = false;
    for (const Extent& e : PlaceRuns(pieces, 0, kMaxStreamBytes / kUnitBytes, damaged))
        if (!e.hole && !e.outside) out.emplace_back(e.lcn, e.count);
    return out;
}

ReadReport ReadDataStream(const std::vector<DataPiece>& input, const StreamGeometry& g, uint64_t size,
                          DataSink& sink) {
    ReadReport report;
    report.expected = size;
    if (size == 0) return report;
    if (input.empty()) {
        report.failure = recovertext::Fill(ids::kNoDataAttribute, {});
        return report;
    }
    std::vector<DataPiece> pieces = input;
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const DataPiece& a, const DataPiece& b) { return a.startVcn < b.startVcn; });
    bool damaged = false;
    for (const DataPiece& p : pieces) damaged = damaged || p.runsDamaged;
    Output out(sink, report);

    const DataPiece& head = pieces.front();
    if (!head.nonResident) {
        const uint64_t n = std::min<uint64_t>(size, head.content.size());
        if (out.Write(head.content.data(), n)) out.Skip(size - n, true);
        return report;
    }
    if (g.sectorsPerCluster == 0) {
        report.failure = recovertext::Fill(ids::kClusterSizeUnknown, {});
        return report;
    }
    if (size > kMaxStreamBytes) {
        report.failure = recovertext::Fill(ids::kRunListDamaged, {});
        return report;
    }
    if (head.flags & kDataEncrypted) report.notes.push_back(recovertext::Fill(ids::kEncrypted, {}));
    // A file has no more bytes than the clusters allocated to it; a size
    // beyond them is damage, and reading it would only make zeros.
    if (head.allocatedSize != 0 && size > head.allocatedSize) size = head.allocatedSize;

    const uint64_t clusterBytes = uint64_t(g.sectorsPerCluster) * kUnitBytes;
    const uint64_t vcnLimit = (size + clusterBytes - 1) / clusterBytes;
    const std::vector<Extent> extents = PlaceRuns(pieces, g.volumeClusters, vcnLimit, damaged);
    if (damaged) report.notes.push_back(recovertext::Fill(ids::kRunListDamaged, {}));

    uint64_t readable = UINT64_MAX;
    if (g.volumeClusters != 0) readable = g.volumeClusters * clusterBytes;
    if (g.sourceBytes != 0) readable = std::min(readable, g.sourceBytes);
    StreamReader reader(extents, g, readable, report);
    // Bytes past the initialized size were never written: they read as zeros.
    const uint64_t initialized = std::min(head.initializedSize, size);

    const bool compressed = (head.flags & kDataCompressed) && head.compressionUnit > 0;
    if (!compressed) {
        std::vector<uint8_t> buffer;
        uint64_t o = 0;
        while (o < initialized) {
            const auto s = reader.At(o, std::min<uint64_t>(initialized - o, kRecoverReadBytes));
            if (s.data) {
                buffer.resize(size_t(s.length));
                reader.ReadData(s.volumeByte, s.length, buffer.data());
                if (!out.Write(buffer.data(), s.length)) return report;
            } else if (!out.Skip(s.length, s.missing)) {
                return report;
            }
            o += s.length;
        }
        out.Skip(size - o, false);
        return report;
    }

    if (head.compressionUnit > kMaxCompressionUnit || (clusterBytes << head.compressionUnit) > kMaxUnitBytes) {
        report.failure = recovertext::Fill(ids::kCompressionUnitBad, {});
        return report;
    }
    const uint64_t unitClusters = uint64_t(1) << head.compressionUnit;
    const uint64_t unitBytes = unitClusters * clusterBytes;
    std::vector<uint8_t> buffer(static_cast<size_t>(unitBytes));
    std::vector<uint8_t> packed;
    for (uint64_t o = 0; o < size; o += unitBytes) {
        const uint64_t chunk = std::min(unitBytes, size - o);
        if (o >= initialized) {
            out.Skip(size - o, false);
            return report;
        }
        const uint64_t real = reader.RealClusters(o / clusterBytes, unitClusters);
        if (real == 0) {  // a sparse unit
            if (!out.Skip(chunk, false)) return report;
            continue;
        }
        if (real == unitClusters) {
            // Stored as is.
            reader.Fill(o, chunk, buffer.data());
        } else {
            // The compressed bytes fill the unit's first clusters.
            packed.resize(size_t(real * clusterBytes));
            reader.Fill(o, packed.size(), packed.data());
            const Lznt1Result r = DecompressLznt1(packed, buffer);
            if (r.damaged) {
                report.notes.push_back(recovertext::Fill(ids::kCompressedDamaged, {}));
                report.zeroFilled += unitBytes - std::min<uint64_t>(unitBytes, r.produced);
            }
            if (r.produced < buffer.size()) std::memset(buffer.data() + r.produced, 0, buffer.size() - r.produced);
        }
        if (initialized - o < chunk) std::memset(buffer.data() + (initialized - o), 0, size_t(chunk - (initialized - o)));
        if (!out.Write(buffer.data(), chunk)) return report;
    }
    return report;
}

}  // namespace tamsire
