#include <gtest/gtest.h>

#include "SyntheticNtfs.h"
#include "ntfs/MftAttributes.h"

namespace tamsire::ntfs {
namespace {

using test::IndexEntries;
using test::PutLe;
using test::RecordBuilder;

RecordBuffer Built(const RecordBuilder& builder) {
    const auto bytes = builder.Build();
    return RecordBuffer(bytes.begin(), bytes.end());
}

RecordBuffer Fixed(RecordBuilder& builder) {
    RecordBuffer r = Built(builder);
    EXPECT_TRUE(ApplyFixup(r));
    return r;
}

TEST(ApplyFixup, RestoresSectorEndsAndRefusesOtherBuffers) {
    RecordBuilder b(1);
    b.StandardInfo().FileName(5, u"a.txt").ResidentData(700);  // content runs over byte 510
    RecordBuffer raw = Built(b);
    EXPECT_EQ(raw[510], 1);  // protected on disk
    RecordBuffer fixed = raw;
    ASSERT_TRUE(ApplyFixup(fixed));
    EXPECT_EQ(fixed[510], 'x');
    ASSERT_TRUE(ApplyFixup(fixed));  // again: harmless
    EXPECT_EQ(fixed[510], 'x');

    RecordBuffer other = raw;
    other[4] = 0x31;
    EXPECT_FALSE(ApplyFixup(other));
    other = raw;
    other[0] = 'B';
    EXPECT_FALSE(ApplyFixup(other));
    EXPECT_FALSE(GetFileName(other).has_value());
    EXPECT_FALSE(LocateFileContent(other).has_value());
}

TEST(LocateFileContent, ResidentAndNonResidentData) {
    RecordBuilder resident(1);
    resident.StandardInfo().FileName(5, u"small").ResidentData(101);
    const RecordBuffer r = Fixed(resident);
    auto loc = LocateFileContent(r);
    ASSERT_TRUE(loc);
    EXPECT_EQ(loc->resident, 1);
    EXPECT_EQ(loc->kind, kKindFile);
    EXPECT_EQ(loc->residentSize, 101u);

    // A deleted 5 GiB file keeps its full 64-bit size.
    RecordBuilder big(0);
    big.StandardInfo().FileName(5, u"big.iso").NonResidentData({{100, 10}}, 5ull << 30);
    const RecordBuffer b = Fixed(big);
    loc = LocateFileContent(b);
    ASSERT_TRUE(loc);
    EXPECT_EQ(loc->resident, 0);
    EXPECT_EQ(b[loc->position], 0x11);  // the mapping pairs' first header
    EXPECT_EQ(GetDataSize(b), 5ull << 30);
}

TEST(LocateIndex, ResidentRootOrAllocationWithRootEntries) {
    const auto entries = IndexEntries({{40, 1, 5, u"child", 1, true}});
    RecordBuilder small(3);
    small.StandardInfo().FileName(5, u"dir", 1, 0x10000000).IndexRoot(entries, 4096, false);
    const RecordBuffer s = Fixed(small);
    auto loc = LocateIndex(s);
    ASSERT_TRUE(loc);
    EXPECT_EQ(loc->resident, 1);
    EXPECT_EQ(loc->kind, kKindFolder);
    EXPECT_EQ(U32(s, loc->position), 40u);  // the first entry

    RecordBuilder large(3);
    large.StandardInfo().FileName(5, u"dir", 1, 0x10000000).IndexRoot(entries, 2048, false).IndexAllocation({{300, 8}}, 4096);
    const RecordBuffer l = Fixed(large);
    loc = LocateIndex(l);
    ASSERT_TRUE(loc);
    EXPECT_EQ(loc->resident, 0);
    EXPECT_EQ(loc->indexBlockSize, 2048u);
    EXPECT_NE(loc->rootEntries, 0);
    EXPECT_EQ(U32(l, loc->rootEntries), 40u);

    // An attribute list and no index in the record: a folder with no position.
    RecordBuilder listed(3);
    listed.StandardInfo().AttributeList({{0x90, 50}, {0xA0, 51}}).FileName(5, u"dir", 1, 0x10000000);
    const RecordBuffer a = Fixed(listed);
    loc = LocateIndex(a);
    ASSERT_TRUE(loc);
    EXPECT_EQ(loc->position, 0);
    EXPECT_EQ(loc->hasAttributeList, 1);
}

TEST(MftAttributes, CompressedFlagFromStandardInformation) {
    for (uint32_t flags : {0x0800u, 0x0900u, 0x0A20u}) {
        RecordBuilder b(1);
        b.StandardInfo(0, 0, 0, flags).FileName(5, u"c").ResidentData(1);
        EXPECT_EQ(LocateFileContent(Fixed(b))->compressed, 1) << std::hex << flags;
    }
    RecordBuilder plain(1);
    plain.StandardInfo(0, 0, 0, 0x20).FileName(5, u"c").ResidentData(1);
    EXPECT_EQ(LocateFileContent(Fixed(plain))->compressed, 0);
}

TEST(GetFileName, PrefersLongNamesAndFallsBackToDos) {
    RecordBuilder both(1);
    both.StandardInfo().FileName(7, u"LONGNA~1.TXT", 2).FileName(7, u"long name.txt", 1).ResidentData(1);
    const RecordBuffer b = Fixed(both);
    EXPECT_EQ(GetFileName(b), u"long name.txt");
    EXPECT_EQ(GetParentRecord(b), 7u);

    RecordBuilder posix(1);
    posix.StandardInfo().FileName(9, u"Case.Sensitive", 0).ResidentData(1);
    EXPECT_EQ(GetFileName(Fixed(posix)), u"Case.Sensitive");

    RecordBuilder dos(1);
    dos.StandardInfo().FileName(9, u"ONLYDOS.TXT", 2).ResidentData(1);
    EXPECT_EQ(GetFileName(Fixed(dos)), u"ONLYDOS.TXT");

    RecordBuilder none(1);
    none.StandardInfo().ResidentData(1);
    const RecordBuffer n = Fixed(none);
    EXPECT_FALSE(GetFileName(n).has_value());
    EXPECT_EQ(GetParentRecord(n), 5u);
}

TEST(MftAttributes, DamagedRecordsEndTheWalkWithoutReadingPastTheRecord) {
    // A name that claims 255 characters, placed so that it runs off the record.
    RecordBuilder b(0);
    b.StandardInfo().Raw(test::ByteVector(400, 0x00)).FileName(5, u"abcdefgh");
    RecordBuffer r = Built(b);
    const size_t nameAttr = 56 + 96 + 400;  // after standard information (96) and the filler
    // The filler must look like an attribute: type 0x40, length 400.
    PutLe(&r[56 + 96], 0x40, 4);
    PutLe(&r[56 + 96 + 4], 400, 4);
    r[nameAttr + 24 + 64] = 255;
    ASSERT_TRUE(ApplyFixup(r));
    const auto name = GetFileName(r);
    ASSERT_TRUE(name);
    EXPECT_LT(name->size(), 255u);
    EXPECT_EQ(name->substr(0, 8), u"abcdefgh");

    // An attribute of length 0 ends the walk.
    RecordBuilder zero(1);
    zero.StandardInfo().Raw(test::ByteVector(16, 0)).FileName(5, u"hidden").ResidentData(3);
    RecordBuffer z = Built(zero);
    PutLe(&z[56 + 96], 0x40, 4);  // type, and length 0
    ASSERT_TRUE(ApplyFixup(z));
    EXPECT_FALSE(GetFileName(z).has_value());
    EXPECT_FALSE(LocateFileContent(z).has_value());

    // A first-attribute offset past the record.
    RecordBuilder off(1);
    off.StandardInfo().FileName(5, u"x").ResidentData(1);
    RecordBuffer o = Built(off);
    PutLe(&o[20], 1020, 2);
    ASSERT_TRUE(ApplyFixup(o));
    EXPECT_FALSE(LocateFileContent(o).has_value());
    EXPECT_EQ(GetStandardTimes(o).created, 0u);
}

TEST(GetStandardTimes, ReadsCreationModificationAndMftChange) {
    RecordBuilder b(1);
    b.StandardInfo(111, 222, 333).FileName(5, u"t").ResidentData(1);
    const auto times = GetStandardTimes(Fixed(b));
    EXPECT_EQ(times.created, 111u);
    EXPECT_EQ(times.modified, 222u);
    EXPECT_EQ(times.mftChanged, 333u);
}

}  // namespace
}  // namespace tamsire::ntfs
