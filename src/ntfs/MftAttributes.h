#pragma once
// What one MFT record says: where its data or its folder index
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

// MFT records are 1024 bytes on most volumes and 4096 on volumes of
// 4096-byte sectors; the boot sector gives the size, any power of two
// from 512 bytes to 64 KiB.
inline constexpr size_t kRecordSize = 1024;
inline constexpr size_t kMinRecordSize = 512;
inline constexpr size_t kMaxRecordSize = 65536;
using RecordBuffer = std::vector<uint8_t>;

inline constexpr uint32_t kAttrStandardInfo = 0x10;
inline constexpr uint32_t kAttrList = 0x20;
inline constexpr uint32_t kAttrFileName = 0x30;
inline constexpr uint32_t kAttrData = 0x80;
inline constexpr uint32_t kAttrIndexRoot = 0x90;
inline constexpr uint32_t kAttrIndexAllocation = 0xA0;
inline constexpr uint32_t kAttrBitmap = 0xB0;
inline constexpr uint32_t kAttrEnd = 0xFFFFFFFF;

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
// The same test on the first bytes of a record only.
bool IsFileRecordHeader(Bytes head);
// Puts the sector-end words back from the update sequence array: one
// word per stride, the stride being the record's size over the array's
// entries after the first (512 bytes on every volume seen, whatever its
// sector size). False (and nothing changed) for a buffer that is not a
// FILE record.
bool ApplyFixup(std::span<uint8_t> record);
// The same for any multi-sector structure (index buffers): the array's
// place and length are read from bytes 4 to 7.
void ApplyUpdateSequence(std::span<uint8_t> block, size_t arrayOffset);

// Where a record's content is, as found by the locators.
struct AttributeLocation {
    uint32_t position = 0;   // resident data: the data attribute; resident index: its first entry;
                             // otherwise the mapping pairs; 0 = only in extension records
    uint32_t end = 0;        // end of the attribute that holds `position`
    uint8_t resident = 0;    // content inside the record
    uint8_t kind = 0;        // kKindFolder or kKindFile
    uint32_t rootEntries = 0;  // index root entries beside an index allocation, else 0
    uint32_t rootEnd = 0;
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

}  // namespace tamsire::ntfs
