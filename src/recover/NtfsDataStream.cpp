#include "NtfsDataStream.h"

#include <algorithm>
#include <cstring>

#include "Lznt1.h"
#include "RecoverTexts.h"
#include "VolumeRead.h"
#include "ntfs/MftAttributes.h"
#include "scan/SectorReader.h"

namespace tamsire {

using namespace ntfs;

namespace {

constexpr int kMaxRecordAttributes = 64;
// A compression unit is 16 clusters of at most 4 KiB in practice; anything
// beyond 2^8 clusters or 4 MiB is damage.
constexpr uint8_t kMaxCompressionUnit = 8;
constexpr uint64_t kMaxUnitBytes = 4u << 20;

// One run placed on the stream: VCN range and where it lies.
struct Extent {
    uint64_t vcn = 0;
    uint64_t count = 0;
    uint64_t lcn = 0;
    bool hole = false;     // sparse: reads as zeros
    bool outside = false;  // before or past the volume: nothing to read
};

std::vector<Extent> PlaceRuns(const std::vector<DataPiece>& pieces, uint64_t volumeClusters) {
    std::vector<Extent> extents;
    for (const DataPiece& piece : pieces) {
        if (piece.resident) continue;
        uint64_t vcn = piece.startVcn;
        int64_t lcn = 0;  // each piece's mapping pairs count from cluster 0
        for (const NtfsRunRecord& run : piece.runs) {
            Extent e;
            e.vcn = vcn;
            e.count = run.length;
            if (run.offsetSize == 0) {
                e.hole = true;
            } else {
                lcn += SignExtend(run.offset, run.offsetSize);
                e.outside = lcn < 0 ||
                            (volumeClusters != 0 && (uint64_t(lcn) >= volumeClusters ||
                                                     e.count > volumeClusters - uint64_t(lcn)));
                e.lcn = lcn < 0 ? 0 : uint64_t(lcn);
            }
            if (e.count > 0) extents.push_back(e);
            vcn += run.length;
        }
    }
    std::stable_sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.vcn < b.vcn; });
    return extents;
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
    StreamReader(const std::vector<Extent>& extents, const StreamGeometry& g, ReadReport& report)
        : extents_(extents), g_(g), report_(report), clusterBytes_(uint64_t(g.sectorsPerCluster) * kSectorSize) {}

    // Reads `bytes` of the stream from offset `o` (cluster-aligned or
    // following a previous read) into `out`. Bytes without a place are
    // zeros; unreadable ones are zeros and counted.
    void ReadRange(uint64_t o, uint64_t bytes, uint8_t* out) {
        while (bytes > 0) {
            const uint64_t vcn = o / clusterBytes_;
            const uint64_t within = o % clusterBytes_;
            uint64_t nextVcn = 0;
            const Extent* e = FindExtent(extents_, vcn, nextVcn);
            uint64_t chunk;
            if (!e) {
                chunk = nextVcn == UINT64_MAX ? bytes : std::min(bytes, nextVcn * clusterBytes_ - o);
                std::memset(out, 0, size_t(chunk));
                report_.zeroFilled += chunk;
            } else {
                chunk = std::min(bytes, (e->vcn + e->count) * clusterBytes_ - o);
                if (e->hole) {
                    std::memset(out, 0, size_t(chunk));
                } else if (e->outside) {
                    std::memset(out, 0, size_t(chunk));
                    report_.zeroFilled += chunk;
                    report_.runsOutsideVolume = true;
                } else {
                    const uint64_t sector = (e->lcn + (vcn - e->vcn)) * g_.sectorsPerCluster + within / kSectorSize;
                    const uint64_t skip = within % kSectorSize;
                    const uint64_t sectors = (skip + chunk + kSectorSize - 1) / kSectorSize;
                    scratch_.resize(size_t(sectors) * kSectorSize);
                    const uint64_t bad = ReadSectorsSalvaging(g_.driveCode, sector, sectors, scratch_.data());
                    report_.zeroFilled += std::min(chunk, bad * kSectorSize);
                    std::memcpy(out, scratch_.data() + skip, size_t(chunk));
                }
            }
            o += chunk;
            out += chunk;
            bytes -= chunk;
        }
    }

    // What the clusters of one compression unit are: all real (stored
    // without compression), none (sparse), or some (compressed).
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
    ReadReport& report_;
    uint64_t clusterBytes_;
    std::vector<uint8_t> scratch_;
};

}  // namespace

namespace {

// Walks a record's attributes; `visit` gets each attribute's type and
// bytes. Ends at the end marker and where an attribute would leave the record.
template <typename Visit>
void WalkRecordAttributes(Bytes record, Visit visit) {
    size_t position = U16(record, 20);
    for (int count = 0; count < kMaxRecordAttributes; ++count) {
        if (!Fits(record, position, 16)) return;
        const uint32_t type = U32(record, position);
        if (type == kAttrEnd) return;
        const uint32_t length = U32(record, position + 4);
        if (length < 16 || length > record.size() - position) return;
        visit(type, record.subspan(position, length));
        position += length;
    }
}

}  // namespace

bool HasAttributeList(Bytes record) {
    bool found = false;
    WalkRecordAttributes(record, [&](uint32_t type, Bytes) { found = found || type == kAttrList; });
    return found;
}

std::vector<DataPiece> FindDataPieces(Bytes record) {
    std::vector<DataPiece> pieces;
    WalkRecordAttributes(record, [&](uint32_t type, Bytes a) {
        if (type != kAttrData) return;
        DataPiece piece;
        const uint8_t nameLength = U8(a, 9);
        const uint16_t nameOffset = U16(a, 10);
        if (nameLength != 0) {
            if (!Fits(a, nameOffset, size_t(nameLength) * 2)) return;  // a name past the attribute: damage
            for (size_t i = 0; i < nameLength; ++i) piece.stream += char16_t(U16(a, nameOffset + 2 * i));
        }
        piece.flags = U16(a, 12);
        if (U8(a, 8) == 0) {
            piece.resident = true;
            const uint32_t contentLength = U32(a, 16);
            const uint16_t contentOffset = U16(a, 20);
            if (contentOffset < a.size()) {
                const size_t n = std::min<size_t>(contentLength, a.size() - contentOffset);
                piece.content.assign(a.begin() + contentOffset, a.begin() + contentOffset + n);
            }
            piece.runsDamaged = contentOffset >= a.size() || contentLength > a.size() - contentOffset;
        } else {
            if (!Fits(a, 0, 64)) return;
            piece.startVcn = U64(a, 16);
            piece.lastVcn = U64(a, 24);
            piece.compressionUnit = U8(a, 34);
            piece.allocatedSize = U64(a, 40);
            piece.dataSize = U64(a, 48);
            piece.initializedSize = U64(a, 56);
            size_t pairs = U16(a, 32);
            if (pairs >= 64 && pairs < a.size()) DecodeRuns(a, pairs, 1, piece.runs);
            uint64_t clusters = 0;
            for (const NtfsRunRecord& r : piece.runs) clusters += r.length;
            // An empty stream has no runs and a last VCN of -1.
            const bool empty = piece.lastVcn == UINT64_MAX || piece.lastVcn < piece.startVcn;
            piece.runsDamaged = empty ? !piece.runs.empty() : clusters != piece.lastVcn - piece.startVcn + 1;
        }
        pieces.push_back(std::move(piece));
    });
    return pieces;
}

std::vector<std::pair<uint64_t, uint64_t>> StreamClusters(const std::vector<DataPiece>& pieces) {
    std::vector<std::pair<uint64_t, uint64_t>> out;
    for (const Extent& e : PlaceRuns(pieces, 0))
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
    for (const DataPiece& p : pieces)
        if (p.runsDamaged) {
            report.notes.push_back(recovertext::Fill(ids::kRunListDamaged, {}));
            break;
        }

    const DataPiece& head = pieces.front();
    if (head.resident) {
        const uint64_t n = std::min<uint64_t>(size, head.content.size());
        if (!sink.Write(head.content.data(), size_t(n)) || !sink.WriteZeros(size - n)) {
            report.sinkStopped = true;
            return report;
        }
        report.written = size;
        report.zeroFilled = size - n;
        return report;
    }
    if (g.sectorsPerCluster == 0) {
        report.failure = recovertext::Fill(ids::kClusterSizeUnknown, {});
        return report;
    }
    if (head.flags & kDataEncrypted) report.notes.push_back(recovertext::Fill(ids::kEncrypted, {}));

    const std::vector<Extent> extents = PlaceRuns(pieces, g.volumeClusters);
    StreamReader reader(extents, g, report);
    const uint64_t clusterBytes = uint64_t(g.sectorsPerCluster) * kSectorSize;
    // Bytes past the initialized size were never written: they read as zeros.
    const uint64_t initialized = std::min(head.initializedSize, size);

    const bool compressed = (head.flags & kDataCompressed) && head.compressionUnit > 0;
    uint64_t unitBytes = kRecoverReadBytes;
    uint64_t unitClusters = 0;
    if (compressed) {
        if (head.compressionUnit > kMaxCompressionUnit || (clusterBytes << head.compressionUnit) > kMaxUnitBytes) {
            report.failure = recovertext::Fill(ids::kCompressionUnitBad, {});
            return report;
        }
        unitClusters = uint64_t(1) << head.compressionUnit;
        unitBytes = unitClusters * clusterBytes;
    }

    std::vector<uint8_t> buffer(static_cast<size_t>(unitBytes));
    std::vector<uint8_t> packed;
    for (uint64_t o = 0; o < size; o += unitBytes) {
        const uint64_t chunk = std::min(unitBytes, size - o);
        if (o >= initialized) {
            if (!sink.WriteZeros(size - o)) {
                report.sinkStopped = true;
                return report;
            }
            report.written = size;
            break;
        }
        if (!compressed) {
            reader.ReadRange(o, std::min(chunk, initialized - o), buffer.data());
        } else {
            const uint64_t firstVcn = o / clusterBytes;
            const uint64_t real = reader.RealClusters(firstVcn, unitClusters);
            if (real == unitClusters || real == 0) {
                // Stored as is, or all sparse.
                reader.ReadRange(o, unitBytes, buffer.data());
            } else {
                // The compressed bytes fill the unit's first clusters.
                packed.resize(size_t(real * clusterBytes));
                reader.ReadRange(o, packed.size(), packed.data());
                const Lznt1Result r = DecompressLznt1(packed, buffer);
                if (r.damaged) {
                    report.notes.push_back(recovertext::Fill(ids::kCompressedDamaged, {}));
                    report.zeroFilled += unitBytes - std::min<uint64_t>(unitBytes, r.produced);
                }
                if (r.produced < buffer.size()) std::memset(buffer.data() + r.produced, 0, buffer.size() - r.produced);
            }
        }
        if (initialized - o < chunk) std::memset(buffer.data() + (initialized - o), 0, size_t(chunk - (initialized - o)));
        if (!sink.Write(buffer.data(), size_t(chunk))) {
            report.sinkStopped = true;
            return report;
        }
        report.written += chunk;
    }
    return report;
}

}  // namespace tamsire
