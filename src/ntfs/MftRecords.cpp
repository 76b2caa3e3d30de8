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
// The read-ahead window over the volume, in sectors (64 records).
constexpr uint64_t kWindowSectors = 128;
// Attribute lists are at most a few hundred KiB; anything bigger is damage.
constexpr uint64_t kMaxAttributeListBytes = 1 << 20;
}  // namespace

uint64_t CNtfsScanner::VolumeLimit() const {
    if (totalSectors > 0) return totalSectors;
    if (bootTotalSectors_ > 0) return bootTotalSectors_ + 1;
    return std::numeric_limits<uint64_t>::max();
}

bool CNtfsScanner::ReadVolume(ReadWindow& window, uint64_t sector, uint8_t* out, size_t sectors, uint64_t ahead) {
    const uint64_t bytes = uint64_t(sectors) * kSectorSize;
    if (sector >= window.start && sectors <= window.sectors && sector - window.start <= window.sectors - sectors) {
        std::memcpy(out, window.data.data() + (sector - window.start) * kSectorSize, bytes);
        return true;
    }
    const uint64_t limit = VolumeLimit();
    ahead = std::min(ahead, kWindowSectors);
    if (ahead > sectors && sector < limit) {
        ahead = std::min(ahead, limit - sector);
        if (ahead >= sectors) {
            window.data.resize(kWindowSectors * kSectorSize);
            if (ReadSectors(driveCode, sector, window.data.data(), ahead * kSectorSize)) {
                window.start = sector;
                window.sectors = ahead;
                std::memcpy(out, window.data.data(), bytes);
                return true;
            }
            window.sectors = 0;
        }
    }
    return ReadSectors(driveCode, sector, out, bytes);
}

void CNtfsScanner::PrepareRecordMap() {
    mftExtents_ = ResolveRuns(mftRuns, sectorsPerCluster);
    mftExtentBegin_.clear();
    mftExtentBegin_.reserve(mftExtents_.size());
    uint64_t mapped = 0;
    for (const RunExtent& e : mftExtents_) {
        mftExtentBegin_.push_back(mapped);
        mapped += e.length;
    }
    // A damaged run list may claim more records than the volume can hold;
    // the count bounds the visited map and the second pass.
    uint64_t records = std::min(mftLengthSectors, mapped) / 2;
    records = std::min(records, VolumeLimit() / 2);
    records = std::min<uint64_t>(records, std::numeric_limits<uint32_t>::max());
    recordCount_ = uint32_t(records);
}

std::optional<CNtfsScanner::RecordSectors> CNtfsScanner::MapRecord(uint32_t recordNumber) const {
    if (recordNumber >= recordCount_) return std::nullopt;
    const uint64_t target = uint64_t(recordNumber) * 2;
    auto it = std::upper_bound(mftExtentBegin_.begin(), mftExtentBegin_.end(), target);
    if (it == mftExtentBegin_.begin()) return std::nullopt;
    size_t index = size_t(it - mftExtentBegin_.begin()) - 1;
    const RunExtent& extent = mftExtents_[index];
    const uint64_t within = target - mftExtentBegin_[index];
    if (extent.hole || within >= extent.length) return std::nullopt;
    RecordSectors where;
    where.first = extent.startSector + within;
    where.runRest = extent.length - within;
    if (within + 1 < extent.length) {
        where.second = where.first + 1;
        return where;
    }
    // The second half starts the next run that has any length.
    for (size_t next = index + 1; next < mftExtents_.size(); ++next) {
        if (mftExtents_[next].length == 0) continue;
        if (mftExtents_[next].hole) return std::nullopt;
        where.second = mftExtents_[next].startSector;
        where.split = true;
        return where;
    }
    return std::nullopt;
}

bool CNtfsScanner::ReadRecord(uint32_t recordNumber, RecordBuffer& record, uint32_t ahead) {
    const auto where = MapRecord(recordNumber);
    if (!where) return false;
    if (!where->split) {
        const uint64_t aheadSectors = std::min<uint64_t>(uint64_t(ahead) * 2, where->runRest);
        if (!ReadVolume(mftWindow_, where->first, record.data(), 2, aheadSectors)) return false;
    } else if (!ReadVolume(mftWindow_, where->first, record.data(), 1, 1) ||
               !ReadVolume(mftWindow_, where->second, record.data() + 512, 1, 1)) {
        return false;
    }
    return ApplyFixup(record);
}

std::vector<uint8_t> CNtfsScanner::ReadAttributeData(const RecordBuffer& record, const AttributePlace& place,
                                                     uint64_t maxBytes) {
    std::vector<uint8_t> data;
    if (place.resident) {
        const size_t length = size_t(std::min<uint64_t>(place.contentLength, maxBytes));
        data.assign(record.begin() + place.contentStart, record.begin() + place.contentStart + length);
        return data;
    }
    std::vector<NtfsRunRecord> runs;
    size_t position = place.pairsStart;
    DecodeRuns(Bytes(record).first(place.attributeEnd), position, sectorsPerCluster, runs);
    const uint64_t wanted = std::min(place.dataSize, maxBytes);
    for (const RunExtent& e : ResolveRuns(runs, sectorsPerCluster)) {
        if (data.size() >= wanted) break;
        const uint64_t sectors = std::min<uint64_t>(e.length, (wanted - data.size() + kSectorSize - 1) / kSectorSize);
        const size_t at = data.size();
        data.resize(at + sectors * kSectorSize);
        if (e.hole || !ReadSectors(driveCode, e.startSector, data.data() + at, sectors * kSectorSize)) {
            data.resize(at);
            break;
        }
    }
    if (data.size() > wanted) data.resize(wanted);
    return data;
}

void CNtfsScanner::LoadMftBitmap(const RecordBuffer& recordZero) {
    mftBitmap_.clear();
    const auto place = FindAttribute(recordZero, kAttrBitmap);
    if (!place) return;
    mftBitmap_ = ReadAttributeData(recordZero, *place, (uint64_t(recordCount_) + 7) / 8);
}

bool CNtfsScanner::BitmapSaysInUse(uint32_t recordNumber) const {
    const size_t byte = recordNumber / 8;
    return byte < mftBitmap_.size() && (mftBitmap_[byte] >> (recordNumber % 8)) & 1;
}

std::vector<uint32_t> CNtfsScanner::GetExtensionRecords(const RecordBuffer& record, uint32_t attributeType) {
    std::vector<uint32_t> result;
    const auto place = FindAttribute(record, kAttrList);
    if (!place) return result;

    const std::vector<uint8_t> data = ReadAttributeData(record, *place, kMaxAttributeListBytes);

    for (const AttributeListEntry& entry : ParseAttributeList(data)) {
        if (entry.type != attributeType) continue;
        if (attributeType == kAttrData && entry.nameLength != 0) continue;  // a named stream
        if (!result.empty() && result.back() == entry.record) continue;
        result.push_back(entry.record);
    }
    return result;
}

bool CNtfsScanner::LoadRunsFrom(uint64_t recordZeroSector, bool mirror, std::vector<NtfsRunRecord>& runs,
                                uint64_t& length) {
    runs.clear();
    length = 0;
    RecordBuffer base{};
    if (!ReadVolume(mftWindow_, recordZeroSector, base.data(), 2, 2) || !ApplyFixup(base)) return false;
    const auto loc = LocateFileContent(base);
    if (!loc) return false;
    if (loc->position != 0 && !loc->resident && loc->kind == kKindFile) {
        size_t position = loc->position;
        length = DecodeRuns(Bytes(base).first(loc->end), position, sectorsPerCluster, runs);
    }
    if (!runs.empty()) recordZero_ = base;
    if (!loc->hasAttributeList || runs.empty()) return !runs.empty();

    // The rest of $MFT's data lives in extension records, which are found
    // through the runs known so far.
    for (uint32_t extension : GetExtensionRecords(base, kAttrData)) {
        if (extension == 0) continue;  // record 0 itself, already decoded
        mftRuns = runs;
        mftLengthSectors = length;
        PrepareRecordMap();
        RecordBuffer record{};
        if (!ReadRecord(extension, record)) {
            if (mirror) runs.clear();
            break;
        }
        const auto part = LocateFileContent(record);
        if (!part || part->position == 0 || part->resident) break;
        size_t position = part->position;
        const uint64_t more = DecodeRuns(Bytes(record).first(part->end), position, sectorsPerCluster, runs);
        if (runs.empty()) break;
        length += more;
    }
    if (runs.empty()) length = 0;
    return !runs.empty();
}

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
    if (!loaded || recordCount_ == 0) return false;
    LoadMftBitmap(recordZero_);
    visited_.assign(recordCount_, kUnvisited);
    MarkVisited(0, kHandled);
    MarkVisited(1, kHandled);
    return true;
}

void CNtfsScanner::MarkVisited(uint32_t recordNumber, Visit state) {
    if (recordNumber < visited_.size() && visited_[recordNumber] < state) visited_[recordNumber] = state;
}

CNtfsScanner::Visit CNtfsScanner::VisitState(uint32_t recordNumber) const {
    return recordNumber < visited_.size() ? Visit(visited_[recordNumber]) : kHandled;
}

}  // namespace tamsire
