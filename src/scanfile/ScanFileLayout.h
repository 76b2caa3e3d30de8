#pragma once
// The byte layout of a scan information file (.DAT):
//   a 512-byte header (FAT or NTFS variant),
//   NTFS only: the MFT run array, run count x 14 bytes,
//   one entry per record of the entry list, root first, until the end of the file.
// Every number is little-endian. Nothing here touches a file; the writer and
// the reader move these bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "scan/EntryRecord.h"

namespace tamsire {

inline constexpr size_t kScanHeaderSize = 512;
// Length byte plus the 43-byte block; the UTF-16LE name follows.
inline constexpr size_t kScanEntryBlockSize = 43;
inline constexpr size_t kScanEntryFixedSize = 1 + kScanEntryBlockSize;
inline constexpr size_t kScanRunSize = 14;
// The most runs a scan can give the MFT (the scanner's 2,000,000-byte
// working area); a file claiming more is damaged.
inline constexpr uint32_t kMaxScanRuns = 142857;
// The name length is one byte: the longest name FAT or NTFS allows.
inline constexpr size_t kMaxStoredNameUnits = 255;

inline constexpr size_t kFatMagicOffset = 38;
inline constexpr size_t kNtfsMagicOffset = 36;
inline constexpr size_t kMagicFieldSize = 64;
inline constexpr std::string_view kFatMagic = "qelmorvintasuprakdowyrnefhilcazotemfat";
inline constexpr std::string_view kNtfsMagic = "qelmorvintasuprakdowyrnefhilcazotemntfs";
// exFAT files keep their magic far from both (their layout: ExFatScanFile.h).
inline constexpr size_t kExFatMagicOffset = 128;
inline constexpr std::string_view kExFatMagic = "qelmorvintasuprakdowyrnefhilcazotemexfat";

using ScanHeaderBytes = std::array<uint8_t, kScanHeaderSize>;

enum class ScanFileKind { None, Fat, Ntfs, ExFat };

struct FatScanHeader {
    uint8_t driveCode = 0;
    uint8_t sectorsPerCluster = 0;
    uint32_t volumeStart = 0;
    uint8_t fatType = 0;      // 0 FAT12, 1 FAT16, 2 FAT32
    uint8_t linkingMode = 0;  // 0 FAT copy 1, 1 FAT copy 2, 2 contiguous
    uint32_t sectorsPerFat = 0;
    uint32_t rootCluster = 0;
    uint32_t reservedSectors = 0;
    uint32_t rootDirSectors = 0;
    uint32_t entryCount = 0;  // only a progress maximum when read back
    uint64_t totalBytes = 0;
    bool operator==(const FatScanHeader&) const = default;
};

struct NtfsScanHeader {
    uint8_t driveCode = 0;
    uint16_t sectorsPerCluster = 0;
    uint32_t mftStartSector = 0;
    uint32_t mftMirrorStartSector = 0;
    uint32_t runCount = 0;
    uint32_t runBytes = 0;    // run count x 14 in a sound file
    uint32_t entryCount = 0;  // only a progress maximum when read back
    uint64_t totalBytes = 0;
    bool operator==(const NtfsScanHeader&) const = default;
};

// One 14-byte run record of the MFT's run list, stored as the scanner keeps it.
struct ScanRun {
    uint32_t link = 0;
    uint32_t length = 0;     // sectors
    uint32_t offset = 0;     // stored cluster offset, not yet sign-extended
    uint8_t offsetSize = 0;  // bytes the offset had on disk (0 = sparse)
    uint8_t tag = 0;         // 'S' first run of a mapping-pairs array, 'M' the others
    bool operator==(const ScanRun&) const = default;
};

ScanHeaderBytes EncodeFatHeader(const FatScanHeader& header);
ScanHeaderBytes EncodeNtfsHeader(const NtfsScanHeader& header);
FatScanHeader DecodeFatHeader(const ScanHeaderBytes& bytes);
NtfsScanHeader DecodeNtfsHeader(const ScanHeaderBytes& bytes);

// Which variant the header is, by which magic stands where (FAT at 38 is
// tried first, then NTFS at 36, then exFAT at 128).
ScanFileKind DetectScanFileKind(const ScanHeaderBytes& bytes);

void AppendRun(std::vector<uint8_t>& out, const ScanRun& run);
ScanRun DecodeRun(const uint8_t* at);

// Appends the length byte, the 43-byte block and the UTF-16LE name. Names
// longer than 255 units are cut to 255, which is all the length byte holds.
void AppendEntry(std::vector<uint8_t>& out, const EntryRecord& record);
// The fields of a 43-byte block; the name and the unstored fields stay empty.
EntryRecord DecodeEntryBlock(const uint8_t* block);
// `units` UTF-16LE code units starting at `at`.
std::u16string DecodeName(const uint8_t* at, size_t units);

}  // namespace tamsire
