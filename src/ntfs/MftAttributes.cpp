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

// Walks the attributes of a record from the offset at byte 20. `visit`
// returns false to stop. Every attribute takes at least 16 bytes, so the
// record's size bounds the walk. A walk ends at the end marker,
// at an attribute of length 0, and where an attribute header would leave
// the record. Returns the number of attributes visited.
template <typename Visit>
int WalkAttributes(Bytes record, Visit visit) {
    size_t position = U16(record, 20);
    const int most = int(record.size() / 16);
    for (int count = 0; count < most; ++count) {
        if (!Fits(record, position, 8)) return count;
        const uint32_t type = U32(record, position);
        if (type == kAttrEnd) return count;
        const uint32_t length = U32(record, position + 4);
        if (length < 16) return count;
        Attribute a{position, type, std::min<size_t>(record.size(), size_t(position) + length)};
        if (!visit(a)) return count + 1;
        if (a.end >= record.size()) return count + 1;
        position = a.end;
    }
    return most;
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
    loc.position = uint32_t(a.start + pairs);
    loc.end = uint32_t(a.end);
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
                    loc.position = uint32_t(a.start);
                    loc.end = uint32_t(a.end);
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
                    loc.position = uint32_t(firstEntry);
                    loc.end = uint32_t(a.end);
                    loc.resident = 1;
                    loc.kind = kKindFolder;
                }
                if (!loc.resident && rootHasEntries) {
                    loc.rootEntries = uint32_t(firstEntry);
                    loc.rootEnd = uint32_t(a.end);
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

bool IsFileRecordHeader(Bytes head) {
    return head.size() >= 8 && std::memcmp(head.data(), "FILE", 4) == 0 && (head[4] == 0x2A || head[4] == 0x30);
}

bool IsFileRecord(Bytes record) {
    return record.size() >= kMinRecordSize && std::memcmp(record.data(), "FILE", 4) == 0 &&
           (record[4] == 0x2A || record[4] == 0x30);
}

void ApplyUpdateSequence(std::span<uint8_t> block, size_t arrayOffset) {
    const size_t entries = U16(block, 6);
    size_t stride = 512;
    // The stride follows from the block's size and the array's length;
    // an array whose length makes no sense falls back to 512-byte strides.
    if (entries >= 2 && block.size() % (entries - 1) == 0) {
        const size_t s = block.size() / (entries - 1);
        if (s >= 256 && (s & (s - 1)) == 0) stride = s;
    }
    // The array's first word is the sequence number; the damaged sector
    // ends are not compared with it, so a torn write still gives its bytes.
    for (size_t end = stride, i = 1; end <= block.size(); end += stride, ++i) {
        const size_t word = arrayOffset + 2 * i;
        if (!Fits(block, word, 2)) break;
        std::memcpy(block.data() + end - 2, block.data() + word, 2);
    }
}

bool ApplyFixup(std::span<uint8_t> record) {
    if (!IsFileRecord(record)) return false;
    ApplyUpdateSequence(record, record[4] == 0x2A ? 42 : 48);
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

}  // namespace tamsire::ntfs
