// The one MFT record reader (ntfs/MftRecord) and the record framing beside
// it (ntfs/MftAttributes) on records of 1024 or 4096 bytes, with the
// attribute list followed into extension records and names taken from
// emptied extension records.
//
// Input: byte 0 bit 0 picks the record size (clear 1024, set 4096); then
// records of that size, the last one cut short or padded with zeros. The
// first is the base record; each is found under the number its own header
// gives (bytes 44-47), so that a real record with its extension records,
// copied from a volume, reads as it does there. The bytes after the base
// record also serve as the value of a non-resident attribute list.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ntfs/MftAttributes.h"
#include "ntfs/MftRecord.h"

using namespace tamsire;
using namespace tamsire::ntfs;

namespace {

void LocateAll(Bytes record) {
    (void)IsFileRecord(record);
    (void)IsFileRecordHeader(record.first(std::min<size_t>(record.size(), 48)));
    (void)SalvageRemovedFileName(record, 1);
    if (auto parsed = ParseRecord(record, 0)) (void)parsed->PreferredName();
}

void Use(const MftRecord& record) {
    (void)record.Standard();
    (void)record.FileNames();
    (void)record.PreferredName();
    (void)record.DataSize();
    for (const std::u16string& stream : record.StreamNames()) (void)record.Pieces(kAttrData, stream);
    (void)record.Pieces(kAttrData, u"");
    (void)record.Pieces(kAttrIndexAllocation, u"$I30");
    for (const RecordAttribute& a : record.attributes) {
        if (a.type == kAttrFileName) (void)ParseFileName(a.content);
        if (a.type == kAttrList) (void)ParseAttributeList(a.content);
        (void)record.Find(a.type, a.name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t recordSize = (data[0] & 1) ? 4096 : 1024;
    const Bytes rest(data + 1, size - 1);
    const size_t count = std::max<size_t>(1, (rest.size() + recordSize - 1) / recordSize);
    std::vector<std::vector<uint8_t>> records(count, std::vector<uint8_t>(recordSize, 0));
    for (size_t i = 0; i < count; ++i) {
        const size_t from = i * recordSize;
        if (from < rest.size())
            std::copy_n(rest.begin() + from, std::min(recordSize, rest.size() - from), records[i].begin());
    }
    // What the scanner does after reading: the fixup, then the reader.
    std::vector<std::vector<uint8_t>> fixed = records;
    for (auto& r : fixed) ApplyFixup(r);

    LocateAll(records[0]);
    LocateAll(fixed[0]);
    auto parsed = ParseRecord(fixed[0], U32(fixed[0], 44));
    if (!parsed) return 0;
    const RecordSource readRecord = [&](uint64_t number, std::vector<uint8_t>& out) {
        for (size_t i = 1; i < count; ++i) {
            if (U32(fixed[i], 44) != number) continue;
            out = fixed[i];
            return IsFileRecord(out);
        }
        return false;
    };
    const ValueSource readValue = [&](const RecordAttribute&, uint64_t bytes) {
        const Bytes after = rest.subspan(std::min(rest.size(), recordSize));
        return std::vector<uint8_t>(after.begin(), after.begin() + size_t(std::min<uint64_t>(bytes, after.size())));
    };
    FollowAttributeList(*parsed, readRecord, readValue);
    Use(*parsed);
    return 0;
}
