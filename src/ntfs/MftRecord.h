#pragma once
// The one reader of an MFT record: every attribute of a fixed-up FILE
// record of any size, read whole and bounds-checked, and the attributes of
// the extension records its attribute list names. The scanner, recovery
// and the condition of deleted files all take what a record says from here,
// so the list, the recovered bytes and the conditions agree.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "NtfsBytes.h"
#include "RunList.h"

namespace tamsire::ntfs {

// The 48-bit record number and 16-bit sequence number of a file reference.
struct FileReference {
    uint64_t record = 0;
    uint16_t sequence = 0;
    static FileReference From(uint64_t raw) { return {raw & 0x0000FFFFFFFFFFFFull, uint16_t(raw >> 48)}; }
};

inline constexpr uint16_t kAttrFlagCompressed = 0x0001;
inline constexpr uint16_t kAttrFlagEncrypted = 0x4000;
inline constexpr uint16_t kAttrFlagSparse = 0x8000;

// One attribute, from the base record or from an extension record.
struct RecordAttribute {
    uint32_t type = 0;
    std::u16string name;          // "" for the unnamed attribute ($DATA of the file itself)
    uint16_t flags = 0;           // kAttrFlag...
    uint64_t holder = 0;          // record number of the record it sits in
    bool nonResident = false;
    // Resident: the content, cut where the attribute ends.
    std::vector<uint8_t> content;
    bool contentCut = false;
    // Non-resident. The sizes are meaningful in the piece that starts at VCN 0.
    uint64_t startVcn = 0;
    uint64_t lastVcn = 0;
    uint8_t compressionUnit = 0;  // log2 of the clusters per compression unit
    uint64_t allocatedSize = 0;
    uint64_t dataSize = 0;
    uint64_t initializedSize = 0;
    std::vector<NtfsRunRecord> runs;  // lengths in clusters
    bool runsDamaged = false;         // malformed, or not covering startVcn..lastVcn

    // Bytes of the attribute's value: the data size, or the resident length.
    uint64_t ValueSize() const { return nonResident ? dataSize : content.size(); }
};

// A $FILE_NAME, as in the record or in an index entry.
struct FileNameInfo {
    FileReference parent;
    uint64_t created = 0;
    uint64_t modified = 0;
    uint64_t mftChanged = 0;
    uint64_t accessed = 0;
    uint64_t allocatedSize = 0;
    uint64_t dataSize = 0;
    uint32_t fileAttributes = 0;
    uint8_t nameSpace = 0;  // 0 POSIX, 1 Win32, 2 DOS, 3 Win32 and DOS
    std::u16string name;
};
inline constexpr uint8_t kNameSpaceDos = 2;
// The fields of a $FILE_NAME value (66 bytes of header, then the name).
std::optional<FileNameInfo> ParseFileName(Bytes value);

struct StandardInformation {
    uint64_t created = 0;
    uint64_t modified = 0;
    uint64_t mftChanged = 0;
    uint64_t accessed = 0;
    uint32_t fileAttributes = 0;
};

// A record and (once FollowAttributeList ran) its extension records.
struct MftRecord {
    uint64_t number = 0;        // the record's own number when the record says it (0 otherwise)
    uint16_t sequence = 0;
    uint16_t flags = 0;         // bit 0 in use, bit 1 folder
    FileReference base;         // not 0 for an extension record
    bool hasAttributeList = false;
    bool listFollowed = false;  // the extension records were read
    std::vector<uint64_t> missingExtensions;  // named by the list but unreadable or reused
    std::vector<RecordAttribute> attributes;

    bool InUse() const { return flags & 0x01; }
    bool IsFolder() const { return flags & 0x02; }
    bool IsExtension() const { return base.record != 0; }

    const RecordAttribute* Find(uint32_t type, std::u16string_view name = u"") const;
    std::optional<StandardInformation> Standard() const;
    std::vector<FileNameInfo> FileNames() const;
    // The name shown for the record: the first that is not DOS-only, else
    // the last DOS name.
    std::optional<FileNameInfo> PreferredName() const;
    // The pieces of one stream (type 0x80 and `name`, or the index
    // allocation), ordered by their starting VCN.
    std::vector<const RecordAttribute*> Pieces(uint32_t type, std::u16string_view name) const;
    // The size of the file's data: the data size of its unnamed $DATA.
    uint64_t DataSize() const;
    // The names of its named data streams, in record order, once each.
    std::vector<std::u16string> StreamNames() const;
};

// Reads the attributes of one fixed-up FILE record. Nothing when the
// buffer is not a FILE record. Each attribute's header is checked against
// the record; a damaged attribute ends the walk (those before it stay).
std::optional<MftRecord> ParseRecord(Bytes record, uint64_t recordNumber);

// The name a record is listed under when none of its names can be read.
// Entry names are kept in scan files, so this one, like "Lost Folder(s)",
// is the same in every language.
std::u16string NamelessRecordName(uint64_t record);

// Reads record `number` (fixed up); false when it cannot be read.
using RecordSource = std::function<bool(uint64_t number, std::vector<uint8_t>& record)>;
// Reads `bytes` of a non-resident attribute's value (an attribute list
// kept outside the record); empty when it cannot be read.
using ValueSource = std::function<std::vector<uint8_t>(const RecordAttribute& attribute, uint64_t bytes)>;

// One entry of an attribute list.
struct AttributeListEntry {
    uint32_t type = 0;
    uint8_t nameLength = 0;
    uint64_t startVcn = 0;
    FileReference holder;
};
// Reads entries up to the first damaged one; `end` gets the bytes they take.
std::vector<AttributeListEntry> ParseAttributeList(Bytes list, size_t* end = nullptr);

// The $FILE_NAME of a free extension record whose attributes were removed
// (behind the end marker that took its place), when what is left reads as
// one; nothing otherwise.
std::optional<RecordAttribute> SalvageRemovedFileName(Bytes record, uint64_t holder);

// Adds to `record` the attributes kept in the extension records its
// attribute list names. An extension record that cannot be read, or that
// names another base record, is noted in missingExtensions. For a deleted
// record, entries past the list's size and names left behind in emptied
// extension records are taken too when their records still name it.
void FollowAttributeList(MftRecord& record, const RecordSource& readRecord, const ValueSource& readValue);

}  // namespace tamsire::ntfs
