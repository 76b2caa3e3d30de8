/*
 * Converts an exFAT scan header between its struct form, the 512-byte block in the file and the
 * scanner's own state. ExFatHeaderOf gathers a header from a finished scan, EncodeExFatHeader lays
 * it out, DecodeExFatHeader reads it back at the same offsets, ExFatHeaderSound rejects what this
 * version cannot read, and ApplyExFatHeader loads it into a scanner. Each entry is the common
 * entry followed by a 13-byte tail, written by AppendExFatEntry and read by DecodeExFatExtra.
 */
#include "ExFatScanFile.h"

#include <cstring>

#include "ByteOrder.h"

namespace tamsire {

ScanHeaderBytes EncodeExFatHeader(const ExFatScanHeader& h) {
    // Zero-filled first, so unused bytes stay zero and the magic is followed by the NUL that
    // detection looks for.
    ScanHeaderBytes b{};
    uint8_t* p = b.data();
    const exfat::ExFatGeometry& g = h.geometry;
    PutU8(p + 0, h.driveCode);
    PutU8(p + 1, g.bytesPerSectorShift);
    PutU8(p + 2, g.sectorsPerClusterShift);
    PutU8(p + 3, g.numberOfFats);
    PutU8(p + 4, h.bitmapFlags);
    PutU8(p + 5, h.flags);
    PutU16(p + 6, g.volumeFlags);
    PutU64(p + 8, g.volumeLength);
    PutU32(p + 16, g.fatOffset);
    PutU32(p + 20, g.fatLength);
    PutU32(p + 24, g.clusterHeapOffset);
    PutU32(p + 28, g.clusterCount);
    PutU32(p + 32, g.rootCluster);
    // 36..39 stay zero: the NTFS magic's first bytes, the FAT magic's at 38.
    PutU32(p + 40, h.bitmapCluster);
    PutU64(p + 44, h.bitmapLength);
    PutU32(p + 52, h.upcaseCluster);
    PutU64(p + 56, h.upcaseLength);
    PutU32(p + 64, g.serialNumber);
    PutU32(p + 68, h.entryCount);
    PutU64(p + 72, h.totalBytes);
    PutU32(p + 80, h.entryExtraSize);
    PutU16(p + 84, g.revision);
    PutU64(p + 88, g.partitionOffset);
    // The magic goes last, at 128, past the last field (partitionOffset ends at byte 95).
    std::memcpy(p + kExFatMagicOffset, kExFatMagic.data(), kExFatMagic.size());
    return b;
}

// The offsets must match EncodeExFatHeader exactly; the magic is not checked here,
// DetectScanFileKind does that.
ExFatScanHeader DecodeExFatHeader(const ScanHeaderBytes& b) {
    const uint8_t* p = b.data();
    ExFatScanHeader h;
    exfat::ExFatGeometry& g = h.geometry;
    h.driveCode = p[0];
    g.bytesPerSectorShift = p[1];
    g.sectorsPerClusterShift = p[2];
    g.numberOfFats = p[3];
    h.bitmapFlags = p[4];
    h.flags = p[5];
    g.volumeFlags = GetU16(p + 6);
    g.volumeLength = GetU64(p + 8);
    g.fatOffset = GetU32(p + 16);
    g.fatLength = GetU32(p + 20);
    g.clusterHeapOffset = GetU32(p + 24);
    g.clusterCount = GetU32(p + 28);
    g.rootCluster = GetU32(p + 32);
    h.bitmapCluster = GetU32(p + 40);
    h.bitmapLength = GetU64(p + 44);
    h.upcaseCluster = GetU32(p + 52);
    h.upcaseLength = GetU64(p + 56);
    g.serialNumber = GetU32(p + 64);
    h.entryCount = GetU32(p + 68);
    h.totalBytes = GetU64(p + 72);
    h.entryExtraSize = GetU32(p + 80);
    g.revision = GetU16(p + 84);
    g.partitionOffset = GetU64(p + 88);
    return h;
}

bool ExFatHeaderSound(const ExFatScanHeader& h) {
    // The extra size fixes the length of every entry, so a file written with another tail size
    // cannot be walked entry by entry.
    return h.entryExtraSize == kExFatEntryExtraSize && exfat::CheckGeometry(h.geometry);
}

ExFatScanHeader ExFatHeaderOf(const CExFatScanner& s) {
    ExFatScanHeader h;
    h.driveCode = s.driveCode;
    // One bit per flag; with both set the byte is 3.
    h.flags = uint8_t((s.fatUnreadable ? 1 : 0) | (s.usedBackupBootRegion ? 2 : 0));
    h.geometry = s.volume.geometry;
    h.bitmapCluster = s.bitmapCluster;
    h.bitmapLength = s.bitmapLength;
    h.bitmapFlags = s.bitmapFlags;
    h.upcaseCluster = s.upcaseCluster;
    h.upcaseLength = s.upcaseLength;
    // Only the entry count and byte total go into the header; the folder and file counts are not
    // stored.
    h.entryCount = s.totals.entryCount;
    h.totalBytes = s.totals.totalBytes;
    return h;
}

void ApplyExFatHeader(CExFatScanner& s, const ExFatScanHeader& h) {
    s.driveCode = h.driveCode;
    s.volume.driveCode = h.driveCode;
    s.volume.geometry = h.geometry;
    s.volume.DropFat();
    s.fatUnreadable = (h.flags & 1) != 0;
    s.usedBackupBootRegion = (h.flags & 2) != 0;
    s.bitmapCluster = h.bitmapCluster;
    s.bitmapLength = h.bitmapLength;
    s.bitmapFlags = h.bitmapFlags;
    s.upcaseCluster = h.upcaseCluster;
    s.upcaseLength = h.upcaseLength;
    // Drops stream info from any earlier scan so it cannot be mistaken for that of the loaded
    // entries; the totals are left as they were.
    s.streams.clear();
}

void AppendExFatEntry(std::vector<uint8_t>& out, const EntryRecord& record, const ExFatStreamInfo& stream) {
    AppendEntry(out, record);
    uint8_t extra[kExFatEntryExtraSize];
    // The common entry keeps only the high half of the access stamp, so the low half goes in this
    // tail.
    PutU32(extra + 0, record.accessed.low);
    PutU64(extra + 4, stream.validDataLength);
    PutU8(extra + 12, stream.streamFlags);
    out.insert(out.end(), extra, extra + sizeof extra);
}

void DecodeExFatExtra(const uint8_t* at, EntryRecord& record, ExFatStreamInfo& stream) {
    // `at` is the byte after the name: the entry's start plus 44 plus twice the name length.
    record.accessed.low = GetU32(at + 0);
    stream.validDataLength = GetU64(at + 4);
    stream.streamFlags = at[12];
}

}  // namespace tamsire
