/*
 * Packs and unpacks the FAT and NTFS scan headers, the MFT run records and the common entry at
 * fixed little-endian offsets, and tells the header variant by its magic. Encoders start from a
 * zeroed 512-byte array and set only the bytes of their fields, so unset bytes and each magic's
 * closing NUL stay zero. Each decoder reads the offsets its encoder writes. An entry is read in
 * two steps: DecodeEntryBlock for the fixed block and DecodeName for the name whose length the
 * first byte gives.
 */
#include "ScanFileLayout.h"

#include <algorithm>
#include <cstring>

#include "ByteOrder.h"

namespace tamsire {

namespace {

void PutMagic(ScanHeaderBytes& bytes, size_t offset, std::string_view magic) {
    // The field is already zero: the magic's NUL and the rest of the field.
    std::memcpy(bytes.data() + offset, magic.data(), magic.size());
}

// The magic and its terminating NUL at `offset`.
bool HasMagic(const ScanHeaderBytes& bytes, size_t offset, std::string_view magic) {
    // The NUL check means a field holding the magic followed by further characters does not match.
    return std::memcmp(bytes.data() + offset, magic.data(), magic.size()) == 0 &&
           bytes[offset + magic.size()] == 0;
}

}  // namespace

ScanHeaderBytes EncodeFatHeader(const FatScanHeader& h) {
    ScanHeaderBytes b{};
    uint8_t* p = b.data();
    // The FAT fields fill bytes 0 to 35 (totalBytes ends at 35), clear of the magic at 38.
    PutU8(p + 0, h.driveCode);
    PutU8(p + 1, h.sectorsPerCluster);
    PutU32(p + 2, h.volumeStart);
    PutU8(p + 6, h.fatType);
    PutU8(p + 7, h.linkingMode);
    PutU32(p + 8, h.sectorsPerFat);
    PutU32(p + 12, h.rootCluster);
    PutU32(p + 16, h.reservedSectors);
    PutU32(p + 20, h.rootDirSectors);
    PutU32(p + 24, h.entryCount);
    PutU64(p + 28, h.totalBytes);
    PutMagic(b, kFatMagicOffset, kFatMagic);
    return b;
}

ScanHeaderBytes EncodeNtfsHeader(const NtfsScanHeader& h) {
    ScanHeaderBytes b{};
    uint8_t* p = b.data();
    // Bytes 1 and 4 to 7 stay zero; the last field ends at 35, just before the magic at 36.
    PutU8(p + 0, h.driveCode);
    PutU16(p + 2, h.sectorsPerCluster);
    PutU32(p + 8, h.mftStartSector);
    PutU32(p + 12, h.mftMirrorStartSector);
    PutU32(p + 16, h.runCount);
    PutU32(p + 20, h.runBytes);
    PutU32(p + 24, h.entryCount);
    PutU64(p + 28, h.totalBytes);
    PutMagic(b, kNtfsMagicOffset, kNtfsMagic);
    return b;
}

FatScanHeader DecodeFatHeader(const ScanHeaderBytes& b) {
    const uint8_t* p = b.data();
    FatScanHeader h;
    h.driveCode = p[0];
    h.sectorsPerCluster = p[1];
    h.volumeStart = GetU32(p + 2);
    h.fatType = p[6];
    h.linkingMode = p[7];
    h.sectorsPerFat = GetU32(p + 8);
    h.rootCluster = GetU32(p + 12);
    h.reservedSectors = GetU32(p + 16);
    h.rootDirSectors = GetU32(p + 20);
    h.entryCount = GetU32(p + 24);
    h.totalBytes = GetU64(p + 28);
    return h;
}

NtfsScanHeader DecodeNtfsHeader(const ScanHeaderBytes& b) {
    const uint8_t* p = b.data();
    NtfsScanHeader h;
    h.driveCode = p[0];
    h.sectorsPerCluster = GetU16(p + 2);
    h.mftStartSector = GetU32(p + 8);
    h.mftMirrorStartSector = GetU32(p + 12);
    h.runCount = GetU32(p + 16);
    h.runBytes = GetU32(p + 20);
    h.entryCount = GetU32(p + 24);
    h.totalBytes = GetU64(p + 28);
    return h;
}

// An exFAT header keeps bytes 36 to 39 zero, so neither earlier test can match it before the exFAT
// test.
ScanFileKind DetectScanFileKind(const ScanHeaderBytes& bytes) {
    if (HasMagic(bytes, kFatMagicOffset, kFatMagic)) return ScanFileKind::Fat;
    if (HasMagic(bytes, kNtfsMagicOffset, kNtfsMagic)) return ScanFileKind::Ntfs;
    if (HasMagic(bytes, kExFatMagicOffset, kExFatMagic)) return ScanFileKind::ExFat;
    return ScanFileKind::None;
}

void AppendRun(std::vector<uint8_t>& out, const ScanRun& run) {
    uint8_t b[kScanRunSize];
    PutU32(b + 0, run.link);
    PutU32(b + 4, run.length);
    PutU32(b + 8, run.offset);
    // Four 4-byte fields and two single bytes make the 14 bytes.
    PutU8(b + 12, run.offsetSize);
    PutU8(b + 13, run.tag);
    out.insert(out.end(), b, b + kScanRunSize);
}

ScanRun DecodeRun(const uint8_t* at) {
    ScanRun run;
    run.link = GetU32(at + 0);
    run.length = GetU32(at + 4);
    run.offset = GetU32(at + 8);
    run.offsetSize = at[12];
    run.tag = at[13];
    return run;
}

void AppendEntry(std::vector<uint8_t>& out, const EntryRecord& r) {
    // A 300-unit name is stored as 255 units, giving an entry of 44 + 510 = 554 bytes; a 10-unit
    // name gives 64.
    const size_t units = std::min(r.name.size(), kMaxStoredNameUnits);
    const size_t start = out.size();
    // Growing the vector first lets each field be put in place; growing can move the storage, so p
    // is taken afterwards.
    out.resize(start + kScanEntryFixedSize + 2 * units);
    uint8_t* p = out.data() + start;
    PutU8(p + 0, uint8_t(units));
    PutU64(p + 1, r.size);
    PutU32(p + 9, r.firstCluster);
    PutU32(p + 13, r.parentId);
    PutU32(p + 17, r.id);
    PutU8(p + 21, r.attributes);
    PutU32(p + 22, r.accessed.high);  // the low half of the access stamp is not kept
    PutU32(p + 26, r.modified.low);
    PutU32(p + 30, r.modified.high);
    PutU32(p + 34, r.created.low);
    PutU32(p + 38, r.created.high);
    PutU8(p + 42, r.markState);
    PutU8(p + 43, r.deleted);
    // Each unit takes two bytes, low byte first.
    for (size_t i = 0; i < units; ++i) PutU16(p + kScanEntryFixedSize + 2 * i, uint16_t(r.name[i]));
}

EntryRecord DecodeEntryBlock(const uint8_t* block) {
    // Offsets below are those of the entry minus the length byte.
    EntryRecord r;
    // The caller passes the byte after the length byte and reads that byte itself to get the name
    // length.
    r.size = GetU64(block + 0);
    r.firstCluster = GetU32(block + 8);
    r.parentId = GetU32(block + 12);
    r.id = GetU32(block + 16);
    r.attributes = block[20];
    r.accessed.high = GetU32(block + 21);
    r.modified.low = GetU32(block + 25);
    r.modified.high = GetU32(block + 29);
    r.created.low = GetU32(block + 33);
    r.created.high = GetU32(block + 37);
    r.markState = block[41];
    r.deleted = block[42];
    return r;
}

// `at` is the block plus 43, and 2 × units bytes must be readable there.
std::u16string DecodeName(const uint8_t* at, size_t units) {
    std::u16string name(units, u'\0');
    for (size_t i = 0; i < units; ++i) name[i] = char16_t(GetU16(at + 2 * i));
    return name;
}

}  // namespace tamsire
