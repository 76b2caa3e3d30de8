#pragma once
// One file or folder found by a scanner or read back from a scan file.

#include <cstdint>
#include <string>

namespace tamsire {

// A time stamp as stored in a record: two 32-bit halves.
// FAT: low = DOS time, high = DOS date (each in the low 16 bits).
// NTFS: a FILETIME split into its low and high halves.
struct TimeStamp {
    uint32_t low = 0;
    uint32_t high = 0;

    uint64_t AsFileTime() const { return (uint64_t(high) << 32) | low; }
    static TimeStamp FromFileTime(uint64_t ft) { return {uint32_t(ft), uint32_t(ft >> 32)}; }
    bool operator==(const TimeStamp&) const = default;
};

inline constexpr uint32_t kNoParentId = 0xFFFFFFFFu;
inline constexpr uint32_t kFatRootId = 0;
inline constexpr uint32_t kNtfsRootId = 5;
inline constexpr uint8_t kAttrFolder = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;

enum MarkState : uint8_t { kUnmarked = 0, kMarked = 1, kPartlyMarked = 2 };

// How much of a deleted file's data is still where it was, judged after the
// scan from the volume's allocation data (src/recover/FileConditions).
// Existing files and folders have none.
enum class FileCondition : uint8_t {
    None = 0,
    Good,         // every cluster it needs is free, or its data sits in its record
    Partial,      // some of them belong to other files now
    Overwritten,  // all of them do, or the first one does
    Unknown,      // nothing to go by (size 0, clusters outside the volume, no allocation data)
};

struct EntryRecord {
    uint64_t size = 0;          // bytes; 0 for folders
    uint32_t parentId = 0;      // kNoParentId for the root
    uint32_t id = 0;            // unique within one scan
    uint32_t firstCluster = 0;  // FAT: first data cluster ("File Id" on FAT)
    std::u16string name;
    uint8_t attributes = 0;     // FAT attribute byte; NTFS: 0x10 folder, 0x20 file
    TimeStamp accessed;
    TimeStamp modified;
    TimeStamp created;
    uint8_t markState = kUnmarked;
    uint8_t deleted = 0;
    uint8_t scannerFlag = 0;    // NTFS: 1 when compressed; never stored in scan files
    FileCondition condition = FileCondition::None;  // never stored in scan files: worked out again
    // Set by the entry list: the folder has a place in the folder tree
    // (its parent folder was found when it was added, or it is the root).
    bool inTree = false;

    bool IsFolder() const { return (attributes & kAttrFolder) != 0; }
};

}  // namespace tamsire
