/*
 * Checks and decodes exFAT file entry sets. ReadFileEntrySet first validates the shape of the set
 * at an offset. It then compares the stored checksum with EntrySetChecksum before it copies any
 * field into the caller's FileEntrySet.
 */
#include "ExFatEntrySet.h"

#include "ExFatBytes.h"

namespace tamsire::exfat {

uint16_t EntrySetChecksum(std::span<const uint8_t> set, bool restoreInUse) {
    uint16_t sum = 0;
    for (size_t i = 0; i < set.size(); ++i) {
        // Bytes 2 and 3 of the File entry hold the checksum itself.
        if (i == 2 || i == 3) continue;
        uint8_t byte = set[i];
        // Offsets that are multiples of 32 are entry type bytes; setting bit 0x80 makes a deleted
        // set sum as it did while it was in use.
        if (restoreInUse && i % kDirEntrySize == 0) byte |= kInUse;
        sum = uint16_t(((sum & 1) ? 0x8000u : 0u) + (sum >> 1) + byte);
    }
    return sum;
}

SetCheck ReadFileEntrySet(std::span<const uint8_t> data, size_t offset, FileEntrySet& out) {
    if (offset + kDirEntrySize > data.size()) return SetCheck::Malformed;
    const auto primary = data.subspan(offset, kDirEntrySize);
    const uint8_t type = primary[0];
    // Both 0x85 and 0x05 pass here; the in-use bit is kept separately as `deleted`.
    if ((type | kInUse) != kTypeFile) return SetCheck::Malformed;
    const bool deleted = (type & kInUse) == 0;
    const uint8_t secondaries = primary[1];
    // A stream entry and at least one name entry; a 255-unit name needs 17.
    if (secondaries < 2 || secondaries > 18) return SetCheck::Malformed;
    // Example: 3 secondaries give a set of 4 entries, 128 bytes.
    const size_t bytes = kDirEntrySize * (size_t(secondaries) + 1);
    if (offset + bytes > data.size()) return SetCheck::Malformed;
    const auto set = data.subspan(offset, bytes);

    // Every secondary must be in the same state as the primary: a deleted
    // set whose later entries are in use again was partly overwritten.
    for (size_t i = 1; i <= secondaries; ++i) {
        const uint8_t t = set[i * kDirEntrySize];
        // Bit 0x40 marks a secondary entry type.
        if ((t & kInUse) != (type & kInUse) || (t & 0x40) == 0) return SetCheck::Malformed;
    }
    const auto stream = set.subspan(kDirEntrySize, kDirEntrySize);
    if ((stream[0] | kInUse) != kTypeStream) return SetCheck::Malformed;
    const uint8_t nameLength = stream[3];
    // Each name entry holds 15 units, rounded up, so 16 units need 2 entries; they must fit beside
    // the stream entry.
    const size_t nameEntries = (size_t(nameLength) + 14) / 15;
    if (nameLength == 0 || nameEntries > size_t(secondaries) - 1) return SetCheck::Malformed;
    for (size_t i = 0; i < nameEntries; ++i)
        if ((set[(2 + i) * kDirEntrySize] | kInUse) != kTypeFileName) return SetCheck::Malformed;

    if (EntrySetChecksum(set, deleted) != Le16(primary, 2)) return SetCheck::BadChecksum;

    // Nothing is written to `out` before this point, so a result other than Good leaves it as it
    // was.
    out.deleted = deleted;
    out.secondaryCount = secondaries;
    out.attributes = Le16(primary, 4);
    out.created = Le32(primary, 8);
    out.modified = Le32(primary, 12);
    out.accessed = Le32(primary, 16);
    out.created10ms = primary[20];
    out.modified10ms = primary[21];
    out.createdUtc = primary[22];
    out.modifiedUtc = primary[23];
    out.accessedUtc = primary[24];
    out.streamFlags = stream[1];
    out.validDataLength = Le64(stream, 8);
    out.firstCluster = Le32(stream, 20);
    out.dataLength = Le64(stream, 24);
    out.name.clear();
    out.name.reserve(nameLength);
    for (size_t i = 0; i < nameLength; ++i) {
        // Unit i lies in entry 2 + i / 15 at byte 2 + 2 * (i % 15): unit 17 is at byte 6 of entry
        // 3.
        const size_t entry = 2 + i / 15;
        out.name.push_back(char16_t(Le16(set, entry * kDirEntrySize + 2 + 2 * (i % 15))));
    }
    return SetCheck::Good;
}

}  // namespace tamsire::exfat
