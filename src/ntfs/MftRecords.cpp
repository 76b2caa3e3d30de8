// Opening the MFT: its run list (from $MFT's record 0, or from the copy in
// $MFTMirr), the mapping of record numbers to sectors, and record reads.

#include <algorithm>
#include <cstring>
#include <limits>

#include "NtfsScanner.h"
#include "scan/SectorReader.h"

namespace tamsire {

using namespace ntfs;

namespace {
// The read-ahead window over the volume, in 512-byte units (64 records of
// 1024 bytes, 16 of 4096).
constexpr uint64_t kWindowSectors = 128;
// Attribute lists are at most a few hundred KiB; anything bigger is damage.
constexpr uint64_t kMaxAttributeListBytes = 1 << 20;
}  // namespace

// The volume's end in 512-byte units: the known total, else one more than the boot sector's count,
// else no bound.
uint64_t CNtfsScanner::VolumeLimit() const {
    if (totalSectors > 0) return totalSectors;
    if (bootTotalSectors_ > 0) return bootTotalSectors_ + 1;
    return std::numeric_limits<uint64_t>::max();
}

// Copies the request from the window when it lies wholly inside it. Otherwise, if `ahead` exceeds
// the request, refills the window with up to 128 units from `sector`, held to the volume's end.
// Example: 2 units with ahead 64 fill 64 units, so the next 31 two-unit records come from memory.
bool CNtfsScanner::ReadVolume(ReadWindow& window, uint64_t sector, uint8_t* out, size_t sectors, uint64_t ahead) {
    const uint64_t bytes = uint64_t(sectors) * kUnitBytes;
    // Compared as differences so that start plus length cannot overflow.
    if (sector >= window.start && sectors <= window.sectors && sector - window.start <= window.sectors - sectors) {
        std::memcpy(out, window.data.data() + (sector - window.start) * kUnitBytes, bytes);
        return true;
    }
    if (sector > UINT64_MAX / kUnitBytes) return false;
    const uint64_t limit = VolumeLimit();
    ahead = std::min(ahead, kWindowSectors);
    if (ahead > sectors && sector < limit) {
        ahead = std::min(ahead, limit - sector);
        // Ahead falls short of the request only when the volume ends inside it; the plain read
        // below is then tried.
        if (ahead >= sectors) {
            window.data.resize(kWindowSectors * kUnitBytes);
            if (ReadVolumeBytes(driveCode, sector * kUnitBytes, window.data.data(), ahead * kUnitBytes)) {
                window.start = sector;
                window.sectors = ahead;
                std::memcpy(out, window.data.data(), bytes);
                return true;
            }
            // A failed read may have spoiled the buffer, so the window is emptied.
            window.sectors = 0;
        }
    }
    return ReadVolumeBytes(driveCode, sector * kUnitBytes, out, bytes);
}

// Out-of-range or empty requests are dropped; others are clipped to the volume's end and to
// offsets that fit in 64 bits.
void CNtfsScanner::HintSectors(uint64_t sector, uint64_t count, ReadAhead when) const {
    const uint64_t limit = VolumeLimit();
    if (sector >= limit || count == 0 || sector > UINT64_MAX / kUnitBytes) return;
    count = std::min({count, limit - sector, UINT64_MAX / kUnitBytes - sector});
    WillNeedVolumeBytes(driveCode, sector * kUnitBytes, count * kUnitBytes, when);
}

// Example with a span of 1000 records and 1000 already hinted: record 400 hints nothing (400 + 500
// < 1000), while record 500 hints records 1000 to 1499, capped at recordCount_.
void CNtfsScanner::HintMftAhead(uint32_t recordNumber, ReadAhead when) {
    const uint64_t span = kMftAheadBytes / recordBytes;
    // Asked for in pieces of half the distance, so that each hint is large
    // and the reads never catch up with what was asked for.
    if (mftExtentBegin_.empty() || uint64_t(recordNumber) + span / 2 < hintedRecords_) return;
    const uint64_t end = std::min<uint64_t>(uint64_t(recordNumber) + span, recordCount_);
    if (end <= hintedRecords_) return;
    const uint64_t units = UnitsPerRecord();
    uint64_t target = hintedRecords_ * units;
    const uint64_t stop = end * units;
    // Extent starts begin at 0, so for a non-empty map the minus one always lands on the extent
    // holding target.
    size_t index = size_t(std::upper_bound(mftExtentBegin_.begin(), mftExtentBegin_.end(), target) -
                          mftExtentBegin_.begin()) - 1;
    for (; index < mftExtents_.size() && target < stop; ++index) {
        const RunExtent& e = mftExtents_[index];
        const uint64_t begin = mftExtentBegin_[index];
        if (begin + e.length <= target) continue;
        const uint64_t within = target - begin;
        const uint64_t take = std::min(e.length - within, stop - target);
        if (!e.hole) HintSectors(e.startSector + within, take, when);
        target += take;
    }
    // Advanced even if the extents run out first, so the same range is never asked for twice.
    hintedRecords_ = end;
}

// mftExtentBegin_[i] is the MFT unit offset where extent i starts, a running sum of lengths that
// MapRecord, ReadRecord and HintMftAhead search with upper_bound. This must run again whenever
// mftRuns, mftLengthSectors or recordBytes change, since the record count depends on all three.
void CNtfsScanner::PrepareRecordMap() {
    mftExtents_ = ResolveRuns(mftRuns, sectorsPerCluster);
    hintedRecords_ = 0;
    mftExtentBegin_.clear();
    mftExtentBegin_.reserve(mftExtents_.size());
    uint64_t mapped = 0;
    for (const RunExtent& e : mftExtents_) {
        mftExtentBegin_.push_back(mapped);
        mapped += e.length;
    }
    // A damaged run list may claim more records than the volume can hold;
    // the count bounds the visited map and the second pass.
    if (recordBytes < kMinRecordSize || recordBytes > kMaxRecordSize) recordBytes = kRecordSize;
    // E.g. 1000 length units, 1200 mapped units and 2-unit records give 500 records.
    uint64_t records = std::min(mftLengthSectors, mapped) / UnitsPerRecord();
    records = std::min(records, VolumeLimit() / UnitsPerRecord());
    records = std::min<uint64_t>(records, std::numeric_limits<uint32_t>::max());
    recordCount_ = uint32_t(records);
}

// `first` is the record's first unit and `second` the unit after it, which may be in the next
// non-empty extent. runRest is the number of units left in the extent from `first`. Returns
// nothing when the number is past recordCount_ or when a needed unit is in a hole or past the map.
std::optional<CNtfsScanner::RecordSectors> CNtfsScanner::MapRecord(uint32_t recordNumber) const {
    if (recordNumber >= recordCount_) return std::nullopt;
    const uint64_t target = uint64_t(recordNumber) * UnitsPerRecord();
    auto it = std::upper_bound(mftExtentBegin_.begin(), mftExtentBegin_.end(), target);
    if (it == mftExtentBegin_.begin()) return std::nullopt;
    size_t index = size_t(it - mftExtentBegin_.begin()) - 1;
    const RunExtent& extent = mftExtents_[index];
    const uint64_t within = target - mftExtentBegin_[index];
    if (extent.hole || within >= extent.length) return std::nullopt;
    RecordSectors where;
    where.first = extent.startSector + within;
    where.runRest = extent.length - within;
    // E.g. an 8-unit record at offset 3 of a 5-unit extent is split, with second = first + 1; at
    // offset 4 the second unit starts the next extent that has length.
    if (within + UnitsPerRecord() <= extent.length) {
        where.second = where.first + 1;
        return where;
    }
    // The rest of the record continues in the next runs that have any length.
    where.split = true;
    if (within + 1 < extent.length) {
        where.second = where.first + 1;
        return where;
    }
    for (size_t next = index + 1; next < mftExtents_.size(); ++next) {
        if (mftExtents_[next].length == 0) continue;
        if (mftExtents_[next].hole) return std::nullopt;
        where.second = mftExtents_[next].startSector;
        return where;
    }
    return std::nullopt;
}

// The flag is set first, so the probe runs once even when the read fails. Adopting a new size
// rebuilds the map, since the units per record and the record count follow from it.
void CNtfsScanner::LearnRecordSize() {
    recordSizeKnown_ = true;
    // Bytes 24 and 28 of a FILE record: bytes in use and bytes allocated,
    // the latter being the record size.
    std::array<uint8_t, kUnitBytes> head{};
    if (!ReadVolume(mftWindow_, mftStartSector, head.data(), 1, 1) || !IsFileRecordHeader(head)) return;
    const uint32_t allocated = U32(head, 28);
    if (allocated >= kMinRecordSize && allocated <= kMaxRecordSize && (allocated & (allocated - 1)) == 0 &&
        allocated != recordBytes) {
        recordBytes = allocated;
        PrepareRecordMap();
    }
}

// `ahead` counts records; once turned into units it is held to the rest of the extent, so the
// window never reads beyond the extent holding the record.
bool CNtfsScanner::ReadRecord(uint32_t recordNumber, RecordBuffer& record, uint32_t ahead) {
    if (!recordSizeKnown_) LearnRecordSize();
    const auto where = MapRecord(recordNumber);
    if (!where) return false;
    const uint32_t units = UnitsPerRecord();
    record.resize(recordBytes);
    if (!where->split) {
        const uint64_t aheadSectors = std::min<uint64_t>(uint64_t(ahead) * units, where->runRest);
        if (!ReadVolume(mftWindow_, where->first, record.data(), units, aheadSectors)) return false;
        return ApplyFixup(record);
    }
    // A record split over runs (clusters smaller than a record, or an MFT
    // fragment ending inside one): gather its units run by run.
    uint64_t target = uint64_t(recordNumber) * units;
    size_t index = size_t(std::upper_bound(mftExtentBegin_.begin(), mftExtentBegin_.end(), target) -
                          mftExtentBegin_.begin()) - 1;
    uint32_t have = 0;
    while (have < units && index < mftExtents_.size()) {
        const RunExtent& e = mftExtents_[index];
        const uint64_t within = target - mftExtentBegin_[index];
        // Skips extents already passed, including empty ones.
        if (within >= e.length) {
            ++index;
            continue;
        }
        if (e.hole) return false;
        const uint32_t take = uint32_t(std::min<uint64_t>(units - have, e.length - within));
        if (!ReadVolume(mftWindow_, e.startSector + within, record.data() + size_t(have) * kUnitBytes, take, take))
            return false;
        have += take;
        target += take;
    }
    return have == units && ApplyFixup(record);
}

// Run offsets are signed changes from the previous run's cluster; runs without an offset are
// sparse and read as zeros. On a negative cluster or a failed read, the value is cut to the bytes
// already read. E.g. dataSize 3000 with 4096-byte clusters and one run at +100 reads 3000 bytes
// from byte 409600.
std::vector<uint8_t> CNtfsScanner::ReadAttributeValue(const RecordAttribute& attribute, uint64_t maxBytes) {
    std::vector<uint8_t> data;
    if (!attribute.nonResident) {
        data.assign(attribute.content.begin(),
                    attribute.content.begin() + size_t(std::min<uint64_t>(attribute.content.size(), maxBytes)));
        return data;
    }
    const uint64_t wanted = std::min(attribute.dataSize, maxBytes);
    const uint64_t clusterBytes = uint64_t(sectorsPerCluster) * kUnitBytes;
    if (clusterBytes == 0) return data;
    int64_t cluster = 0;
    for (const NtfsRunRecord& run : attribute.runs) {
        if (data.size() >= wanted) break;
        const uint64_t bytes = std::min<uint64_t>(uint64_t(run.length) * clusterBytes, wanted - data.size());
        const size_t at = data.size();
        if (run.offsetSize == 0) {
            data.resize(at + bytes, 0);
            continue;
        }
        cluster += SignExtend(run.offset, run.offsetSize);
        data.resize(at + bytes);
        if (cluster < 0 || !ReadVolumeBytes(driveCode, uint64_t(cluster) * clusterBytes, data.data() + at, bytes)) {
            data.resize(at);
            break;
        }
    }
    return data;
}

// Extension reads go through ReadRecord, so they can move the MFT read-ahead window; record
// numbers above 32 bits count as unreadable.
std::optional<ntfs::MftRecord> CNtfsScanner::ParseFullRecord(const RecordBuffer& record, uint32_t recordNumber) {
    auto parsed = ParseRecord(record, recordNumber);
    if (!parsed) return std::nullopt;
    if (parsed->hasAttributeList) {
        FollowAttributeList(
            *parsed,
            [this](uint64_t number, std::vector<uint8_t>& buffer) {
                return number <= UINT32_MAX && ReadRecord(uint32_t(number), buffer);
            },
            [this](const RecordAttribute& a, uint64_t bytes) { return ReadAttributeValue(a, bytes); });
    }
    return parsed;
}

std::optional<ntfs::MftRecord> CNtfsScanner::ReadMftRecord(uint32_t recordNumber, uint32_t ahead) {
    RecordBuffer record;
    if (!ReadRecord(recordNumber, record, ahead)) return std::nullopt;
    return ParseFullRecord(record, recordNumber);
}

// One bit per record, rounded up to bytes: 1001 records take 126. Without a $BITMAP the map stays
// empty, and no record reads as in use.
void CNtfsScanner::LoadMftBitmap(const RecordBuffer& recordZero) {
    mftBitmap_.clear();
    const auto record = ParseRecord(recordZero, 0);
    const RecordAttribute* bitmap = record ? record->Find(kAttrBitmap) : nullptr;
    if (!bitmap) return;
    mftBitmap_ = ReadAttributeValue(*bitmap, (uint64_t(recordCount_) + 7) / 8);
}

// Lowest bit first: record 10 is bit 2 of byte 1. Records past the bitmap are not in use.
bool CNtfsScanner::BitmapSaysInUse(uint32_t recordNumber) const {
    const size_t byte = recordNumber / 8;
    return byte < mftBitmap_.size() && (mftBitmap_[byte] >> (recordNumber % 8)) & 1;
}

namespace {

// Appends the runs of `data` (counted in clusters by the record reader) in
// sectors, as the record map counts them; the sectors they take, or
// nothing when a run is too long to count so.
std::optional<uint64_t> AppendRunsInSectors(const RecordAttribute& data, uint32_t sectorsPerCluster,
                                            std::vector<NtfsRunRecord>& runs) {
    // Runs appended before a failure stay in `runs`, so callers clear it themselves.
    uint64_t total = 0;
    for (NtfsRunRecord run : data.runs) {
        const uint64_t sectors = uint64_t(run.length) * sectorsPerCluster;
        if (sectors > UINT32_MAX) return std::nullopt;
        run.length = uint32_t(sectors);
        runs.push_back(run);
        total += sectors;
    }
    return total;
}

}  // namespace

// Returns holders in list order, skipping named $DATA streams and numbers above 32 bits. Only a
// repeat of the previous holder is dropped, so a holder can recur after another one. Record 0
// itself may be listed.
std::vector<uint32_t> CNtfsScanner::GetExtensionRecords(const MftRecord& record, uint32_t attributeType) {
    std::vector<uint32_t> result;
    const RecordAttribute* list = record.Find(kAttrList);
    if (!list) return result;
    const std::vector<uint8_t> data = ReadAttributeValue(*list, kMaxAttributeListBytes);
    for (const AttributeListEntry& entry : ParseAttributeList(data)) {
        if (entry.type != attributeType || entry.holder.record > UINT32_MAX) continue;
        if (attributeType == kAttrData && entry.nameLength != 0) continue;  // a named stream
        const uint32_t holder = uint32_t(entry.holder.record);
        if (!result.empty() && result.back() == holder) continue;
        result.push_back(holder);
    }
    return result;
}

// Fills `runs` (lengths in units) and `length` from record 0's unnamed $DATA, then from each
// extension record that holds more of it. Each extension is read through the runs gathered so far,
// installed as mftRuns for that read, so it must lie within them. An unreadable extension fails
// the mirror, but leaves the primary with the runs found before it.
bool CNtfsScanner::LoadRunsFrom(uint64_t recordZeroSector, bool mirror, std::vector<NtfsRunRecord>& runs,
                                uint64_t& length) {
    runs.clear();
    length = 0;
    RecordBuffer base(recordBytes);
    if (!ReadVolume(mftWindow_, recordZeroSector, base.data(), UnitsPerRecord(), UnitsPerRecord()) ||
        !ApplyFixup(base))
        return false;
    const auto record = ParseRecord(base, 0);
    if (!record) return false;
    const RecordAttribute* data = record->Find(kAttrData);
    if (data && data->nonResident) {
        const auto sectors = AppendRunsInSectors(*data, sectorsPerCluster, runs);
        if (!sectors) runs.clear();
        length = sectors.value_or(0);
    }
    // Kept for LoadMftBitmap as soon as runs exist, before any extension is followed.
    if (!runs.empty()) recordZero_ = base;
    if (!record->hasAttributeList || runs.empty()) return !runs.empty();

    // The rest of $MFT's data lives in extension records, which are found
    // through the runs known so far.
    for (uint32_t extension : GetExtensionRecords(*record, kAttrData)) {
        if (extension == 0) continue;  // record 0 itself, already decoded
        mftRuns = runs;
        mftLengthSectors = length;
        PrepareRecordMap();
        RecordBuffer raw;
        if (!ReadRecord(extension, raw)) {
            if (mirror) runs.clear();
            break;
        }
        const auto part = ParseRecord(raw, extension);
        const RecordAttribute* piece = part ? part->Find(kAttrData) : nullptr;
        if (!piece || !piece->nonResident) break;
        const auto more = AppendRunsInSectors(*piece, sectorsPerCluster, runs);
        if (!more) {
            runs.clear();
            break;
        }
        length += *more;
    }
    if (runs.empty()) length = 0;
    return !runs.empty();
}

// A refusal or a missing cluster size still rebuilds an empty map, leaving recordCount_ at zero.
// The primary's record 0 is tried first, then the mirror's; records 0 and 1 start as handled.
bool CNtfsScanner::LoadMftRuns(ProcessHost& /*host*/) {
    mftRuns.clear();
    mftLengthSectors = 0;
    if (!refusal.empty() || sectorsPerCluster == 0) {
        PrepareRecordMap();
        return false;
    }
    std::vector<NtfsRunRecord> runs;
    uint64_t length = 0;
    const bool loaded =
        LoadRunsFrom(mftStartSector, false, runs, length) || LoadRunsFrom(mftMirrorStartSector, true, runs, length);
    mftRuns = loaded ? std::move(runs) : std::vector<NtfsRunRecord>{};
    mftLengthSectors = loaded ? length : 0;
    PrepareRecordMap();
    recordSizeKnown_ = true;  // from the boot sector
    if (!loaded || recordCount_ == 0) return false;
    LoadMftBitmap(recordZero_);
    visited_.assign(recordCount_, kUnvisited);
    MarkVisited(0, kHandled);
    MarkVisited(1, kHandled);
    return true;
}

// A state only replaces a lower one; numbers outside the map are ignored.
void CNtfsScanner::MarkVisited(uint32_t recordNumber, Visit state) {
    if (recordNumber < visited_.size() && visited_[recordNumber] < state) visited_[recordNumber] = state;
}

// Numbers outside the map count as handled, so they are never visited.
CNtfsScanner::Visit CNtfsScanner::VisitState(uint32_t recordNumber) const {
    return recordNumber < visited_.size() ? Visit(visited_[recordNumber]) : kHandled;
}

}  // namespace tamsire
