#include "MftAttributes.h"

#include <algorithm>
#include <cstring>

namespace tamsire::ntfs {

namespace {

// One step of an attribute walk.
struct Attribute {
    size_t start = 0;
    uint32_t type = 0;
    size_t end = 0;  // start + length, never past the record
};

// Walks the attributes of a record from the offset at byte 20, at most 30
// of them. `visit` returns false to stop. A walk ends at the end marker,
// at an attribute of length 0, and where an attribute header would leave
// the record. Returns the number of attributes visited.
template <typename Visit>
int WalkAttributes(Bytes record, Visit visit) {
    size_t position = U16(record, 20);
    for (int count = 0; count < kMaxAttributes; ++count) {
        if (!Fits(record, position, 8)) return count;
        const uint32_t type = U32(record, position);
        if (type == kAttrEnd) return count;
        const uint32_t length = U32(record, position + 4);
        if (length == 0) return count;
        Attribute a{position, type, std::min<size_t>(record.size(), size_t(position) + length)};
        if (!visit(a)) return count + 1;
        if (a.end >= record.size()) return count + 1;
        position = a.end;
    }
    return kMaxAttributes;
}

bool IsNonResident(Bytes record, const Attribute& a) { return U8(record, a.start + 8) != 0; }

// Start of a resident attribute's content, or 0 when it leaves the attribute.
size_t ResidentContent(Bytes record, const Attribute& a) {
    const size_t content = a.start + U16(record, a.start + 20);
    return content < a.end ? content : 0;
}

// The mapping pairs of a non-resident attribute, or nullopt when their
// offset leaves the attribute.
std::optional<AttributeLocation> NonResidentContent(Bytes record, const Attribute& a, uint8_t kind) {
    if (!Fits(record, a.start, 34)) return std::nullopt;
    const uint16_t pairs = U16(record, a.start + 32);
    if (pairs == 0 || a.start + pairs >= a.end) return std::nullopt;
    AttributeLocation loc;
    loc.position = uint16_t(a.start + pairs);
    loc.end = uint16_t(a.end);
    loc.kind = kind;
    return loc;
}

bool EntryIsLast(Bytes node, size_t entry) { return (U8(node, entry + 12) & 0x02) != 0; }

std::optional<AttributeLocation> Locate(Bytes record, bool stopAtData) {
    if (!IsFileRecord(record)) return std::nullopt;
    AttributeLocation base;
    std::optional<AttributeLocation> found;
    bool failed = false;
    bool stopped = false;

    WalkAttributes(record, [&](const Attribute& a) {
        switch (a.type) {
            case kAttrStandardInfo: {
                const size_t content = ResidentContent(record, a);
                // The compressed bit (0x0800) of the file attribute flags.
                if (content == 0 || !Fits(record, content + 32, 4)) {
                    failed = true;
                    return false;
                }
                base.compressed = (U8(record, content + 33) & 0x08) ? 1 : 0;
                return true;
            }
            case kAttrList:
                base.hasAttributeList = 1;
                return true;
            case kAttrData: {
                if (!stopAtData) return true;
                stopped = true;
                if (!Fits(record, a.start, 24)) {
                    failed = true;
                    return false;
                }
                if (!IsNonResident(record, a)) {
                    AttributeLocation loc;
                    loc.position = uint16_t(a.start);
                    loc.end = uint16_t(a.end);
                    loc.resident = 1;
                    loc.kind = kKindFile;
                    loc.residentSize = U32(record, a.start + 16);
                    found = loc;
                } else {
                    found = NonResidentContent(record, a, kKindFile);
                }
                return false;
            }
            case kAttrIndexRoot: {
                stopped = true;
                const size_t content = ResidentContent(record, a);
                if (content == 0 || !Fits(record, content, 32)) {
                    failed = true;
                    return false;
                }
                const uint32_t blockSize = U32(record, content + 8);
                const size_t firstEntry = content + 16 + size_t(U32(record, content + 16));
                const bool rootHasEntries = firstEntry + 16 <= a.end && !EntryIsLast(record, firstEntry);
                const size_t next = a.end;
                AttributeLocation loc;
                if (Fits(record, next, 8) && U32(record, next) == kAttrIndexAllocation) {
                    Attribute alloc{next, kAttrIndexAllocation,
                                    std::min<size_t>(record.size(), next + size_t(U32(record, next + 4)))};
                    auto nonResident = NonResidentContent(record, alloc, kKindFolder);
                    if (!nonResident) {
                        failed = true;
                        return false;
                    }
                    loc = *nonResident;
                } else if (base.hasAttributeList) {
                    loc.kind = kKindFolder;  // the allocation lives in an extension record
                } else {
                    if (firstEntry >= a.end) {
                        failed = true;
                        return false;
                    }
                    loc.position = uint16_t(firstEntry);
                    loc.end = uint16_t(a.end);
                    loc.resident = 1;
                    loc.kind = kKindFolder;
                }
                if (!loc.resident && rootHasEntries) {
                    loc.rootEntries = uint16_t(firstEntry);
                    loc.rootEnd = uint16_t(a.end);
                }
                loc.indexBlockSize = blockSize;
                found = loc;
                return false;
            }
            case kAttrIndexAllocation:
                stopped = true;
                found = NonResidentContent(record, a, kKindFolder);
                return false;
            default:
                return true;
        }
    });

    if (failed) return std::nullopt;
    if (found) {
        found->compressed = base.compressed;
        found->hasAttributeList = base.hasAttributeList;
        return found;
    }
    if (stopped) return std::nullopt;
    // Nothing found in the record itself: with an attribute list the content
    // is in extension records.
    if (base.hasAttributeList) {
        base.kind = kKindFolder;
        return base;
    }
    return std::nullopt;
}

}  // namespace

bool IsFileRecord(Bytes record) {
    return record.size() >= kRecordSize && std::memcmp(record.data(), "FILE", 4) == 0 &&
           (record[4] == 0x2A || record[4] == 0x30);
}

bool ApplyFixup(std::span<uint8_t> record) {
    if (!IsFileRecord(record)) return false;
    const size_t array = record[4] == 0x2A ? 42 : 48;
    // The array's first word is the sequence number; the next two are the
    // real last words of the two sectors.
    std::memcpy(record.data() + 510, record.data() + array + 2, 2);
    std::memcpy(record.data() + 1022, record.data() + array + 4, 2);
    return true;
}

std::optional<AttributeLocation> LocateFileContent(Bytes record) { return Locate(record, true); }
std::optional<AttributeLocation> LocateIndex(Bytes record) { return Locate(record, false); }

std::optional<std::u16string> GetFileName(Bytes record) {
    if (!IsFileRecord(record)) return std::nullopt;
    std::optional<std::u16string> dosName;
    std::optional<std::u16string> name;
    bool broken = false;
    WalkAttributes(record, [&](const Attribute& a) {
        if (a.type != kAttrFileName) return true;
        const size_t content = ResidentContent(record, a);
        if (content == 0 || !Fits(record, content, 66)) {
            broken = true;
            return false;
        }
        const size_t length = U8(record, content + 64);
        const uint8_t nameSpace = U8(record, content + 65);
        const size_t first = content + 66;
        // Cut a name that would run past the record.
        const size_t fit = std::min(length, (record.size() - first) / 2);
        std::u16string text(fit, u'\0');
        for (size_t i = 0; i < fit; ++i) text[i] = char16_t(U16(record, first + 2 * i));
        if (nameSpace == 2) {
            dosName = std::move(text);
            return true;
        }
        name = std::move(text);
        return false;
    });
    if (name) return name;
    if (broken) return std::nullopt;
    return dosName;
}

uint32_t GetParentRecord(Bytes record) {
    uint32_t parent = 5;
    if (!IsFileRecord(record)) return parent;
    WalkAttributes(record, [&](const Attribute& a) {
        if (a.type != kAttrFileName) return true;
        const size_t content = ResidentContent(record, a);
        if (content != 0 && Fits(record, content, 4)) parent = U32(record, content);
        return false;
    });
    return parent;
}

uint64_t GetDataSize(Bytes record) {
    if (!IsFileRecord(record)) return 0;
    uint64_t size = 0;
    WalkAttributes(record, [&](const Attribute& a) {
        if (a.type != kAttrData) return true;
        if (IsNonResident(record, a)) {
            if (Fits(record, a.start, 64)) size = U64(record, a.start + 56);
        } else if (Fits(record, a.start, 24)) {
            size = U32(record, a.start + 16);
        }
        return false;
    });
    return size;
}

StandardTimes GetStandardTimes(Bytes record) {
    StandardTimes times;
    if (!IsFileRecord(record)) return times;
    int index = 0;
    WalkAttributes(record, [&](const Attribute& a) {
        if (++index > 9) return false;
        if (a.type != kAttrStandardInfo) return true;
        const size_t content = ResidentContent(record, a);
        if (content != 0 && Fits(record, content, 24)) {
            times.created = U64(record, content);
            times.modified = U64(record, content + 8);
            times.mftChanged = U64(record, content + 16);
        }
        return false;
    });
    return times;
}

std::optional<AttributePlace> FindAttribute(Bytes record, uint32_t type) {
    if (!IsFileRecord(record)) return std::nullopt;
    std::optional<AttributePlace> place;
    WalkAttributes(record, [&](const Attribute& a) {
        if (a.type != type) return true;
        AttributePlace p;
        p.attributeEnd = a.end;
        if (!IsNonResident(record, a)) {
            const size_t content = ResidentContent(record, a);
            if (content == 0) return false;
            p.resident = true;
            p.contentStart = content;
            p.contentLength = std::min<size_t>(U32(record, a.start + 16), a.end - content);
            place = p;
        } else if (Fits(record, a.start, 56)) {
            const uint16_t pairs = U16(record, a.start + 32);
            if (pairs == 0 || a.start + pairs >= a.end) return false;
            p.pairsStart = a.start + pairs;
            p.dataSize = U64(record, a.start + 48);
            place = p;
        }
        return false;
    });
    return place;
}

std::vector<AttributeListEntry> ParseAttributeList(Bytes list) {
    std::vector<AttributeListEntry> entries;
    size_t position = 0;
    while (Fits(list, position, 24)) {
        const uint16_t length = U16(list, position + 4);
        if (length < 24) break;  // damaged: a list entry is at least 24 bytes
        entries.push_back({U32(list, position), U8(list, position + 6), U32(list, position + 16)});
        position += length;
    }
    return entries;
}

}  // namespace tamsire::ntfs
