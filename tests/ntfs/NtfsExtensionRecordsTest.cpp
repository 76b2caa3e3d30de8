// Records whose names ntfs-3g moved to extension records
// (tests/fixtures/make-ntfs-extension-fixtures.sh): a folder in use with
// many named streams stays in the tree with its files, and a deleted file
// in hundreds of fragments keeps its name and folder, although ntfs-3g
// emptied its extension records and cut its attribute list when it
// deleted it.

#include <gtest/gtest.h>

#include <functional>

#include "NtfsScanHelper.h"
#include "SyntheticNtfs.h"
#include "ntfs/MftRecord.h"
#include "support/Fixtures.h"

namespace tamsire::test {
namespace {

TEST(NtfsExtensionRecords, NamesReadThroughTheAttributeList) {
    NtfsScan scan(FixtureImage("ntfs-extension.img"));
    ASSERT_TRUE(scan.found);
    struct Expect {
        const char* path;
        uint32_t id;
        uint64_t size;
        bool folder;
        bool deleted;
    };
    const Expect expected[] = {
        {"tree", 64, 0, true, false},
        {"tree/streams-kept", 65, 0, true, false},
        {"tree/streams-kept/inner", 66, 0, true, false},
        {"tree/streams-kept/gone.txt", 68, 3000, false, true},
        {"tree/streams-kept/inner/deep.txt", 69, 5000, false, true},
        {"tree/empty.txt", 70, 0, false, true},
        // 400 blocks with a hole after each: 799 blocks of 4096 bytes.
        {"tree/fragmented.bin", 109, 799 * 4096, false, true},
    };
    for (const Expect& e : expected) {
        const EntryRecord* r = scan.ByPath(e.path);
        ASSERT_NE(r, nullptr) << e.path;
        EXPECT_EQ(r->id, e.id) << e.path;
        EXPECT_EQ(r->size, e.size) << e.path;
        EXPECT_EQ(r->IsFolder(), e.folder) << e.path;
        EXPECT_EQ(r->deleted, e.deleted ? 1 : 0) << e.path;
    }
    // Nothing is left without its folder.
    EXPECT_EQ(scan.IndexOf("Lost Folder(s)"), size_t(-1));
    EXPECT_EQ(scan.CountId(109), 1u);
}

// ntfs-3g deletes the attributes of an extension record by writing the end
// marker over the first one; the name behind it is taken only from a free
// record, and only when it still reads as a whole $FILE_NAME.
TEST(NtfsExtensionRecords, NameBehindTheEndMarker) {
    auto emptied = [](uint8_t flags, const std::u16string& name, auto damage) {
        RecordBuilder b(flags);
        b.FileName(64, name);
        auto bytes = b.Build();
        ntfs::RecordBuffer r(bytes.begin(), bytes.end());
        EXPECT_TRUE(ntfs::ApplyFixup(r));
        const size_t first = ntfs::U16(r, 20);
        PutLe(&r[first], 0xFFFFFFFF, 4);
        PutLe(&r[first + 4], 0, 4);
        damage(r, first);
        return r;
    };
    const auto none = [](ntfs::RecordBuffer&, size_t) {};

    const auto salvaged = ntfs::SalvageRemovedFileName(emptied(0, u"fragmented.bin", none), 111);
    ASSERT_TRUE(salvaged);
    EXPECT_EQ(salvaged->type, ntfs::kAttrFileName);
    EXPECT_EQ(salvaged->holder, 111u);
    const auto name = ntfs::ParseFileName(salvaged->content);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->name, u"fragmented.bin");
    EXPECT_EQ(name->parent.record, 64u);

    struct Case {
        const char* what;
        uint8_t flags;
        std::function<void(ntfs::RecordBuffer&, size_t)> damage;
    };
    const Case refused[] = {
        {"record in use", 1, none},
        {"no end marker", 0, [](ntfs::RecordBuffer& r, size_t at) { PutLe(&r[at], 0x30, 4); }},
        {"value shorter than a name", 0, [](ntfs::RecordBuffer& r, size_t at) { PutLe(&r[at + 16], 60, 4); }},
        {"value past the record", 0, [](ntfs::RecordBuffer& r, size_t at) { PutLe(&r[at + 20], 1016, 2); }},
        {"name longer than the value", 0, [](ntfs::RecordBuffer& r, size_t at) { r[at + 24 + 64] = 200; }},
        {"empty name", 0, [](ntfs::RecordBuffer& r, size_t at) { r[at + 24 + 64] = 0; }},
        {"non-resident", 0, [](ntfs::RecordBuffer& r, size_t at) { r[at + 8] = 1; }},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(ntfs::SalvageRemovedFileName(emptied(c.flags, u"x.txt", c.damage), 111)) << c.what;
}

}  // namespace
}  // namespace tamsire::test
