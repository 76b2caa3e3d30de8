#include "RecordsAhead.h"

#include <algorithm>
#include <span>
#include <utility>

namespace tamsire {

using namespace ntfs;

CNtfsScanner::RecordsAhead::RecordsAhead(const CNtfsScanner& scanner, SharedVolume volume, uint32_t firstRecord)
    : scanner_(scanner),
      volume_(std::move(volume)),
      firstRecord_(firstRecord),
      queue_(firstRecord, kMftAheadBytes / scanner.recordBytes, kPieceBytes / scanner.recordBytes),
      thread_([this](const std::stop_token& stop) { Run(stop); }) {}

CNtfsScanner::RecordsAhead::~RecordsAhead() {
    thread_.request_stop();  // wakes the thread if it waits for the pass; the jthread joins it
}

void CNtfsScanner::RecordsAhead::Run(const std::stop_token& stop) {
    const uint32_t count = scanner_.RecordCount();
    const uint32_t units = scanner_.UnitsPerRecord();
    const uint32_t perPiece = std::max<uint32_t>(1, kPieceBytes / scanner_.recordBytes);
    const uint64_t limit = scanner_.VolumeLimit();
    std::vector<uint8_t> bytes;
    std::vector<ExaminedRecord> results;
    uint32_t record = firstRecord_;
    while (record < count && !stop.stop_requested()) {
        // A record that cannot be read with its neighbours (unmapped, split
        // over runs, past the volume's end) is left to the pass.
        uint32_t records = 1;
        const auto where = scanner_.MapRecord(record);
        if (where && !where->split && where->first < limit && where->first <= UINT64_MAX / kUnitBytes) {
            const uint64_t fit = std::min({uint64_t(perPiece), uint64_t(count - record), where->runRest / units,
                                           (limit - where->first) / units});
            if (fit > 0) {
                records = uint32_t(fit);
                bytes.resize(size_t(fit) * scanner_.recordBytes);
                const uint64_t at = where->first * kUnitBytes;
                // The lead bounds what the thread asks of the disk, where
                // its reads would hold up the walk's; pieces already in
                // memory (a second scan) it takes at once.
                const bool cached =
                    queue_.BeyondLead(record) && volume_.ReadIfCached(at, bytes.data(), bytes.size());
                if (!cached && !queue_.WaitWithinLead(record, stop)) break;
                // A piece that cannot be read whole is read again by the
                // pass, record by record, as it would without this thread.
                if (cached || volume_.Read(at, bytes.data(), bytes.size()))
                    ExaminePiece(record, records, bytes, results);
            }
        }
        record += records;
        queue_.Post(results, record);
    }
    queue_.Finish();
}

void CNtfsScanner::RecordsAhead::ExaminePiece(uint32_t firstRecord, uint32_t records, std::vector<uint8_t>& bytes,
                                              std::vector<ExaminedRecord>& out) const {
    const size_t recordBytes = scanner_.recordBytes;
    for (uint32_t i = 0; i < records; ++i) {
        const std::span<uint8_t> raw(bytes.data() + size_t(i) * recordBytes, recordBytes);
        // A record in use is read by the pass only when no index named it,
        // which is rare: it is left to the pass. The flags lie in the first
        // sector, before any word the fixup puts back.
        if (RecordFlags(raw) & kRecordFile) continue;
        ExaminedRecord examined;
        examined.record = firstRecord + i;
        if (!ApplyFixup(raw)) {
            out.push_back(std::move(examined));  // not a FILE record: the pass skips it
            continue;
        }
        examined.readable = true;
        examined.flags = RecordFlags(raw);
        examined.extension = IsExtensionRecord(raw);
        if (examined.flags <= kRecordFolder && !examined.extension) {
            const auto parsed = ParseRecord(raw, examined.record);
            if (parsed && parsed->hasAttributeList) continue;
            if (parsed) {
                examined.parsed = true;
                examined.prepared = BuildEntry(examined.record, *parsed, &examined.parent, examined.deleted);
            }
        }
        out.push_back(std::move(examined));
    }
}

CNtfsScanner::CNtfsScanner() = default;
CNtfsScanner::~CNtfsScanner() = default;

void CNtfsScanner::StartRecordsAhead() {
    recordsAhead_.reset();
    if (!HasUserRecords()) return;
    if (auto volume = ShareVolume(driveCode))
        recordsAhead_ = std::make_unique<RecordsAhead>(*this, std::move(*volume), kFirstUserRecord);
}

void CNtfsScanner::StopRecordsAhead() { recordsAhead_.reset(); }

}  // namespace tamsire
