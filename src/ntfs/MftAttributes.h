#pragma once
// The framing of an MFT record: its signature, its size, its flags and the
// update sequence that protects its sector ends. What the record says (its
// attributes) is read by MftRecord.h, the one reader of them.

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

// Record flag byte (offset 22).
inline constexpr uint8_t kRecordDeletedFile = 0;
inline constexpr uint8_t kRecordFile = 1;
inline constexpr uint8_t kRecordDeletedFolder = 2;
inline constexpr uint8_t kRecordFolder = 3;
inline uint8_t RecordFlags(Bytes record) { return U8(record, 22); }
// An extension record names its base record at offset 32 (a base record
// has 0 there): it carries pieces of another record, not a file.
inline bool IsExtensionRecord(Bytes record) { return (U64(record, 32) & 0x0000FFFFFFFFFFFFull) != 0; }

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

}  // namespace tamsire::ntfs
