#pragma once
// The exFAT variant of a scan information file:
//   a 512-byte header of its own (its magic at offset 128, where neither
//   the FAT magic at 38 nor the NTFS magic at 36 can be found),
//   one entry per record of the entry list, each the common entry (length
//   byte, 43-byte block, name) followed by the exFAT fields recovery needs.

#include <cstdint>
#include <string_view>
#include <vector>

#include "ScanFileLayout.h"
#include "exfat/ExFatScanner.h"

namespace tamsire {

// After the name: accessed low half (4), ValidDataLength (8), stream flags (1).
inline constexpr uint32_t kExFatEntryExtraSize = 13;

struct ExFatScanHeader {
    uint8_t driveCode = 0;
    uint8_t flags = 0;  // bit 0: no FAT was readable; bit 1: the backup boot region was used
    exfat::ExFatGeometry geometry;
    uint32_t bitmapCluster = 0;
    uint64_t bitmapLength = 0;
    uint8_t bitmapFlags = 0;
    uint32_t upcaseCluster = 0;
    uint64_t upcaseLength = 0;
    uint32_t entryCount = 0;  // only a progress maximum when read back
    uint64_t totalBytes = 0;
    uint32_t entryExtraSize = kExFatEntryExtraSize;
};

ScanHeaderBytes EncodeExFatHeader(const ExFatScanHeader& header);
ExFatScanHeader DecodeExFatHeader(const ScanHeaderBytes& bytes);
// A header we could have written: the geometry passes the boot sector's
// checks and the entries carry the fields this version knows.
bool ExFatHeaderSound(const ExFatScanHeader& header);

ExFatScanHeader ExFatHeaderOf(const CExFatScanner& scanner);
// Copies the volume parameters; the FAT and the bitmap are read from the
// volume only when recovery needs them.
void ApplyExFatHeader(CExFatScanner& scanner, const ExFatScanHeader& header);

// The common entry, then the exFAT fields of `stream`.
void AppendExFatEntry(std::vector<uint8_t>& out, const EntryRecord& record, const ExFatStreamInfo& stream);
// Reads the fields after the name into the record and the stream info.
void DecodeExFatExtra(const uint8_t* at, EntryRecord& record, ExFatStreamInfo& stream);

}  // namespace tamsire
