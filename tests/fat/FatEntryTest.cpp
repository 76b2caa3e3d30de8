// Directory entries and cluster chains on a bare scanner, without a disk:
// the rules that decide names, ids, times and chain ends.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fat/FatScanner.h"

namespace tamsire {
namespace {

using Bytes = std::vector<uint8_t>;

// Gives a scanner with only the fields these tests need, with no disk and no FAT loaded. Types 0,
// 1 and 2 stand for 12-, 16- and 32-bit FAT entries, as the tests below use them. With 1000
// clusters, 1001 is the last valid data cluster, and a nextId of 2 is why the first accepted entry
// gets id 2.
CFatScanner BareScanner(uint8_t fatType) {
    CFatScanner s;
    s.fatType = fatType;
    s.sectorsPerCluster = 4;
    s.clusterCount = 1000;
    s.totalSectors = 100000;
    s.nextId = 2;
    return s;
}

// Little-endian, as FAT stores its fields: Put16(b, 0, 0x1234) gives b[0] = 0x34 and b[1] = 0x12.
// Put32 writes the low half first, and both helpers need the bytes to exist already.
void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    Put16(b, at, uint16_t(v));
    Put16(b, at + 2, uint16_t(v >> 16));
}

// Appends a short entry: 11 name bytes, attributes, first cluster, size.
void ShortEntry(Bytes& dir, const char* name11, uint8_t attr, uint32_t cluster, uint32_t size) {
    const size_t at = dir.size();
    // The new 32 bytes are zeroed, so bytes 12 and 13 stay 0 unless a test writes them afterwards.
    dir.resize(at + 32, 0);
    std::memcpy(&dir[at], name11, 11);
    dir[at + 11] = attr;
    Put16(dir, at + 14, 0x5000);                       // created 10:00:00
    // Dates pack years since 1980, month and day as (y << 9) | (m << 5) | d, so 43 gives 2023 and
    // the value is 22016 + 160 + 17 = 22193.
    Put16(dir, at + 16, (43 << 9) | (5 << 5) | 17);    // 2023-05-17
    Put16(dir, at + 18, (43 << 9) | (6 << 5) | 1);     // accessed 2023-06-01
    // The first cluster is split, with its high 16 bits at offset 20 and its low 16 at offset 26:
    // cluster 0x12345 is stored as 0x0001 and 0x2345.
    Put16(dir, at + 20, uint16_t(cluster >> 16));
    Put16(dir, at + 22, 0x6000);                       // modified 12:00:00
    Put16(dir, at + 24, (43 << 9) | (5 << 5) | 18);    // 2023-05-18
    Put16(dir, at + 26, uint16_t(cluster));
    Put32(dir, at + 28, size);
}

// Appends one long-name piece holding `chars` (13 units, padded with 0xFFFF after a 0).
void LongPiece(Bytes& dir, uint8_t sequence, const std::u16string& chars) {
    // Byte offsets of the 13 two-byte name slots. The gaps skip the sequence byte 0, the attribute
    // at 11 (set to 0x0F below) and bytes 12, 13, 26 and 27.
    static const int offsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    const size_t at = dir.size();
    dir.resize(at + 32, 0);
    dir[at] = sequence;
    dir[at + 11] = 0x0F;
    for (int i = 0; i < 13; ++i) {
        // For u"1.pdf", slots 0 to 4 take the letters, slot 5 takes the 0 terminator and slots 6
        // to 12 stay 0xFFFF. A 13-unit string fills every slot and gets no terminator.
        uint16_t c = 0xFFFF;
        if (size_t(i) < chars.size()) c = chars[i];
        else if (size_t(i) == chars.size()) c = 0;
        Put16(dir, at + offsets[i], c);
    }
}

TEST(FatEntry, ShortNamesAndTheDeletedLetter) {
    // Names are made for what is listed: deleted files and every folder.
    // Existing files are never listed, and get none.
    constexpr uint8_t kFile = 0x20, kFolder = 0x10;
    // inheritedDeleted is what the caller passes in record.deleted, and it turns an existing entry
    // into a deleted one. caseBits is byte 12: as the cases show, 0x08 lower-cases the base name
    // and 0x10 the extension.
    struct Case {
        const char* what;
        const char* name11;
        uint8_t attributes;
        uint8_t inheritedDeleted;
        const char16_t* name;
        uint8_t deleted;
        uint8_t caseBits = 0;  // byte 12
    } cases[] = {
        {"deleted short name", "\xE5" "1      TMP", kFile, 0, u"X1.TMP", 1},
        {"existing file: not named", "REPORT  DOC", kFile, 0, u"", 0},
        {"existing folder", "REPORT  DOC", kFolder, 0, u"REPORT.DOC", 0},
        {"no extension", "README     ", kFolder, 0, u"README", 0},
        {"inside a deleted folder", "IDEAS   TXT", kFile, 1, u"XDEAS.TXT", 1},
        {"ANSI code page", "CAF\xC9    TXT", kFolder, 0, u"CAF\u00C9.TXT", 0},
        {"lower-case name and extension", "README  TXT", kFolder, 0, u"readme.txt", 0, 0x18},
        {"lower-case name only", "FOLDER_1   ", kFolder, 0, u"folder_1", 0, 0x08},
        {"lower-case extension only", "MAKEFILEMK ", kFolder, 0, u"MAKEFILE.mk", 0, 0x10},
        {"deleted lower-case name keeps its X", "\xE5" "UDGET  XLS", kFile, 0, u"Xudget.xls", 1, 0x18},
        {"0x05 stands for a first byte of 0xE5", "\x05" "ABC    TXT", kFolder, 0, u"\u00E5ABC.TXT", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFatScanner s = BareScanner(1);
        Bytes dir;
        ShortEntry(dir, c.name11, c.attributes, 5, 1234);
        // Written after ShortEntry, which leaves byte 12 zero.
        dir[12] = c.caseBits;
        EntryRecord record;
        record.deleted = c.inheritedDeleted;
        // Preset so the test shows that MakeEntry replaces the name rather than appending to it:
        // an existing file must come back with an empty name.
        std::u16string name = u"left over";
        ASSERT_TRUE(s.MakeEntry(dir, 0, record, kNoCluster, name));
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(record.deleted, c.deleted);
        EXPECT_EQ(record.id, 2u);
        EXPECT_EQ(record.firstCluster, 5u);
        // Folders report size 0 whatever the entry holds, so 1234 is expected only for files.
        EXPECT_EQ(record.size, c.attributes == kFolder ? 0u : 1234u);
    }
}

// Every case is refused, and idsConsumed shows which refusals still take an id. Dot entries,
// labels and clusters past the volume take none. An existing empty file, cluster 1 and a size
// beyond the volume each move nextId from 2 to 3.
TEST(FatEntry, RefusedEntriesAndTheIdsTheyConsume) {
    struct Case {
        const char* what;
        const char* name11;
        uint8_t attr;
        uint32_t cluster;
        uint32_t size;
        uint32_t idsConsumed;
    } cases[] = {
        {"dot entry", ".          ", 0x10, 5, 0, 0},
        {"volume label", "MYDISK     ", 0x08, 0, 0, 0},
        {"cluster past the volume", "FAR     BIN", 0x20, 1002, 10, 0},
        {"existing empty file (cluster 0)", "EMPTY   TXT", 0x20, 0, 0, 1},
        {"cluster 1", "ONE     TXT", 0x20, 1, 10, 1},
        {"size larger than the volume", "HUGE    BIN", 0x20, 5, 0xFFFFFFFF, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFatScanner s = BareScanner(1);
        Bytes dir;
        ShortEntry(dir, c.name11, c.attr, c.cluster, c.size);
        EntryRecord record;
        std::u16string name;
        EXPECT_FALSE(s.MakeEntry(dir, 0, record, kNoCluster, name));
        EXPECT_EQ(s.nextId, 2u + c.idsConsumed);
    }
    // The last data cluster (count + 1) is a valid place for a file.
    CFatScanner s = BareScanner(1);
    Bytes dir;
    ShortEntry(dir, "LAST    BIN", 0x20, 1001, 10);
    EntryRecord record;
    std::u16string name;
    EXPECT_TRUE(s.MakeEntry(dir, 0, record, kNoCluster, name));
}

// Type 1 gives only the modified time: created copies it, and accessed takes its date with time 0.
// Type 2 reads the creation time and the access date that ShortEntry stored.
TEST(FatEntry, TimesFollowTheFatType) {
    for (uint8_t type : {uint8_t(1), uint8_t(2)}) {
        CFatScanner s = BareScanner(type);
        Bytes dir;
        ShortEntry(dir, "\xE5" "ILE    TXT", 0x20, 5, 10);
        EntryRecord record;
        std::u16string name;
        ASSERT_TRUE(s.MakeEntry(dir, 0, record, kNoCluster, name));
        const uint32_t modDate = (43 << 9) | (5 << 5) | 18;
        EXPECT_EQ(record.modified, (TimeStamp{0x6000, modDate}));
        if (type == 2) {
            EXPECT_EQ(record.created, (TimeStamp{0x5000, (43 << 9) | (5 << 5) | 17}));
            EXPECT_EQ(record.accessed, (TimeStamp{0, (43 << 9) | (6 << 5) | 1}));
        } else {
            EXPECT_EQ(record.created, record.modified);
            EXPECT_EQ(record.accessed, (TimeStamp{0, modDate}));
        }
    }
}

TEST(FatEntry, LongNamesAreJoinedAndCutAt260) {
    CFatScanner s = BareScanner(1);
    Bytes dir;
    // Pieces stand before the short entry in reverse order. 0x42 marks piece 2 as the last (0x40),
    // so the name is piece 1's 13 units followed by piece 2's.
    LongPiece(dir, 0x42, u"1.pdf");
    LongPiece(dir, 0x01, u"Report 2005 Q");
    ShortEntry(dir, "\xE5" "EPORT~1PDF", 0x20, 5, 10);
    EntryRecord record;
    std::u16string name;
    // Offset 64 points at the short entry, and the two pieces are found in the 64 bytes before it.
    ASSERT_TRUE(s.MakeEntry(dir, 64, record, kNoCluster, name));
    EXPECT_EQ(name, u"Report 2005 Q1.pdf");
    EXPECT_EQ(record.deleted, 1);

    // A corrupt run of 30 pieces would give 390 characters: cut to 260.
    Bytes corrupt;
    // Thirty pieces of 13 units make 390 units, and the short entry then sits at 30 * 32 = 960.
    for (int i = 0; i < 30; ++i) LongPiece(corrupt, 0xE5, u"abcdefghijklm");
    ShortEntry(corrupt, "\xE5" "ONG    TXT", 0x20, 5, 10);
    name.clear();
    ASSERT_TRUE(s.MakeEntry(corrupt, 30 * 32, record, kNoCluster, name));
    EXPECT_EQ(name.size(), 260u);

    // A piece that starts with its terminator names nothing: the short name stands.
    Bytes empty;
    // 0x41 makes this a lone last piece whose first unit is the terminator, so the short name,
    // with X for its lost letter, is used.
    LongPiece(empty, 0x41, u"");
    ShortEntry(empty, "\xE5" "AME    TXT", 0x20, 5, 10);
    name.clear();
    ASSERT_TRUE(s.MakeEntry(empty, 32, record, kNoCluster, name));
    EXPECT_EQ(name, u"XAME.TXT");

    // Offsets outside the data are refused, not read.
    EXPECT_FALSE(s.MakeEntry(empty, 64, record, kNoCluster, name));
    EXPECT_FALSE(s.MakeEntry(empty, 40, record, kNoCluster, name));
}

TEST(FatEntry, FolderSizeIsZero) {
    CFatScanner s = BareScanner(1);
    Bytes dir;
    // Ten characters after 0xE5 make up the 11 name bytes. The 1024 stored as the size must read
    // as 0 for a folder.
    ShortEntry(dir, "\xE5" "IR1       ", 0x10, 7, 1024);
    EntryRecord record;
    std::u16string name;
    ASSERT_TRUE(s.MakeEntry(dir, 0, record, kNoCluster, name));
    EXPECT_TRUE(record.IsFolder());
    EXPECT_EQ(record.size, 0u);
}

TEST(FatChain, FollowsEndsAndGuards) {
    // FAT16: 2 -> 3 -> 4 -> end; 5 -> 6 -> 5 (a loop); 7 -> 2000 (past the volume).
    CFatScanner s = BareScanner(1);
    // 4096 bytes hold 2048 two-byte entries, and a cluster's entry sits at cluster * 2.
    s.fatBuffer.assign(512 * 8, 0);
    auto link = [&](uint32_t from, uint16_t to) { Put16(s.fatBuffer, from * 2, to); };
    link(2, 3), link(3, 4), link(4, 0xFFFF), link(5, 6), link(6, 5), link(7, 2000);
    EXPECT_EQ(s.ClusterChain(2), (std::vector<uint32_t>{2, 3, 4}));
    // The loop ends when 5 comes round again, so each cluster is listed once.
    EXPECT_EQ(s.ClusterChain(5), (std::vector<uint32_t>{5, 6}));
    // 2000 is beyond clusterCount + 1 = 1001, so the chain stops before it.
    EXPECT_EQ(s.ClusterChain(7), (std::vector<uint32_t>{7}));
    EXPECT_TRUE(s.ClusterChain(0).empty());
    // In contiguous mode the links written above are ignored: cluster 2 comes back alone although
    // the table links it to 3.
    s.linkingMode = kLinkContiguous;
    EXPECT_EQ(s.ClusterChain(2), (std::vector<uint32_t>{2}));

    // FAT12: entries packed 12 bits each; 2 -> 3 -> 5 -> end.
    CFatScanner f12 = BareScanner(0);
    f12.fatBuffer.assign(512 * 3, 0);
    auto link12 = [&](uint32_t from, uint16_t to) {
        // Each entry takes 1.5 bytes: cluster 2 starts at byte 3 and cluster 3 at byte 4. Odd
        // clusters use the high 12 bits of the 16-bit word and keep its low nibble, which belongs
        // to the even neighbour. Even clusters keep the top nibble for the same reason.
        const size_t at = from * 3 / 2;
        uint16_t v = uint16_t(f12.fatBuffer[at] | f12.fatBuffer[at + 1] << 8);
        v = (from & 1) ? uint16_t((v & 0x000F) | (to << 4)) : uint16_t((v & 0xF000) | to);
        Put16(f12.fatBuffer, at, v);
    };
    link12(2, 3), link12(3, 5), link12(5, 0xFFF);
    EXPECT_EQ(f12.ClusterChain(2), (std::vector<uint32_t>{2, 3, 5}));

    // A FAT entry beyond the loaded table ends the chain instead of being read.
    CFatScanner shortFat = BareScanner(2);
    shortFat.fatBuffer.assign(16, 0);  // room for clusters 0..3
    Put32(shortFat.fatBuffer, 12, 900);
    // Entries are 4 bytes here, so cluster 3 sits at offset 12. Cluster 900 is within the 1000
    // clusters, but its entry at byte 3600 lies past the 16-byte table, so the chain lists 900 and
    // stops.
    EXPECT_EQ(shortFat.ClusterChain(3), (std::vector<uint32_t>{3, 900}));
}

TEST(FatChain, ChainsLongerThanTheWorkingArrayAreCut) {
    CFatScanner s = BareScanner(2);
    s.clusterCount = 600000;
    s.fatBuffer.assign(size_t(s.clusterCount + 2) * 4, 0);
    // Clusters 2 to 600000 each link to the next, and 600001 stays 0, which gives a chain of
    // 600000 clusters. A result of length kMaxChainClusters shows the cut, so that constant must
    // be below 600000.
    for (uint32_t c = 2; c < s.clusterCount + 1; ++c) Put32(s.fatBuffer, size_t(c) * 4, c + 1);
    EXPECT_EQ(s.ClusterChain(2).size(), kMaxChainClusters);
}

}  // namespace
}  // namespace tamsire
