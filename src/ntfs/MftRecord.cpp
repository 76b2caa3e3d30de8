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

std::vector<AttributeListEntry> ParseAttributeList(Bytes list, size_t* end) {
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
    if (end) *end = std::min(position, list.size());
    return entries;
}

std::optional<RecordAttribute> SalvageRemovedFileName(Bytes record, uint64_t holder) {
    // ntfs-3g removes the attributes of an extension record when it deletes
    // the file: the end marker is written over the first attribute's type
    // and length, and the rest of it stays behind the marker. What remains
    // must still read as a resident $FILE_NAME whose name fits its value.
    if (!IsFileRecord(record) || (U16(record, 22) & 0x01) != 0) return std::nullopt;
    const size_t first = U16(record, 20);
    if (!Fits(record, first, 24) || U32(record, first) != kAttrEnd) return std::nullopt;
    if (U8(record, first + 8) != 0 || U8(record, first + 9) != 0) return std::nullopt;  // resident, no name
    const uint32_t length = U32(record, first + 16);
    const uint16_t offset = U16(record, first + 20);
    if (length < 66 || length > 66 + 255 * 2 || offset < 24 || offset % 8 != 0) return std::nullopt;
    if (!Fits(record, first + offset, length)) return std::nullopt;
    const Bytes value = record.subspan(first + offset, length);
    const size_t nameLength = U8(value, 64);
    if (nameLength == 0 || 66 + nameLength * 2 > length || U8(value, 65) > 3) return std::nullopt;
    RecordAttribute a;
    a.type = kAttrFileName;
    a.holder = holder;
    a.content.assign(value.begin(), value.end());
    return a;
}

namespace {

// Whether the extension record `extension` still belongs to the record the
// list entry was written for.
bool BelongsTo(const MftRecord& extension, const MftRecord& base, FileReference named) {
    // A freed record's sequence number has been stepped once since the
    // list named it, so a deleted file's extensions carry one more.
    const bool sameLife = named.sequence == 0 || extension.sequence == named.sequence ||
                          extension.sequence == uint16_t(named.sequence + 1);
    // An extension record names its base record; one that names another
    // has been reused since.
    return extension.base.record == base.number && sameLife;
}

}  // namespace

void FollowAttributeList(MftRecord& record, const RecordSource& readRecord, const ValueSource& readValue) {
    if (!record.hasAttributeList || record.listFollowed) return;
    record.listFollowed = true;
    const RecordAttribute* list = record.Find(kAttrList);
    if (!list) return;
    std::vector<uint8_t> bytes;
    uint64_t valueBytes = list->ValueSize();
    if (list->nonResident) {
        // ntfs-3g cuts the list's size as it frees the extension records of
        // a file it deletes, without wiping the entries: a deleted file's
        // list is read to the end of its clusters to find them again.
        RecordAttribute whole = *list;
        if (!record.InUse()) whole.dataSize = std::max(whole.dataSize, whole.allocatedSize);
        bytes = readValue(whole, std::min(whole.dataSize, kMaxAttributeListBytes));
    } else {
        bytes = list->content;
    }
    const Bytes all(bytes);
    size_t listEnd = 0;
    std::vector<AttributeListEntry> entries = ParseAttributeList(all.first(std::min<uint64_t>(valueBytes, all.size())), &listEnd);
    const size_t inList = entries.size();
    if (!record.InUse() && listEnd < all.size()) {
        for (const AttributeListEntry& e : ParseAttributeList(all.subspan(listEnd))) entries.push_back(e);
    }

    std::unordered_set<uint64_t> seen{record.number};
    const bool hasName = record.Find(kAttrFileName) != nullptr;
    std::vector<uint8_t> buffer;
    for (size_t i = 0; i < entries.size(); ++i) {
        const AttributeListEntry& entry = entries[i];
        const bool cutOff = i >= inList;  // found past the list's size: a guess until the record confirms it
        const uint64_t holder = entry.holder.record;
        if (!seen.insert(holder).second) continue;
        buffer.clear();
        std::optional<MftRecord> extension;
        if (readRecord(holder, buffer)) extension = ParseRecord(buffer, holder);
        if (!extension || !BelongsTo(*extension, record, entry.holder)) {
            if (!cutOff) record.missingExtensions.push_back(holder);
            continue;
        }
        if (entry.type == kAttrFileName && !hasName && !extension->Find(kAttrFileName)) {
            if (auto name = SalvageRemovedFileName(buffer, holder)) extension->attributes.push_back(std::move(*name));
        }
        for (RecordAttribute& a : extension->attributes) record.attributes.push_back(std::move(a));
    }
}

}  // namespace tamsire::ntfs
