#pragma once
// exFAT directory entries and file entry sets: a File entry (0x85), its
// Stream Extension (0xC0) and File Name entries (0xC1), each with the
// in-use bit (0x80) clear once the file is deleted (0x05, 0x40, 0x41).
// One parser for the scanner and recovery.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tamsire::exfat {

inline constexpr size_t kDirEntrySize = 32;
inline constexpr uint8_t kTypeEndOfDirectory = 0x00;
inline constexpr uint8_t kInUse = 0x80;
inline constexpr uint8_t kTypeBitmap = 0x81;
inline constexpr uint8_t kTypeUpcase = 0x82;
inline constexpr uint8_t kTypeVolumeLabel = 0x83;
inline constexpr uint8_t kTypeFile = 0x85;
inline constexpr uint8_t kTypeStream = 0xC0;
inline constexpr uint8_t kTypeFileName = 0xC1;
inline constexpr uint8_t kTypeDeletedFile = kTypeFile & ~kInUse;  // 0x05

// Stream Extension flags.
inline constexpr uint8_t kAllocationPossible = 0x01;
inline constexpr uint8_t kNoFatChain = 0x02;
inline constexpr uint16_t kAttrDirectory = 0x10;
inline constexpr size_t kMaxNameUnits = 255;

struct FileEntrySet {
    bool deleted = false;
    uint8_t secondaryCount = 0;
    uint16_t attributes = 0;
    uint32_t created = 0, modified = 0, accessed = 0;
    uint8_t created10ms = 0, modified10ms = 0;
    uint8_t createdUtc = 0, modifiedUtc = 0, accessedUtc = 0;
    uint8_t streamFlags = 0;
    uint64_t validDataLength = 0;
    uint32_t firstCluster = 0;
    uint64_t dataLength = 0;
    std::u16string name;

    bool IsDirectory() const { return (attributes & kAttrDirectory) != 0; }
    bool NoFatChain() const { return (streamFlags & kNoFatChain) != 0; }
    size_t Bytes() const { return kDirEntrySize * (size_t(secondaryCount) + 1); }
};

enum class SetCheck {
    Good,
    Malformed,    // not a whole set: wrong entry types, counts or lengths
    BadChecksum,  // shaped like a set, but its checksum does not match
};

// The set checksum over `set` (whole entries), bytes 2 and 3 of the first
// entry left out. With `restoreInUse` every entry counts with its in-use
// bit set, as when the checksum was written.
uint16_t EntrySetChecksum(std::span<const uint8_t> set, bool restoreInUse);

// Reads the File entry at `offset` of `data` (type 0x85 or 0x05) and its
// secondaries. Only Good fills every field of `out`.
SetCheck ReadFileEntrySet(std::span<const uint8_t> data, size_t offset, FileEntrySet& out);

}  // namespace tamsire::exfat
