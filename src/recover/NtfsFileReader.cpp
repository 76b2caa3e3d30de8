#include "NtfsFileReader.h"

#include <algorithm>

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
    if (!scanner_.ReadRecord(recordNumber, base)) return std::nullopt;
    std::vector<DataPiece> pieces = FindUnnamedData(base);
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
            notes.push_back(u"Extension record " + Number(number) + u" is missing or reused: part of the file may be missing.");
            continue;
        }
        for (DataPiece& piece : FindUnnamedData(extension)) pieces.push_back(std::move(piece));
    }
    return pieces;
}

ReadReport NtfsFileReader::Read(const EntryRecord& entry, DataSink& sink) {
    std::vector<std::u16string> notes;
    RecordBuffer record{};
    const auto pieces = DataPieces(entry.id, record, notes);
    ReadReport report;
    report.expected = entry.size;
    if (!pieces) {
        report.failure = u"MFT record " + Number(entry.id) + u" cannot be read.";
        return report;
    }
    const uint8_t flags = RecordFlags(record);
    if (flags & 0x02) {
        report.failure = u"MFT record " + Number(entry.id) + u" now holds a folder.";
        return report;
    }
    const auto name = GetFileName(record);
    if (!name || *name != entry.name) {
        report.failure = u"MFT record " + Number(entry.id) + u" now belongs to another file" +
                         (name ? u" (" + *name + u")" : u"") + u".";
        return report;
    }

    // The size comes from the record itself: for data kept in extension
    // records the scan could not see it and listed 0.
    uint64_t size = entry.size;
    if (!pieces->empty()) {
        auto head = std::min_element(pieces->begin(), pieces->end(),
                                     [](const DataPiece& a, const DataPiece& b) { return a.startVcn < b.startVcn; });
        size = head->resident ? head->content.size() : head->dataSize;
    }
    if (size != entry.size)
        notes.push_back(u"The record gives a size of " + Number(size) + u" bytes; the list shows " + Number(entry.size) + u".");

    if (entry.deleted && !pieces->empty()) report.clustersInUse = ClustersInUse(*pieces);
    ReadReport read = ReadDataStream(*pieces, Geometry(), size, sink);
    read.clustersInUse = report.clustersInUse;
    read.notes.insert(read.notes.begin(), notes.begin(), notes.end());
    return read;
}

bool NtfsFileReader::LoadBitmap() {
    if (bitmapTried_) return !bitmap_.empty();
    bitmapTried_ = true;
    std::vector<std::u16string> notes;
    RecordBuffer record{};
    const auto pieces = DataPieces(kBitmapRecord, record, notes);
    if (!pieces || pieces->empty()) return false;
    const DataPiece& head = pieces->front();
    const uint64_t size = head.resident ? head.content.size() : head.dataSize;
    if (size == 0 || size > kMaxBitmapBytes) return false;
    VectorSink sink(size);
    const ReadReport r = ReadDataStream(*pieces, Geometry(), size, sink);
    if (!r.failure.empty() || r.zeroFilled != 0 || sink.bytes.size() != size) return false;
    bitmap_ = std::move(sink.bytes);
    return true;
}

uint64_t NtfsFileReader::ClustersInUse(const std::vector<DataPiece>& pieces) {
    const auto runs = StreamClusters(pieces);
    if (runs.empty() || !LoadBitmap()) return 0;
    uint64_t inUse = 0;
    for (const auto& [first, count] : runs) {
        for (uint64_t c = first; c < first + count; ++c) {
            const uint64_t byte = c / 8;
            if (byte >= bitmap_.size()) break;
            if (bitmap_[byte] & (1u << (c % 8))) ++inUse;
        }
    }
    return inUse;
}

}  // namespace tamsire
