#pragma once
// The trailer of a scan file: a small list of tagged records after the last
// entry, so that a scan file can carry more than its fixed header (where its
// volume was, what it was) while files without one still open.
//
//   byte 0          0xFF
//   then            records: u16 tag, u16 length, `length` value bytes
//   last 16 bytes   u32 trailer length (from the 0xFF to the end),
//                   u16 version (1), u16 0, 8 bytes "BTZTRLR\0"
//
// A reader that knows no trailer reads entries until the end of the file:
// to it the 0xFF is the length byte of a 255-unit name, and since a whole
// trailer is shorter than such an entry (554 bytes) that entry is cut short
// and the reader stops there. Hence kMaxTrailerSize.
//
// Tags: 0x0001-0x00FF the source (below), 0x0100-0x01FF FAT, 0x0200-0x02FF
// NTFS, 0x0300-0x03FF exFAT. A reader skips tags it does not know; a value
// may grow at its end in later versions, so readers take the fields they
// know from the front and ignore the rest.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "scan/ScanOrigin.h"

namespace tamsire {

inline constexpr size_t kMaxTrailerSize = 553;
inline constexpr size_t kTrailerFooterSize = 16;
inline constexpr uint16_t kTrailerVersion = 1;

// The source's path, UTF-8.
inline constexpr uint16_t kTagSourcePath = 0x0001;
// u64 byte offset of the volume inside the source, u64 byte length (0: to its end).
inline constexpr uint16_t kTagSourcePlace = 0x0002;
// u8 kind (1 FAT12, 2 FAT16, 3 FAT32, 4 NTFS, 5 exFAT), u8 serial bytes,
// u16 bytes per sector, u32 sectors per cluster, u64 total sectors, u64 serial.
inline constexpr uint16_t kTagVolumeIdentity = 0x0003;

struct TrailerRecord {
    uint16_t tag = 0;
    std::vector<uint8_t> value;
    bool operator==(const TrailerRecord&) const = default;
};

struct ScanTrailer {
    std::vector<TrailerRecord> records;

    // Replaces the record of that tag, or adds it at the end.
    void Set(uint16_t tag, std::vector<uint8_t> value);
    const std::vector<uint8_t>* Find(uint16_t tag) const;
};

// The trailer's bytes. A record that would make it longer than
// kMaxTrailerSize is left out (TrailerOf puts the source's path, the only
// long one, last).
std::vector<uint8_t> EncodeTrailer(const ScanTrailer& trailer);

struct FoundTrailer {
    uint64_t start = 0;  // where the entries end
    ScanTrailer trailer;
};

// Looks for a trailer at the end of a file of `fileSize` bytes whose last
// bytes are `tail` (at most kMaxTrailerSize of them). Nothing when the file
// has none, or when what looks like one does not hold together.
std::optional<FoundTrailer> DecodeTrailer(std::span<const uint8_t> tail, uint64_t fileSize);

// Between a scan's origin and the source records.
ScanTrailer TrailerOf(const ScanOrigin& origin);
ScanOrigin OriginOf(const ScanTrailer& trailer);

}  // namespace tamsire
