// The bytes of scan information files, checked offset by offset.

#include <gtest/gtest.h>

#include <cstring>

#include "scanfile/ByteOrder.h"
#include "scanfile/ScanFileLayout.h"

namespace tamsire {
namespace {

// True for a zero count.
bool AllZero(const uint8_t* from, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (from[i] != 0) return false;
    return true;
}

// FAT header layout: one byte each for drive code and sectors per cluster, an unaligned u32 at 2,
// fatType and linkingMode at 6 and 7, five u32 fields from 8, a u64 at 28, two zero bytes, then
// the magic at 38.
TEST(ScanFileLayout, FatHeaderFieldsSitAtTheirOffsets) {
    FatScanHeader h;
    h.driveCode = 0x82;
    h.sectorsPerCluster = 0x40;
    h.volumeStart = 0x11223344;
    h.fatType = 2;
    h.linkingMode = 1;
    h.sectorsPerFat = 0x55667788;
    h.rootCluster = 0x99AABBCC;
    h.reservedSectors = 0x01020304;
    h.rootDirSectors = 0x05060708;
    h.entryCount = 0x0A0B0C0D;
    h.totalBytes = 0x0102030405060708ull;
    const ScanHeaderBytes b = EncodeFatHeader(h);
    const uint8_t* p = b.data();
    EXPECT_EQ(p[0], 0x82);
    EXPECT_EQ(p[1], 0x40);
    EXPECT_EQ(GetU32(p + 2), 0x11223344u);
    EXPECT_EQ(p[2], 0x44) << "little-endian";
    EXPECT_EQ(p[6], 2);
    EXPECT_EQ(p[7], 1);
    EXPECT_EQ(GetU32(p + 8), 0x55667788u);
    EXPECT_EQ(GetU32(p + 12), 0x99AABBCCu);
    EXPECT_EQ(GetU32(p + 16), 0x01020304u);
    EXPECT_EQ(GetU32(p + 20), 0x05060708u);
    EXPECT_EQ(GetU32(p + 24), 0x0A0B0C0Du);
    EXPECT_EQ(GetU64(p + 28), 0x0102030405060708ull);
    EXPECT_TRUE(AllZero(p + 36, 2));
    EXPECT_EQ(std::memcmp(p + 38, "qelmorvintasuprakdowyrnefhilcazotemfat", 38), 0);
    // Bytes 76..511 are all zero, the magic's terminating NUL included.
    EXPECT_TRUE(AllZero(p + 38 + 38, 512 - 76)) << "NUL, rest of the magic field and the zero area";
    // Decoding gives back every field that was encoded.
    EXPECT_EQ(DecodeFatHeader(b), h);
    EXPECT_EQ(DetectScanFileKind(b), ScanFileKind::Fat);
}

// NTFS header layout: sectorsPerCluster is a u16 at 2 with byte 1 zero, bytes 4..7 are zero, four
// u32 fields from 8, a u64 at 28, then the magic at 36.
TEST(ScanFileLayout, NtfsHeaderFieldsSitAtTheirOffsets) {
    NtfsScanHeader h;
    h.driveCode = 3;
    h.sectorsPerCluster = 0x0108;
    h.mftStartSector = 0x00600000;
    h.mftMirrorStartSector = 0x00000010;
    h.runCount = 3;
    h.runBytes = 42;
    h.entryCount = 77;
    h.totalBytes = 0xFFEEDDCCBBAA9988ull;
    const ScanHeaderBytes b = EncodeNtfsHeader(h);
    const uint8_t* p = b.data();
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(GetU16(p + 2), 0x0108);
    EXPECT_TRUE(AllZero(p + 4, 4));
    EXPECT_EQ(GetU32(p + 8), 0x00600000u);
    EXPECT_EQ(GetU32(p + 12), 0x10u);
    EXPECT_EQ(GetU32(p + 16), 3u);
    EXPECT_EQ(GetU32(p + 20), 42u);
    EXPECT_EQ(GetU32(p + 24), 77u);
    EXPECT_EQ(GetU64(p + 28), 0xFFEEDDCCBBAA9988ull);
    EXPECT_EQ(std::memcmp(p + 36, "qelmorvintasuprakdowyrnefhilcazotemntfs", 39), 0);
    // Zero from byte 75, the NUL after the magic, to the end of the 512 bytes.
    EXPECT_TRUE(AllZero(p + 36 + 39, 512 - 75));
    EXPECT_EQ(DecodeNtfsHeader(b), h);
    EXPECT_EQ(DetectScanFileKind(b), ScanFileKind::Ntfs);
}

// A kind is detected only when its own magic stands at its own offset followed by a NUL; either
// magic at the other's offset, or at 0, gives None.
TEST(ScanFileLayout, KindIsDecidedByWhichMagicStandsWhere) {
    struct Case {
        const char* what;
        std::string_view magic;
        size_t offset;
        bool terminated;
        ScanFileKind kind;
    };
    const Case cases[] = {
        {"FAT magic at 38", kFatMagic, 38, true, ScanFileKind::Fat},
        {"NTFS magic at 36", kNtfsMagic, 36, true, ScanFileKind::Ntfs},
        {"NTFS magic at 38", kNtfsMagic, 38, true, ScanFileKind::None},
        {"FAT magic at 36", kFatMagic, 36, true, ScanFileKind::None},
        {"FAT magic at 0", kFatMagic, 0, true, ScanFileKind::None},
        {"FAT magic without its NUL", kFatMagic, 38, false, ScanFileKind::None},
    };
    for (const Case& c : cases) {
        // The header starts zeroed, so a terminated case already has a NUL right after the magic.
        ScanHeaderBytes b{};
        std::memcpy(b.data() + c.offset, c.magic.data(), c.magic.size());
        // Overwrites that NUL so the magic runs on.
        if (!c.terminated) b[c.offset + c.magic.size()] = 'x';
        EXPECT_EQ(DetectScanFileKind(b), c.kind) << c.what;
    }
}

// An entry is a length byte counting UTF-16 units, 43 fixed bytes and then 2 bytes per unit, so
// this name takes 1 + 43 + 8.
TEST(ScanFileLayout, EntryIsLengthByteBlockAndName) {
    EntryRecord r;
    r.size = 0x0000000500000004ull;
    r.firstCluster = 0x1234;
    r.parentId = 0x0FFFFFFF;
    r.id = 0x00ABCDEF;
    r.attributes = 0x21;
    r.accessed = {0xDEADBEEF, 0x01D00001};
    r.modified = {0x11111111, 0x22222222};
    r.created = {0x33333333, 0x44444444};
    r.markState = kPartlyMarked;
    r.deleted = 1;
    r.scannerFlag = 1;
    // é is one unit and the emoji a surrogate pair, making 4.
    r.name = u"a\u00e9\U0001F600";  // 4 UTF-16 units
    // AppendEntry adds to the end and keeps the 0xEE already in the vector.
    std::vector<uint8_t> out = {0xEE};  // appended after what is already there
    AppendEntry(out, r);
    ASSERT_EQ(out.size(), 1 + 44 + 8u);
    const uint8_t* p = out.data() + 1;
    EXPECT_EQ(p[0], 4);
    EXPECT_EQ(GetU32(p + 1), 4u) << "size, low half first";
    EXPECT_EQ(GetU32(p + 5), 5u);
    EXPECT_EQ(GetU32(p + 9), 0x1234u);
    EXPECT_EQ(GetU32(p + 13), 0x0FFFFFFFu);
    EXPECT_EQ(GetU32(p + 17), 0x00ABCDEFu);
    EXPECT_EQ(p[21], 0x21);
    // The access stamp keeps only its high half; the low half is never written.
    EXPECT_EQ(GetU32(p + 22), 0x01D00001u) << "only the high half of the access stamp";
    EXPECT_EQ(GetU32(p + 26), 0x11111111u);
    EXPECT_EQ(GetU32(p + 30), 0x22222222u);
    EXPECT_EQ(GetU32(p + 34), 0x33333333u);
    EXPECT_EQ(GetU32(p + 38), 0x44444444u);
    EXPECT_EQ(p[42], kPartlyMarked);
    EXPECT_EQ(p[43], 1);
    EXPECT_EQ(GetU16(p + 44), u'a');
    EXPECT_EQ(GetU16(p + 46), 0x00E9);
    EXPECT_EQ(GetU16(p + 48), 0xD83D);
    EXPECT_EQ(GetU16(p + 50), 0xDE00);

    // The block decoder starts after the length byte; the name is decoded separately from offset
    // 44.
    EntryRecord back = DecodeEntryBlock(p + 1);
    back.name = DecodeName(p + 44, p[0]);
    EntryRecord expected = r;
    // The round trip loses accessed.low and scannerFlag, so both are zeroed in the expected
    // record.
    expected.accessed.low = 0;  // not stored
    expected.scannerFlag = 0;   // not stored
    EXPECT_EQ(back.size, expected.size);
    EXPECT_EQ(back.firstCluster, expected.firstCluster);
    EXPECT_EQ(back.parentId, expected.parentId);
    EXPECT_EQ(back.id, expected.id);
    EXPECT_EQ(back.attributes, expected.attributes);
    EXPECT_EQ(back.accessed, expected.accessed);
    EXPECT_EQ(back.modified, expected.modified);
    EXPECT_EQ(back.created, expected.created);
    EXPECT_EQ(back.markState, expected.markState);
    EXPECT_EQ(back.deleted, expected.deleted);
    EXPECT_EQ(back.scannerFlag, 0);
    EXPECT_EQ(back.name, expected.name);
}

TEST(ScanFileLayout, EmptyNameIs44BytesAndLongNamesStopAt255Units) {
    std::vector<uint8_t> out;
    AppendEntry(out, EntryRecord{});
    // Only the length byte and the fixed block, with a length of 0.
    EXPECT_EQ(out.size(), 44u);
    EXPECT_EQ(out[0], 0);

    EntryRecord longName;
    longName.name.assign(300, u'x');
    out.clear();
    AppendEntry(out, longName);
    // 300 units are cut to 255, the most a length byte holds, giving 44 + 510 = 554 bytes.
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out.size(), 44u + 2 * 255);
}

// Three u32 fields and two bytes with no padding make 14 bytes, and DecodeRun gives the same run
// back.
TEST(ScanFileLayout, RunRecordIs14PackedBytes) {
    const ScanRun run{0, 0x00010000, 0x00FFFFF0, 3, 'M'};
    std::vector<uint8_t> out;
    AppendRun(out, run);
    ASSERT_EQ(out.size(), 14u);
    EXPECT_EQ(GetU32(out.data()), 0u);
    EXPECT_EQ(GetU32(out.data() + 4), 0x00010000u);
    EXPECT_EQ(GetU32(out.data() + 8), 0x00FFFFF0u);
    EXPECT_EQ(out[12], 3);
    EXPECT_EQ(out[13], 'M');
    EXPECT_EQ(DecodeRun(out.data()), run);
}

}  // namespace
}  // namespace tamsire
