#pragma once
// What one 1024-byte MFT record says: where its data or its folder index
// is, its name, its parent folder, its size and its times. Every offset is
// taken from the record and checked against the record's end.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "NtfsBytes.h"

namespace tamsire::ntfs {

inline constexpr size_t kRecordSize = 1024;
using RecordBuffer = std::array<uint8_t, kRecordSize>;

inline constexpr uint32_t kAttrStandardInfo = 0x10;
inline constexpr uint32_t kAttrList = 0x20;
inline constexpr uint32_t kAttrFileName = 0x30;
inline constexpr uint32_t kAttrData = 0x80;
inline constexpr uint32_t kAttrIndexRoot = 0x90;
inline constexpr uint32_t kAttrIndexAllocation = 0xA0;
inline constexpr uint32_t kAttrBitmap = 0xB0;
inline constexpr uint32_t kAttrEnd = 0xFFFFFFFF;
inline constexpr int kMaxAttributes = 30;

inline constexpr uint8_t kKindFolder = 0x10;
inline constexpr uint8_t kKindFile = 0x20;

// Record flag byte (offset 22).
inline constexpr uint8_t kRecordDeletedFile = 0;
inline constexpr uint8_t kRecordFile = 1;
inline constexpr uint8_t kRecordDeletedFolder = 2;
inline constexpr uint8_t kRecordFolder = 3;
inline uint8_t RecordFlags(Bytes record) { return U8(record, 22); }

// "FILE" with an update sequence array at 42 ("FILE*") or 48.
bool IsFileRecord(Bytes record);
// Puts the two sector-end words back from the update sequence array.
// False (and nothing changed) for a buffer that is not a FILE record.
bool ApplyFixup(std::span<uint8_t> record);

// Where a record's content is, as found by the locators.
struct AttributeLocation {
    uint16_t position = 0;   // resident data: the data attribute; resident index: its first entry;
                             // otherwise the mapping pairs; 0 = only in extension records
    uint16_t end = 0;        // end of the attribute that holds `position`
    uint8_t resident = 0;    // content inside the record
    uint8_t kind = 0;        // kKindFolder or kKindFile
    uint16_t rootEntries = 0;  // index root entries beside an index allocation, else 0
    uint16_t rootEnd = 0;
    uint8_t compressed = 0;  // standard information marks the file compressed
    uint8_t hasAttributeList = 0;
    uint32_t indexBlockSize = 0;  // from the index root; 0 when there is none
    uint32_t residentSize = 0;    // resident data: its length
};

// The file locator: stops at the first data, index root or index allocation.
std::optional<AttributeLocation> LocateFileContent(Bytes record);
// The folder locator: passes over data and looks only for the index.
std::optional<AttributeLocation> LocateIndex(Bytes record);

// The first name that is not a DOS-only name, else the last DOS name;
// a name that runs past the record is cut at its end.
std::optional<std::u16string> GetFileName(Bytes record);
// The parent folder of the first name; the root (5) when there is none.
uint32_t GetParentRecord(Bytes record);
// The initialized size of the first data attribute (64 bits); 0 when the
// record holds none.
uint64_t GetDataSize(Bytes record);

struct StandardTimes {
    uint64_t created = 0;
    uint64_t modified = 0;
    uint64_t mftChanged = 0;
};
StandardTimes GetStandardTimes(Bytes record);

// Where the content of an attribute is (the attribute list, the MFT's bitmap).
struct AttributePlace {
    bool resident = false;
    size_t contentStart = 0;  // resident: the list itself
    size_t contentLength = 0;
    size_t pairsStart = 0;    // non-resident: its mapping pairs
    size_t attributeEnd = 0;
    uint64_t dataSize = 0;    // non-resident: bytes of data
};
// The first attribute of `type` in the record.
std::optional<AttributePlace> FindAttribute(Bytes record, uint32_t type);

// One attribute of a record's attribute list.
struct AttributeListEntry {
    uint32_t type = 0;
    uint8_t nameLength = 0;
    uint32_t record = 0;  // low half of the reference of the record holding it
};
// The entries of an attribute list's data, up to the first damaged one.
std::vector<AttributeListEntry> ParseAttributeList(Bytes list);

}  // namespace tamsire::ntfs
