#include "MftRecord.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "MftAttributes.h"

namespace tamsire::ntfs {

namespace {

// An attribute list longer than this is damage (real ones are a few KiB;
// a file fragmented into a million runs needs a few hundred).
constexpr uint64_t kMaxAttributeListBytes = 4u << 20;
// Smallest attribute header: type, length, form, name, flags, instance.
constexpr size_t kAttributeHeader = 16;

std::u16string ReadUtf16(Bytes b, size_t at, size_t characters) {
    std::u16string text;
    if (!Fits(b, at, characters * 2)) return text;
    text.resize(characters);
    for (size_t i = 0; i < characters; ++i) text[i] = char16_t(U16(b, at + 2 * i));
    return text;
}

// Reads the attribute at `a` (its bytes, length checked by the caller).
bool ReadAttribute(Bytes a, uint64_t holder, RecordAttribute& out) {
    out.type = U32(a, 0);
    out.nonResident = U8(a, 8) != 0;
    const uint8_t nameLength = U8(a, 9);
    const uint16_t nameOffset = U16(a, 10);
    if (nameLength != 0) {
        if (!Fits(a, nameOffset, size_t(nameLength) * 2)) return false;
        out.name = ReadUtf16(a, nameOffset, nameLength);
    }
    out.flags = U16(a, 12);
    out.holder = holder;
    if (!out.nonResident) {
        if (!Fits(a, 0, 24)) return false;
        const uint32_t length = U32(a, 16);
        const uint16_t offset = U16(a, 20);
        if (offset > a.size()) return false;
        const size_t n = std::min<size_t>(length, a.size() - offset);
        out.content.assign(a.begin() + offset, a.begin() + offset + n);
        out.contentCut = n < length;
        return true;
    }
    if (!Fits(a, 0, 64)) return false;
    out.startVcn = U64(a, 16);
    out.lastVcn = U64(a, 24);
    out.compressionUnit = U8(a, 34);
    out.allocatedSize = U64(a, 40);
    out.dataSize = U64(a, 48);
    out.initializedSize = U64(a, 56);
    size_t pairs = U16(a, 32);
    if (pairs < 64 || pairs >= a.size()) {
        out.runsDamaged = true;
        return true;
    }
    DecodeRuns(a, pairs, 1, out.runs);
    uint64_t clusters = 0;
    for (const NtfsRunRecord& r : out.runs) clusters += r.length;
    // An empty stream has no runs and a last VCN of -1.
    const bool empty = out.lastVcn == UINT64_MAX || out.lastVcn < out.startVcn;
    out.runsDamaged = empty ? !out.runs.empty() : clusters != out.lastVcn - out.startVcn + 1;
    return true;
}

// Appends the attributes of one record; stops at the end marker and at
// the first attribute that leaves the record.
void ReadAttributes(Bytes record, uint64_t holder, std::vector<RecordAttribute>& out) {
    size_t position = U16(record, 20);
    // Every attribute takes at least 16 bytes, so the walk is bounded by
    // the record's size.
    while (Fits(record, position, kAttributeHeader)) {
        const uint32_t type = U32(record, position);
        if (type == kAttrEnd) return;
        const uint32_t length = U32(record, position + 4);
        if (length < kAttributeHeader || length > record.size() - position) return;
        RecordAttribute attribute;
        if (!ReadAttribute(record.subspan(position, length), holder, attribute)) return;
        out.push_back(std::move(attribute));
        position += length;
    }
}

}  // namespace

std::u16string NamelessRecordName(uint64_t record) {
    const std::string text = "Record " + std::to_string(record);
    return std::u16string(text.begin(), text.end());
}

std::optional<FileNameInfo> ParseFileName(Bytes v) {
    if (!Fits(v, 0, 66)) return std::nullopt;
    FileNameInfo f;
    f.parent = FileReference::From(U64(v, 0));
    f.created = U64(v, 8);
    f.modified = U64(v, 16);
    f.mftChanged = U64(v, 24);
    f.accessed = U64(v, 32);
    f.allocatedSize = U64(v, 40);
    f.dataSize = U64(v, 48);
    f.fileAttributes = U32(v, 56);
    const size_t length = U8(v, 64);
    f.nameSpace = U8(v, 65);
    // A name that runs past the value is cut at its end.
    f.name = ReadUtf16(v, 66, std::min(length, (v.size() - 66) / 2));
    return f;
}

const RecordAttribute* MftRecord::Find(uint32_t type, std::u16string_view name) const {
    const RecordAttribute* best = nullptr;
    for (const RecordAttribute& a : attributes) {
        if (a.type != type || a.name != name) continue;
        if (!best || a.startVcn < best->startVcn) best = &a;
    }
    return best;
}

std::optional<StandardInformation> MftRecord::Standard() const {
    const RecordAttribute* a = Find(kAttrStandardInfo);
    if (!a || a->nonResident || a->content.size() < 36) return std::nullopt;
    const Bytes v(a->content);
    StandardInformation s;
    s.created = U64(v, 0);
    s.modified = U64(v, 8);
    s.mftChanged = U64(v, 16);
    s.accessed = U64(v, 24);
    s.fileAttributes = U32(v, 32);
    return s;
}

std::vector<FileNameInfo> MftRecord::FileNames() const {
    std::vector<FileNameInfo> names;
    for (const RecordAttribute& a : attributes) {
        if (a.type != kAttrFileName || a.nonResident) continue;
        if (auto f = ParseFileName(a.content)) names.push_back(std::move(*f));
    }
    return names;
}

std::optional<FileNameInfo> MftRecord::PreferredName() const {
    std::optional<FileNameInfo> dos;
    for (FileNameInfo& f : FileNames()) {
        if (f.nameSpace != kNameSpaceDos) return std::move(f);
        dos = std::move(f);
    }
    return dos;
}

std::vector<const RecordAttribute*> MftRecord::Pieces(uint32_t type, std::u16string_view name) const {
    std::vector<const RecordAttribute*> pieces;
    for (const RecordAttribute& a : attributes)
        if (a.type == type && a.name == name) pieces.push_back(&a);
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const RecordAttribute* x, const RecordAttribute* y) { return x->startVcn < y->startVcn; });
    return pieces;
}

uint64_t MftRecord::DataSize() const {
    const RecordAttribute* data = Find(kAttrData);
    return data ? data->ValueSize() : 0;
}

std::vector<std::u16string> MftRecord::StreamNames() const {
    std::vector<std::u16string> names;
    for (const RecordAttribute& a : attributes)
        if (a.type == kAttrData && !a.name.empty() && std::find(names.begin(), names.end(), a.name) == names.end())
            names.push_back(a.name);
    return names;
}

std::optional<MftRecord> ParseRecord(Bytes record, uint64_t recordNumber) {
    if (!IsFileRecord(record)) return std::nullopt;
    MftRecord r;
    r.sequence = U16(record, 16);
    r.flags = U16(record, 22);
    r.base = FileReference::From(U64(record, 32));
    // Records of NTFS 3.1 carry their own number at 44; older ones do not.
    r.number = recordNumber;
    ReadAttributes(record, recordNumber, r.attributes);
    for (const RecordAttribute& a : r.attributes)
        if (a.type == kAttrList) r.hasAttributeList = true;
    return r;
}

std::vector<AttributeListEntry> ParseAttributeList(Bytes list) {
    std::vector<AttributeListEntry> entries;
    size_t position = 0;
    while (Fits(list, position, 26)) {
        const uint16_t length = U16(list, position + 4);
        if (length < 26) break;  // damaged: an entry is at least 26 bytes
        AttributeListEntry e;
        e.type = U32(list, position);
        e.nameLength = U8(list, position + 6);
        e.startVcn = U64(list, position + 8);
        e.holder = FileReference::From(U64(list, position + 16));
        entries.push_back(e);
        position += length;
    }
    return entries;
}

void FollowAttributeList(MftRecord& record, const RecordSource& readRecord, const ValueSource& readValue) {
    if (!record.hasAttributeList || record.listFollowed) return;
    record.listFollowed = true;
    const RecordAttribute* list = record.Find(kAttrList);
    if (!list) return;
    std::vector<uint8_t> bytes;
    if (list->nonResident)
        bytes = readValue(*list, std::min(list->dataSize, kMaxAttributeListBytes));
    else
        bytes = list->content;

    std::unordered_set<uint64_t> seen{record.number};
    std::vector<uint8_t> buffer;
    for (const AttributeListEntry& entry : ParseAttributeList(bytes)) {
        const uint64_t holder = entry.holder.record;
        if (!seen.insert(holder).second) continue;
        buffer.clear();
        std::optional<MftRecord> extension;
        if (readRecord(holder, buffer)) extension = ParseRecord(buffer, holder);
        if (!extension) {
            record.missingExtensions.push_back(holder);
            continue;
        }
        // An extension record names its base record; one that names another
        // has been reused since.
        // A freed record's sequence number has been stepped once since the
        // list named it, so a deleted file's extensions carry one more.
        const bool sameLife = entry.holder.sequence == 0 || extension->sequence == entry.holder.sequence ||
                              extension->sequence == uint16_t(entry.holder.sequence + 1);
        if (extension->base.record != record.number || !sameLife) {
            record.missingExtensions.push_back(holder);
            continue;
        }
        for (RecordAttribute& a : extension->attributes) record.attributes.push_back(std::move(a));
    }
}

}  // namespace tamsire::ntfs
