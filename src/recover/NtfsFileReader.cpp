#include "NtfsFileReader.h"

#include <algorithm>

#include "RecoverTexts.h"
#include "ntfs/MftAttributes.h"
#include "scan/SectorReader.h"
#include "scan/TextUtil.h"

namespace tamsire {

using namespace ntfs;

namespace {
constexpr uint32_t kBitmapRecord = 6;
// $Bitmap of a 16 TiB volume of 4 KiB clusters; a bigger one is not
// loaded and the in-use check is left out.
constexpr uint64_t kMaxBitmapBytes = 512u << 20;

std::u16string Number(uint64_t n) { return FromUtf8(std::to_string(n)); }
}  // namespace

NtfsFileReader::NtfsFileReader(CNtfsScanner& scanner) : scanner_(scanner) {}

StreamGeometry NtfsFileReader::Geometry() const {
    StreamGeometry g;
    g.driveCode = scanner_.driveCode;
    g.sectorsPerCluster = scanner_.sectorsPerCluster;
    g.volumeClusters = scanner_.sectorsPerCluster ? scanner_.totalSectors / scanner_.sectorsPerCluster : 0;
    return g;
}

std::optional<std::vector<DataPiece>> NtfsFileReader::DataPieces(uint32_t recordNumber, RecordBuffer& base,
                                                                 std::vector<std::u16string>& notes) {
    if (!scanner_.ReadRecord(recordNumber, base, readAhead_)) return std::nullopt;
    std::vector<DataPiece> pieces = FindDataPieces(base);
    if (!HasAttributeList(base)) return pieces;

    // The attribute list names the records that hold the rest of the data.
    std::vector<uint32_t> extensions = scanner_.GetExtensionRecords(base, kAttrData);
    std::sort(extensions.begin(), extensions.end());
    extensions.erase(std::unique(extensions.begin(), extensions.end()), extensions.end());
    for (uint32_t number : extensions) {
        if (number == recordNumber) continue;
        RecordBuffer extension{};
        // An extension record names its base record at offset 32; one that
        // does not name ours has been reused.
        if (!scanner_.ReadRecord(number, extension) || U32(extension, 32) != recordNumber) {
            notes.push_back(recovertext::Fill(ids::kExtensionRecordMissing, {Number(number)}));
            continue;
        }
        for (DataPiece& piece : FindDataPieces(extension)) pieces.push_back(std::move(piece));
    }
    return pieces;
}

std::optional<std::vector<DataPiece>> NtfsFileReader::CheckedPieces(const EntryRecord& entry,
                                                                   std::vector<std::u16string>& notes,
                                                                   std::u16string& failure, bool* unreadable) {
    RecordBuffer record{};
    auto pieces = DataPieces(entry.id, record, notes);
    if (!pieces) {
        if (unreadable) *unreadable = true;
        failure = recovertext::Fill(ids::kRecordUnreadable, {Number(entry.id)});
        return std::nullopt;
    }
    if (RecordFlags(record) & 0x02) {
        failure = recovertext::Fill(ids::kRecordNowFolder, {Number(entry.id)});
        return std::nullopt;
    }
    const auto name = GetFileName(record);
    if (!name || *name != entry.name) {
        failure = name ? recovertext::Fill(ids::kRecordReusedBy, {Number(entry.id), *name})
                       : recovertext::Fill(ids::kRecordReused, {Number(entry.id)});
        return std::nullopt;
    }
    return pieces;
}

ReadReport NtfsFileReader::ReadStream(const EntryRecord& entry, std::u16string_view stream, DataSink& sink) {
    std::vector<std::u16string> notes;
    ReadReport report;
    report.expected = entry.size;
    auto all = CheckedPieces(entry, notes, report.failure);
    if (!all) return report;
    std::vector<DataPiece> pieces;
    for (DataPiece& piece : *all)
        if (piece.stream == stream) pieces.push_back(std::move(piece));

    // The size comes from the record itself: for data kept in extension
    // records the scan could not see it and listed 0.
    uint64_t size = stream.empty() ? entry.size : 0;
    if (!pieces.empty()) {
        auto head = std::min_element(pieces.begin(), pieces.end(),
                                     [](const DataPiece& a, const DataPiece& b) { return a.startVcn < b.startVcn; });
        size = head->resident ? head->content.size() : head->dataSize;
    }
    if (stream.empty() && size != entry.size)
        notes.push_back(recovertext::Fill(ids::kSizeDiffers, {Number(size), Number(entry.size)}));

    const uint64_t inUse = entry.deleted && !pieces.empty() ? ClustersInUse(pieces) : 0;
    ReadReport read = ReadDataStream(pieces, Geometry(), size, sink);
    read.clustersInUse = inUse;
    read.notes.insert(read.notes.begin(), notes.begin(), notes.end());
    return read;
}

std::vector<std::u16string> NtfsFileReader::StreamNames(const EntryRecord& entry) {
    std::vector<std::u16string> notes, names;
    std::u16string failure;
    const auto pieces = CheckedPieces(entry, notes, failure);
    if (!pieces) return names;
    for (const DataPiece& piece : *pieces)
        if (!piece.stream.empty() && std::find(names.begin(), names.end(), piece.stream) == names.end())
            names.push_back(piece.stream);
    return names;
}

bool NtfsFileReader::LoadBitmap() {
    if (bitmapTried_) return !bitmap_.empty();
    bitmapTried_ = true;
    std::vector<std::u16string> notes;
    RecordBuffer record{};
    auto all = DataPieces(kBitmapRecord, record, notes);
    if (!all) return false;
    std::vector<DataPiece> pieces;
    for (DataPiece& piece : *all)
        if (piece.stream.empty()) pieces.push_back(std::move(piece));
    if (pieces.empty()) return false;
    const DataPiece& head = pieces.front();
    const uint64_t size = head.resident ? head.content.size() : head.dataSize;
    if (size == 0 || size > kMaxBitmapBytes) return false;
    VectorSink sink(size);
    const ReadReport r = ReadDataStream(pieces, Geometry(), size, sink);
    if (!r.failure.empty() || r.zeroFilled != 0 || sink.bytes.size() != size) return false;
    bitmap_ = std::move(sink.bytes);
    return true;
}

bool NtfsFileReader::ClusterInUse(uint64_t cluster) const {
    const uint64_t byte = cluster / 8;
    return byte < bitmap_.size() && (bitmap_[byte] & (1u << (cluster % 8))) != 0;
}

uint64_t NtfsFileReader::ClustersInUse(const std::vector<DataPiece>& pieces) {
    const auto runs = StreamClusters(pieces);
    if (runs.empty() || !LoadBitmap()) return 0;
    uint64_t inUse = 0;
    for (const auto& [first, count] : runs) {
        for (uint64_t c = first; c < first + count; ++c) {
            if (c / 8 >= bitmap_.size()) break;
            if (ClusterInUse(c)) ++inUse;
        }
    }
    return inUse;
}

NtfsFileReader::Placement NtfsFileReader::DataPlacement(const EntryRecord& entry) {
    Placement placement;
    std::vector<std::u16string> notes;
    std::u16string failure;
    auto all = CheckedPieces(entry, notes, failure, &placement.recordUnreadable);
    if (!all) {
        placement.recordReused = !placement.recordUnreadable;
        return placement;
    }
    std::vector<DataPiece> pieces;
    for (DataPiece& piece : *all)
        if (piece.stream.empty()) pieces.push_back(std::move(piece));
    if (pieces.empty()) return placement;
    auto head = std::min_element(pieces.begin(), pieces.end(),
                                 [](const DataPiece& a, const DataPiece& b) { return a.startVcn < b.startVcn; });
    placement.resident = head->resident;
    placement.size = head->resident ? head->content.size() : head->dataSize;
    if (placement.resident) return placement;

    // Only the clusters that hold the data size count: a tail allocated
    // beyond it is never read.
    const uint32_t clusterBytes = scanner_.sectorsPerCluster * kSectorSize;
    uint64_t wanted = clusterBytes ? (placement.size + clusterBytes - 1) / clusterBytes : 0;
    const uint64_t volumeClusters = Geometry().volumeClusters;
    placement.bitmapKnown = LoadBitmap();
    for (const auto& [first, count] : StreamClusters(pieces)) {
        if (wanted == 0) break;
        const uint64_t take = std::min(count, wanted);
        wanted -= take;
        if (volumeClusters != 0 && (first >= volumeClusters || take > volumeClusters - first)) {
            placement.outsideVolume = true;
            continue;
        }
        for (uint64_t c = first; c < first + take; ++c) {
            const bool used = ClusterInUse(c);
            if (placement.clusters == 0) placement.firstInUse = used;
            ++placement.clusters;
            if (used) ++placement.inUse;
        }
    }
    return placement;
}

}  // namespace tamsire
