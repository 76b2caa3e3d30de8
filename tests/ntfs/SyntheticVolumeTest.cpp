// Hand-made volumes for what mkntfs and ntfs-3g never make.

#include <gtest/gtest.h>

#include "NtfsScanHelper.h"
#include "SyntheticNtfs.h"
#include "ntfs/MftAttributes.h"

namespace tamsire::test {
namespace {

// The folder bit used in FILE_NAME attributes for folders.
constexpr uint32_t kFolderAttr = 0x10000000;

// The default flags 3 make an in-use folder and 2 a deleted one; the index is resident with
// 4096-byte blocks.
std::array<uint8_t, 1024> Folder(uint32_t parent, const std::u16string& name, const ByteVector& entries,
                                 uint8_t flags = 3) {
    return RecordBuilder(flags).StandardInfo().FileName(parent, name, 1, kFolderAttr).IndexRoot(entries, 4096, false).Build();
}

// The default flags 0 make the file deleted; callers pass 1 for an in-use file. The data is
// resident, 10 bytes by default.
std::array<uint8_t, 1024> File(uint32_t parent, const std::u16string& name, uint8_t flags = 0, uint32_t size = 10) {
    return RecordBuilder(flags).StandardInfo().FileName(parent, name).ResidentData(size).Build();
}

// Sequence 1 and the Win32 namespace, marked as a folder.
IndexEntrySpec FolderEntry(uint32_t record, uint32_t parent, const std::u16string& name) {
    return {record, 1, parent, name, 1, true};
}

// Sequence 1 and the Win32 namespace, as a file.
IndexEntrySpec FileEntry(uint32_t record, uint32_t parent, const std::u16string& name) {
    return {record, 1, parent, name, 1, false};
}

TEST(NtfsSynthetic, RecordsAcrossSplitSparseAndBackwardRuns) {
    // MFT: 11 sectors at 2000 (record 5 ends there and goes on at 1000),
    // 41 sectors at 1000 (a backward run), 4 sparse sectors (records 26
    // and 27), then 200 sectors at 1600.
    SyntheticVolume v(4096, {{2000, 11}, {1000, 41}, {-1, 4}, {1600, 200}});
    v.StandardMft();
    v.PutRecord(5, Folder(5, u".", IndexEntries({FolderEntry(16, 5, u"kept")})));
    v.PutRecord(16, Folder(5, u"kept", IndexEntries({})));
    // Record 20 takes list entries 40 and 41, sectors 1029 and 1030 inside the backward run.
    v.PutRecord(20, File(16, u"in-backward-run.txt"));
    // Record 30 takes list entries 60 and 61, sectors 1604 and 1605 after the sparse run.
    v.PutRecord(30, File(5, u"after-sparse.txt"));
    NtfsScan scan(v.Save());
    ASSERT_TRUE(scan.found);

    // Scanner() returns a const reference, so the mapping call goes through const_cast. Record 5's
    // halves are list entries 10 and 11: sector 2010 then 1000.
    const auto where = const_cast<CNtfsScanner&>(scan.Scanner()).MapRecord(5);
    ASSERT_TRUE(where);
    EXPECT_EQ(where->first, 2010u);
    EXPECT_TRUE(where->split);
    EXPECT_EQ(where->second, 1000u);
    EXPECT_FALSE(const_cast<CNtfsScanner&>(scan.Scanner()).MapRecord(26));  // in the sparse run
    // 11 + 41 + 4 + 200 = 256 sectors, 2 per record, gives 128.
    EXPECT_EQ(scan.Scanner().RecordCount(), 128u);
    EXPECT_EQ(scan.Scanner().RunCount(), 4u);
    // The sparse run is stored with no offset bytes.
    EXPECT_EQ(scan.Scanner().mftRuns[2].offsetSize, 0);

    ASSERT_NE(scan.ByPath("kept"), nullptr);  // read from the split root record
    ASSERT_NE(scan.ByPath("kept/in-backward-run.txt"), nullptr);
    ASSERT_NE(scan.ByPath("after-sparse.txt"), nullptr);
}

TEST(NtfsSynthetic, MalformedMftRunListFallsBackToTheMirror) {
    SyntheticVolume v(4096, {{16, 256}});
    v.StandardMft();
    v.PutRecord(30, File(5, u"found.txt"));
    // Record 0 at the MFT start with a run header whose length size is 5;
    // the mirror keeps the good copy.
    auto bad = RecordBuilder(1).StandardInfo().FileName(5, u"$MFT", 3).Build();
    // A non-resident 0x80 attribute of 72 bytes whose mapping pairs start at 64 with header 0x15,
    // a 5-byte length width, which the decoder rejects.
    ByteVector attr(72, 0);
    PutLe(attr.data(), 0x80, 4);
    PutLe(attr.data() + 4, 72, 4);
    attr[8] = 1;
    PutLe(attr.data() + 32, 64, 2);
    attr[64] = 0x15;  // length size 5
    bad = RecordBuilder(1).StandardInfo().FileName(5, u"$MFT", 3).Raw(attr).Build();
    // Only record 0 at sector 16 is overwritten; StandardMft's good copy stays at mirror cluster
    // 8.
    v.PutSectors(16, ByteVector(bad.begin(), bad.end()));
    NtfsScan scan(v.Save());
    ASSERT_TRUE(scan.found);
    EXPECT_NE(scan.ByPath("found.txt"), nullptr);
}

TEST(NtfsSynthetic, IndexBuffersOf2048BytesAndBuffersSplitAcrossRuns) {
    struct Case {
        const char* what;
        uint32_t blockSize;          // in the index root; 0 = not given
        size_t bufferBytes;
        Extents runs;
    } cases[] = {
        {"2048-byte buffers named by the root", 2048, 2048, {{300, 8}}},
        {"2048-byte buffers found by their second INDX", 0, 2048, {{300, 8}}},
        {"4096-byte buffers, the first split over two runs", 4096, 4096, {{300, 6}, {400, 10}}},
        {"4096-byte buffers, one split over three runs", 4096, 4096, {{300, 3}, {500, 2}, {400, 11}}},
    };
    for (const Case& c : cases) {
        SyntheticVolume v(4096, {{16, 256}});
        v.StandardMft();
        uint64_t bytes = 0;
        // The allocation size equals the runs' total bytes, whatever the buffer size.
        for (const auto& r : c.runs) bytes += r.second * 512;
        v.PutRecord(5, RecordBuilder(3)
                           .StandardInfo()
                           .FileName(5, u".", 3, kFolderAttr)
                           .IndexRoot({}, c.blockSize, true)
                           .IndexAllocation(c.runs, bytes)
                           .Build());
        // The index stream: buffer 0 names "first", buffer 1 names "second".
        ByteVector stream = IndexBuffer(c.bufferBytes, IndexEntries({FolderEntry(16, 5, u"first")}));
        const ByteVector second = IndexBuffer(c.bufferBytes, IndexEntries({FolderEntry(17, 5, u"second")}));
        stream.insert(stream.end(), second.begin(), second.end());
        size_t at = 0;
        for (const auto& [start, count] : c.runs) {
            // The stream is cut across the runs in order; a run may take less than its length when
            // the stream runs out.
            const size_t take = std::min<size_t>(count * 512, stream.size() - at);
            v.PutSectors(start, ByteVector(stream.begin() + at, stream.begin() + at + take));
            at += take;
        }
        v.PutRecord(16, Folder(5, u"first", IndexEntries({})));
        v.PutRecord(17, Folder(5, u"second", IndexEntries({})));
        NtfsScan scan(v.Save());
        ASSERT_TRUE(scan.found) << c.what;
        // Each folder must be listed once, not again by a later pass over the records.
        EXPECT_EQ(scan.CountId(16), 1u) << c.what;
        EXPECT_EQ(scan.CountId(17), 1u) << c.what;
        ASSERT_NE(scan.ByPath("first"), nullptr) << c.what;
        ASSERT_NE(scan.ByPath("second"), nullptr) << c.what;
        // Checks that "second", read from the buffer after a split or a guessed-size one, is taken
        // as an in-use folder.
        EXPECT_EQ(scan.ByPath("second")->deleted, 0) << c.what;
    }
}

TEST(NtfsSynthetic, StaleAndHostileIndexEntries) {
    SyntheticVolume v(4096, {{16, 256}});
    v.StandardMft();
    // The root lists "loop" (16) and "moved" (18). Record 18's own FILE_NAME also names the root,
    // so loop's entry for it is stale.
    v.PutRecord(5, Folder(5, u".", IndexEntries({FolderEntry(16, 5, u"loop"), FolderEntry(18, 5, u"moved")})));
    // "loop" names the root, itself and its own parent again, a deleted
    // folder, a folder that now lives elsewhere, and a deleted file.
    v.PutRecord(16, Folder(5, u"loop",
                           IndexEntries({FolderEntry(5, 16, u"r"), FolderEntry(16, 16, u"l"),
                                         FolderEntry(16, 5, u"l"), FolderEntry(17, 16, u"old"),
                                         FolderEntry(18, 16, u"moved"), FileEntry(19, 16, u"g.txt"),
                                         FileEntry(20, 16, u"h.txt")})));
    // Flags 2: a deleted folder still naming loop as its parent.
    v.PutRecord(17, Folder(16, u"old", IndexEntries({}), 2));
    v.PutRecord(18, Folder(5, u"moved", IndexEntries({})));
    // Flags 0 is a deleted file and flags 1 an in-use one.
    v.PutRecord(19, File(16, u"g.txt", 0));
    v.PutRecord(20, File(16, u"h.txt", 1));
    NtfsScan scan(v.Save());
    ASSERT_TRUE(scan.found);

    // Entries naming 16 inside loop itself, and its "r" entry naming the root, must not list loop
    // a second time.
    EXPECT_EQ(scan.CountId(16), 1u);
    EXPECT_EQ(scan.CountId(18), 1u);
    ASSERT_NE(scan.ByPath("moved"), nullptr);
    // Record 18's FILE_NAME names the root, so the stale entry in loop does not place it there.
    EXPECT_EQ(scan.ByPath("loop/moved"), nullptr);
    // A deleted folder named by a stale entry is left to the second pass.
    ASSERT_NE(scan.ByPath("loop/old"), nullptr);
    EXPECT_EQ(scan.ByPath("loop/old")->deleted, 1);
    // A deleted file named by a stale entry is still listed.
    ASSERT_NE(scan.ByPath("loop/g.txt"), nullptr);
    EXPECT_EQ(scan.ByPath("loop/g.txt")->deleted, 1);
    // An existing file named by its folder's index is not.
    EXPECT_EQ(scan.CountId(20), 0u);
}

TEST(NtfsSynthetic, PendingFoldersInARingAreAttachedUnderLostFolders) {
    SyntheticVolume v(4096, {{16, 256}});
    v.StandardMft();
    // Records 20 and 21 are deleted folders that name each other as parent; 22 names itself.
    v.PutRecord(20, Folder(21, u"ring-a", IndexEntries({}), 2));
    v.PutRecord(21, Folder(20, u"ring-b", IndexEntries({}), 2));
    v.PutRecord(22, Folder(22, u"self", IndexEntries({}), 2));
    v.PutRecord(23, File(21, u"in-ring.txt"));
    // 5ull << 30 is 5,368,709,120, beyond 32 bits; the data is 10 non-resident clusters at 3000.
    v.PutRecord(24, RecordBuilder(0).StandardInfo().FileName(5, u"huge.iso").NonResidentData({{3000, 10}}, 5ull << 30).Build());
    // Record 99 is never written, so these two deleted files have no parent to attach to.
    v.PutRecord(25, File(99, u"orphan-1.txt"));
    v.PutRecord(26, File(99, u"orphan-2.txt"));
    NtfsScan scan(v.Save());
    ASSERT_TRUE(scan.found);

    ASSERT_NE(scan.ByPath("Lost Folder(s)/ring-a"), nullptr);
    ASSERT_NE(scan.ByPath("Lost Folder(s)/ring-a/ring-b"), nullptr);
    ASSERT_NE(scan.ByPath("Lost Folder(s)/ring-a/ring-b/in-ring.txt"), nullptr);
    ASSERT_NE(scan.ByPath("Lost Folder(s)/self"), nullptr);
    // Two orphans of one missing folder share one placeholder.
    ASSERT_NE(scan.ByPath("Lost Folder(s)/Folder 99/orphan-1.txt"), nullptr);
    ASSERT_NE(scan.ByPath("Lost Folder(s)/Folder 99/orphan-2.txt"), nullptr);
    // The placeholder for the missing folder takes id 99 and is made once for both orphans.
    EXPECT_EQ(scan.CountId(99), 1u);
    EXPECT_EQ(scan.CountId(kLostFolderId), 1u);
    // Sizes are 64-bit.
    ASSERT_NE(scan.ByPath("huge.iso"), nullptr);
    EXPECT_EQ(scan.ByPath("huge.iso")->size, 5ull << 30);
    EXPECT_GE(scan.Scanner().totals.totalBytes, 5ull << 30);
}

TEST(NtfsSynthetic, DeepFolderChainIsListedWholeWithoutDeepRecursion) {
    // 50 levels beyond the scanner's depth limit, one folder record per level.
    constexpr uint32_t kLevels = CNtfsScanner::kMaxFolderDepth + 50;
    // The MFT holds kLevels + 32 records, enough for records 16 up to 15 + kLevels.
    SyntheticVolume v(8192, {{16, 2 * (kLevels + 32)}});
    v.StandardMft();
    v.PutRecord(5, Folder(5, u".", IndexEntries({FolderEntry(16, 5, u"d")})));
    for (uint32_t i = 0; i < kLevels; ++i) {
        const uint32_t record = 16 + i;
        const uint32_t parent = i == 0 ? 5 : record - 1;
        // Each level's index names the next level; the last level's index is empty.
        const ByteVector child = i + 1 < kLevels ? IndexEntries({FolderEntry(record + 1, record, u"d")}) : IndexEntries({});
        v.PutRecord(record, Folder(parent, u"d", child));
    }
    NtfsScan scan(v.Save());
    ASSERT_TRUE(scan.found);
    size_t folders = 0;
    for (const EntryRecord& r : scan.Entries())
        if (r.id >= 16 && r.id < 16 + kLevels) {
            ++folders;
            EXPECT_EQ(r.deleted, 0);
        }
    // Every level must be listed in use, including those past kMaxFolderDepth.
    EXPECT_EQ(folders, kLevels);
    std::string deepest = "d";
    for (uint32_t i = 1; i < kLevels; ++i) deepest += "/d";
    EXPECT_NE(scan.ByPath(deepest), nullptr);
}

TEST(NtfsSynthetic, RootWithoutUsableIndexFallsBackToARecordSearch) {
    SyntheticVolume v(4096, {{16, 256}});
    v.StandardMft();
    // The root record has lost its index: nothing is walked from it.
    v.PutRecord(5, RecordBuilder(3).StandardInfo().FileName(5, u".", 3, kFolderAttr).Build());
    // An in-use folder whose index names only kept.txt; gone.txt (19) is deleted and absent from
    // the index.
    v.PutRecord(16, Folder(5, u"walked", IndexEntries({FileEntry(18, 16, u"kept.txt")})));
    // A deleted file under the root, reachable only by searching the records.
    v.PutRecord(17, File(5, u"loose.txt", 0));
    v.PutRecord(18, File(16, u"kept.txt", 1));
    v.PutRecord(19, File(16, u"gone.txt", 0));
    NtfsScan scan(v.Save());
    ASSERT_TRUE(scan.found);
    // The in-use folder is found without the root's index and listed as in use.
    ASSERT_NE(scan.ByPath("walked"), nullptr);
    EXPECT_EQ(scan.ByPath("walked")->deleted, 0);
    ASSERT_NE(scan.ByPath("loose.txt"), nullptr);
    ASSERT_NE(scan.ByPath("walked/gone.txt"), nullptr);
    EXPECT_EQ(scan.CountId(17), 1u);  // found by the search, not added again by the second pass
    EXPECT_EQ(scan.CountId(16), 1u);
    EXPECT_EQ(scan.CountId(18), 0u);  // named by the walked folder's index
}

TEST(NtfsSynthetic, IndexAllocationInAnExtensionRecord) {
    SyntheticVolume v(4096, {{16, 256}});
    v.StandardMft();
    v.PutRecord(5, Folder(5, u".", IndexEntries({FolderEntry(16, 5, u"listed")})));
    // The attribute list places the index allocation (0xA0) in record 17; the other three
    // attributes stay in 16, whose index root holds only the end entry.
    v.PutRecord(16, RecordBuilder(3)
                        .StandardInfo()
                        .AttributeList({{0x10, 16}, {0x30, 16}, {0x90, 16}, {0xA0, 17}})
                        .FileName(5, u"listed", 1, kFolderAttr)
                        .IndexRoot({}, 4096, true)
                        .Build());
    // The extension has no STANDARD_INFORMATION or FILE_NAME, only the allocation for sectors
    // 600..607.
    auto extension = RecordBuilder(3).IndexAllocation({{600, 8}}, 4096).Build();
    // Offset 32 holds the base record reference. Writing it after Build is kept by the fixup,
    // which touches only 510 and 1022.
    PutLe(&extension[32], 16 | (uint64_t(1) << 48), 8);  // base record 16
    v.PutRecord(17, extension);
    // One 4096-byte buffer naming "inside" (18) with parent 16.
    v.PutSectors(600, IndexBuffer(4096, IndexEntries({FolderEntry(18, 16, u"inside")})));
    v.PutRecord(18, Folder(16, u"inside", IndexEntries({})));
    NtfsScan scan(v.Save());
    ASSERT_TRUE(scan.found);
    ASSERT_NE(scan.ByPath("listed/inside"), nullptr);
    EXPECT_EQ(scan.ByPath("listed/inside")->deleted, 0);
    EXPECT_EQ(scan.CountId(17), 0u);  // the extension record is no file of its own
}

}  // namespace
}  // namespace tamsire::test
