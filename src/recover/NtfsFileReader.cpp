/*
 * Reads NTFS file data through the scanner's MFT records and judges where a deleted file's data
 * now lies. Every path through an entry goes through CheckedRecord first, which refuses a record
 * that is unreadable, now a folder, or named differently from the entry. ReadStream then hands the
 * record's data pieces and the volume geometry to ReadDataStream. DataPlacement and ReadStream
 * compare the file's clusters with $Bitmap, which LoadBitmap reads once and keeps with the source
 * size for the reader's lifetime.
 */
#include "NtfsFileReader.h"

#include <algorithm>

#include "RecoverTexts.h"
#include "ntfs/MftAttributes.h"
#include "scan/SectorReader.h"
#include "scan/TextUtil.h"

namespace tamsire {

using namespace ntfs;

namespace {
// The MFT record LoadBitmap reads as the volume's allocation bitmap.
constexpr uint32_t kBitmapRecord = 6;
// $Bitmap of a 16 TiB volume of 4 KiB clusters; a bigger one is not
// loaded and the in-use check is left out.
constexpr uint64_t kMaxBitmapBytes = 512u << 20;

std::u16string Number(uint64_t n) { return FromUtf8(std::to_string(n)); }
}  // namespace

NtfsFileReader::NtfsFileReader(CNtfsScanner& scanner) : scanner_(scanner) {}

StreamGeometry NtfsFileReader::Geometry() {
    // The source size is asked for once and cached; an unknown size becomes 0, which
    // StreamGeometry takes as "as many bytes as the volume".
    if (!sourceBytes_) sourceBytes_ = VolumeByteSize(scanner_.driveCode).value_or(0);
    StreamGeometry g;
    g.driveCode = scanner_.driveCode;
    g.sectorsPerCluster = scanner_.sectorsPerCluster;
    // With no cluster size the cluster count stays 0 (unknown), so no run is refused as outside
    // the volume.
    g.volumeClusters = scanner_.sectorsPerCluster ? scanner_.totalSectors / scanner_.sectorsPerCluster : 0;
    g.sourceBytes = *sourceBytes_;
    return g;
}

std::optional<MftRecord> NtfsFileReader::Record(uint32_t recordNumber, std::vector<std::u16string>& notes) {
    auto record = scanner_.ReadMftRecord(recordNumber, readAhead_);
    if (!record) return std::nullopt;
    for (uint64_t missing : record->missingExtensions)
        notes.push_back(recovertext::Fill(ids::kExtensionRecordMissing, {Number(missing)}));
    return record;
}

std::vector<DataPiece> NtfsFileReader::StreamPieces(const MftRecord& record, std::u16string_view stream) {
    std::vector<DataPiece> pieces;
    for (const RecordAttribute* a : record.Pieces(kAttrData, stream)) pieces.push_back(*a);
    return pieces;
}

std::optional<MftRecord> NtfsFileReader::CheckedRecord(const EntryRecord& entry, std::vector<std::u16string>& notes,
                                                       std::u16string& failure, bool* unreadable) {
    auto record = Record(entry.id, notes);
    if (!record) {
        if (unreadable) *unreadable = true;
        failure = recovertext::Fill(ids::kRecordUnreadable, {Number(entry.id)});
        return std::nullopt;
    }
    if (record->IsFolder()) {
        failure = recovertext::Fill(ids::kRecordNowFolder, {Number(entry.id)});
        return std::nullopt;
    }
    const auto name = record->PreferredName();
    // A record listed without a readable name has none to compare.
    const bool nameless = !name || name->name.empty();
    // A nameless record must still carry the placeholder name the listing gave it; a named one
    // must match exactly, otherwise the record is taken as reused.
    if (nameless ? entry.name != NamelessRecordName(entry.id) : name->name != entry.name) {
        failure = !nameless ? recovertext::Fill(ids::kRecordReusedBy, {Number(entry.id), name->name})
                            : recovertext::Fill(ids::kRecordReused, {Number(entry.id)});
        return std::nullopt;
    }
    return record;
}

ReadReport NtfsFileReader::ReadStream(const EntryRecord& entry, std::u16string_view stream, DataSink& sink) {
    std::vector<std::u16string> notes;
    ReadReport report;
    report.expected = entry.size;
    const auto record = CheckedRecord(entry, notes, report.failure);
    if (!record) return report;
    const std::vector<DataPiece> pieces = StreamPieces(*record, stream);

    // Without pieces the unnamed stream falls back to the listed size and a named stream has none;
    // with pieces the first piece's value size wins.
    uint64_t size = stream.empty() ? entry.size : 0;
    if (!pieces.empty()) size = pieces.front().ValueSize();
    if (stream.empty() && size != entry.size)
        notes.push_back(recovertext::Fill(ids::kSizeDiffers, {Number(size), Number(entry.size)}));

    // Counted before the read and attached afterwards, and only for deleted entries; record notes
    // go in front of the stream's own notes.
    const uint64_t inUse = entry.deleted && !pieces.empty() ? ClustersInUse(pieces) : 0;
    ReadReport read = ReadDataStream(pieces, Geometry(), size, sink);
    read.clustersInUse = inUse;
    read.notes.insert(read.notes.begin(), notes.begin(), notes.end());
    return read;
}

std::vector<std::u16string> NtfsFileReader::StreamNames(const EntryRecord& entry) {
    std::vector<std::u16string> notes;
    std::u16string failure;
    const auto record = CheckedRecord(entry, notes, failure);
    return record ? record->StreamNames() : std::vector<std::u16string>{};
}

bool NtfsFileReader::LoadBitmap() {
    // Only the first call reads; later calls report whether that read succeeded.
    if (bitmapTried_) return !bitmap_.empty();
    bitmapTried_ = true;
    std::vector<std::u16string> notes;
    const auto record = Record(kBitmapRecord, notes);
    if (!record) return false;
    const std::vector<DataPiece> pieces = StreamPieces(*record, u"");
    if (pieces.empty()) return false;
    const uint64_t size = pieces.front().ValueSize();
    if (size == 0 || size > kMaxBitmapBytes) return false;
    VectorSink sink(size);
    const ReadReport r = ReadDataStream(pieces, Geometry(), size, sink);
    // Any failure, zero-filled byte or short output rejects the bitmap, since zeros would read as
    // free clusters and hide files that own them.
    if (!r.failure.empty() || r.zeroFilled != 0 || sink.bytes.size() != size) return false;
    bitmap_ = std::move(sink.bytes);
    return true;
}

bool NtfsFileReader::ClusterInUse(uint64_t cluster) const {
    const uint64_t byte = cluster / 8;
    // Bit cluster % 8 of byte cluster / 8, e.g. cluster 19 is bit 3 of byte 2; clusters past the
    // bitmap, or all of them when it is empty, count as free.
    return byte < bitmap_.size() && (bitmap_[byte] & (1u << (cluster % 8))) != 0;
}

uint64_t NtfsFileReader::ClustersInUse(const std::vector<DataPiece>& pieces) {
    const auto runs = StreamClusters(pieces);
    if (runs.empty() || !LoadBitmap()) return 0;
    uint64_t inUse = 0;
    for (const auto& [first, count] : runs) {
        for (uint64_t c = first; c < first + count; ++c) {
            // Clusters ascend within a run, so once one is past the bitmap the rest are too.
            if (c / 8 >= bitmap_.size()) break;
            if (ClusterInUse(c)) ++inUse;
        }
    }
    return inUse;
}

NtfsFileReader::Placement NtfsFileReader::DataPlacement(const EntryRecord& entry) {
    Placement placement;
    // What the scan read of the record serves as long as the scan is this
    // one: the record is not read and parsed again.
    if (const auto* scanned = scanner_.ScannedDeletedData(entry.id)) {
        if (scanned->resident) {
            placement.resident = true;
            placement.size = scanned->size;
            return placement;
        }
        PlaceClusters(scanned->pieces, placement);
        return placement;
    }
    std::vector<std::u16string> notes;
    std::u16string failure;
    const auto record = CheckedRecord(entry, notes, failure, &placement.recordUnreadable);
    if (!record) {
        // Any refusal other than an unreadable record means the record is now a folder or another
        // file.
        placement.recordReused = !placement.recordUnreadable;
        return placement;
    }
    PlaceClusters(StreamPieces(*record, u""), placement);
    return placement;
}

void NtfsFileReader::PlaceClusters(const std::vector<DataPiece>& pieces, Placement& placement) {
    if (pieces.empty()) return;
    // The piece starting at the lowest VCN decides residency and the data size for the whole
    // stream.
    auto head = std::min_element(pieces.begin(), pieces.end(),
                                 [](const DataPiece& a, const DataPiece& b) { return a.startVcn < b.startVcn; });
    placement.resident = !head->nonResident;
    placement.size = head->ValueSize();
    if (placement.resident) return;

    // Only the clusters that hold the data size count: a tail allocated
    // beyond it is never read.
    const uint32_t clusterBytes = scanner_.sectorsPerCluster * kSectorSize;
    // E.g. 10000 bytes in 4096-byte clusters want 3 clusters; an unknown cluster size wants none,
    // so nothing is counted.
    uint64_t wanted = clusterBytes ? (placement.size + clusterBytes - 1) / clusterBytes : 0;
    const uint64_t volumeClusters = Geometry().volumeClusters;
    placement.bitmapKnown = LoadBitmap();
    for (const auto& [first, count] : StreamClusters(pieces)) {
        if (wanted == 0) break;
        const uint64_t take = std::min(count, wanted);
        wanted -= take;
        // Written as a subtraction so first + take cannot overflow; a run even partly past the end
        // counts none of its clusters but still uses up the wanted count.
        if (volumeClusters != 0 && (first >= volumeClusters || take > volumeClusters - first)) {
            placement.outsideVolume = true;
            continue;
        }
        for (uint64_t c = first; c < first + take; ++c) {
            const bool used = ClusterInUse(c);
            // The first counted cluster in run order, with sparse holes excluded.
            if (placement.clusters == 0) placement.firstInUse = used;
            ++placement.clusters;
            if (used) ++placement.inUse;
        }
    }
}

}  // namespace tamsire
