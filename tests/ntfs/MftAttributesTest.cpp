/*
 * Builds MFT records in memory with RecordBuilder, passes them through ApplyFixup and ParseRecord,
 * and checks what the parsed record exposes: attributes by type and name, data sizes, index root
 * and allocation pieces, the attribute list, standard information and the preferred file name.
 * Most cases go Build, then ApplyFixup, then ParseRecord, because the built bytes carry the
 * sector-end protection that must be removed before parsing; Fixed does the first two steps.
 * Damaged records are made by patching the built bytes before the fixup, so the patched values
 * reach the parser.
 */
#include <gtest/gtest.h>

#include "SyntheticNtfs.h"
#include "ntfs/MftAttributes.h"
#include "ntfs/MftRecord.h"

namespace tamsire::ntfs {
namespace {

using test::IndexEntries;
using test::PutLe;
using test::RecordBuilder;

// Copies the builder's bytes without applying the fixup, for cases that check the protected form
// or patch raw bytes first.
RecordBuffer Built(const RecordBuilder& builder) {
    const auto bytes = builder.Build();
    return RecordBuffer(bytes.begin(), bytes.end());
}

// A failed fixup is reported as a test failure, but the buffer is still returned.
RecordBuffer Fixed(RecordBuilder& builder) {
    RecordBuffer r = Built(builder);
    EXPECT_TRUE(ApplyFixup(r));
    return r;
}

TEST(ApplyFixup, RestoresSectorEndsAndRefusesOtherBuffers) {
    RecordBuilder b(1);
    // 700 bytes of resident content pass byte 510, the end of the first 512-byte sector, so that
    // byte holds the update sequence number in the built record and the content byte 'x' only
    // after the fixup.
    b.StandardInfo().FileName(5, u"a.txt").ResidentData(700);  // content runs over byte 510
    RecordBuffer raw = Built(b);
    EXPECT_EQ(raw[510], 1);  // protected on disk
    RecordBuffer fixed = raw;
    ASSERT_TRUE(ApplyFixup(fixed));
    EXPECT_EQ(fixed[510], 'x');
    // A second call returns true and leaves the restored bytes as they are, so applying the fixup
    // to an already fixed buffer does no damage.
    ASSERT_TRUE(ApplyFixup(fixed));  // again: harmless
    EXPECT_EQ(fixed[510], 'x');

    RecordBuffer other = raw;
    // Changing byte 4 (the low byte of the update sequence offset) or the first signature byte
    // each makes the fixup refuse the buffer, and ParseRecord then returns nothing.
    other[4] = 0x31;
    EXPECT_FALSE(ApplyFixup(other));
    other = raw;
    other[0] = 'B';
    EXPECT_FALSE(ApplyFixup(other));
    EXPECT_FALSE(ParseRecord(other, 0).has_value());
}

TEST(ParseRecord, ResidentAndNonResidentData) {
    RecordBuilder resident(1);
    resident.StandardInfo().FileName(5, u"small").ResidentData(101);
    const auto r = ParseRecord(Fixed(resident), 40);
    ASSERT_TRUE(r);
    const RecordAttribute* data = r->Find(kAttrData);
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->nonResident);
    EXPECT_EQ(data->content.size(), 101u);
    EXPECT_EQ(r->DataSize(), 101u);
    EXPECT_FALSE(r->IsFolder());

    // A deleted 5 GiB file keeps its full 64-bit size.
    RecordBuilder big(0);
    // One run of 10 clusters starting at cluster 100, and a data size of 5 << 30 = 5368709120
    // bytes, which needs more than 32 bits.
    big.StandardInfo().FileName(5, u"big.iso").NonResidentData({{100, 10}}, 5ull << 30);
    const auto b = ParseRecord(Fixed(big), 41);
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->InUse());
    data = b->Find(kAttrData);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->nonResident);
    ASSERT_EQ(data->runs.size(), 1u);
    EXPECT_EQ(data->runs[0].length, 10u);  // clusters
    EXPECT_EQ(data->runs[0].offset, 100u);
    EXPECT_EQ(b->DataSize(), 5ull << 30);
}

TEST(ParseRecord, ResidentRootOrAllocationWithRootEntries) {
    const auto entries = IndexEntries({{40, 1, 5, u"child", 1, true}});
    // The first entry of an index root's node: 16 bytes of root header,
    // then the node header's offset to its entries.
    auto firstEntry = [](const RecordAttribute& root) {
        // An index entry starts with its file reference, so its low 32 bits are the child's record
        // number, 40 here.
        return U32(root.content, 16 + U32(root.content, 16));
    };
    RecordBuilder small(3);
    small.StandardInfo().FileName(5, u"dir", 1, 0x10000000).IndexRoot(entries, 4096, false);
    const auto s = ParseRecord(Fixed(small), 42);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->IsFolder());
    const RecordAttribute* root = s->Find(kAttrIndexRoot, u"$I30");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(firstEntry(*root), 40u);
    EXPECT_TRUE(s->Pieces(kAttrIndexAllocation, u"$I30").empty());

    RecordBuilder large(3);
    large.StandardInfo().FileName(5, u"dir", 1, 0x10000000).IndexRoot(entries, 2048, false).IndexAllocation({{300, 8}}, 4096);
    const auto l = ParseRecord(Fixed(large), 43);
    ASSERT_TRUE(l);
    root = l->Find(kAttrIndexRoot, u"$I30");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(U32(root->content, 8), 2048u);  // index buffer size
    EXPECT_EQ(firstEntry(*root), 40u);
    const auto pieces = l->Pieces(kAttrIndexAllocation, u"$I30");
    ASSERT_EQ(pieces.size(), 1u);
    ASSERT_EQ(pieces[0]->runs.size(), 1u);
    EXPECT_EQ(pieces[0]->runs[0].length, 8u);

    // An attribute list and no index in the record: the index is in the
    // extension records the list names.
    RecordBuilder listed(3);
    // The list names type 0x90 in record 50 and type 0xA0 in record 51; ParseAttributeList keeps
    // that order, so entry 1 is the index allocation held by record 51.
    listed.StandardInfo().AttributeList({{0x90, 50}, {0xA0, 51}}).FileName(5, u"dir", 1, 0x10000000);
    const auto a = ParseRecord(Fixed(listed), 44);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->hasAttributeList);
    EXPECT_EQ(a->Find(kAttrIndexRoot, u"$I30"), nullptr);
    const RecordAttribute* list = a->Find(kAttrList);
    ASSERT_NE(list, nullptr);
    const auto listEntries = ParseAttributeList(list->content);
    ASSERT_EQ(listEntries.size(), 2u);
    EXPECT_EQ(listEntries[1].type, kAttrIndexAllocation);
    EXPECT_EQ(listEntries[1].holder.record, 51u);
}

TEST(MftAttributes, CompressedFlagFromStandardInformation) {
    // Each value has the 0x0800 bit set among other bits; the plain case below uses 0x20, which
    // lacks it.
    for (uint32_t flags : {0x0800u, 0x0900u, 0x0A20u}) {
        RecordBuilder b(1);
        b.StandardInfo(0, 0, 0, flags).FileName(5, u"c").ResidentData(1);
        const auto r = ParseRecord(Fixed(b), 45);
        ASSERT_TRUE(r && r->Standard());
        EXPECT_NE(r->Standard()->fileAttributes & 0x0800, 0u) << std::hex << flags;
    }
    RecordBuilder plain(1);
    plain.StandardInfo(0, 0, 0, 0x20).FileName(5, u"c").ResidentData(1);
    EXPECT_EQ(ParseRecord(Fixed(plain), 46)->Standard()->fileAttributes & 0x0800, 0u);
}

TEST(PreferredName, PrefersLongNamesAndFallsBackToDos) {
    RecordBuilder both(1);
    // The DOS name (namespace 2) comes first, so PreferredName must choose the Win32 name
    // (namespace 1) by namespace, not by position.
    both.StandardInfo().FileName(7, u"LONGNA~1.TXT", 2).FileName(7, u"long name.txt", 1).ResidentData(1);
    const auto b = ParseRecord(Fixed(both), 47);
    ASSERT_TRUE(b && b->PreferredName());
    EXPECT_EQ(b->PreferredName()->name, u"long name.txt");
    EXPECT_EQ(b->PreferredName()->parent.record, 7u);

    RecordBuilder posix(1);
    // A POSIX-namespace name (0) is accepted as the long name too.
    posix.StandardInfo().FileName(9, u"Case.Sensitive", 0).ResidentData(1);
    EXPECT_EQ(ParseRecord(Fixed(posix), 48)->PreferredName()->name, u"Case.Sensitive");

    RecordBuilder dos(1);
    dos.StandardInfo().FileName(9, u"ONLYDOS.TXT", 2).ResidentData(1);
    EXPECT_EQ(ParseRecord(Fixed(dos), 49)->PreferredName()->name, u"ONLYDOS.TXT");

    RecordBuilder none(1);
    none.StandardInfo().ResidentData(1);
    const auto n = ParseRecord(Fixed(none), 50);
    ASSERT_TRUE(n);
    EXPECT_FALSE(n->PreferredName().has_value());
    EXPECT_TRUE(n->FileNames().empty());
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
    // Byte 64 of the $FILE_NAME value is its length in UTF-16 units and the characters start at
    // value byte 66, here record byte 552 + 24 + 66 = 642; 255 characters would end at byte 1152,
    // past the record, so the parser keeps a shortened name that still starts with the real eight
    // characters.
    r[nameAttr + 24 + 64] = 255;
    ASSERT_TRUE(ApplyFixup(r));
    const auto cut = ParseRecord(r, 51);
    ASSERT_TRUE(cut && cut->PreferredName());
    const std::u16string name = cut->PreferredName()->name;
    EXPECT_LT(name.size(), 255u);
    EXPECT_EQ(name.substr(0, 8), u"abcdefgh");

    // An attribute of length 0 ends the walk.
    RecordBuilder zero(1);
    zero.StandardInfo().Raw(test::ByteVector(16, 0)).FileName(5, u"hidden").ResidentData(3);
    RecordBuffer z = Built(zero);
    // The Raw filler's zero bytes leave the length field 0, so the walk stops here: the record
    // still parses, but the name and data after it are not seen.
    PutLe(&z[56 + 96], 0x40, 4);  // type, and length 0
    ASSERT_TRUE(ApplyFixup(z));
    const auto ended = ParseRecord(z, 52);
    ASSERT_TRUE(ended);
    EXPECT_FALSE(ended->PreferredName().has_value());
    EXPECT_EQ(ended->Find(kAttrData), nullptr);

    // A first-attribute offset past the record.
    RecordBuilder off(1);
    off.StandardInfo().FileName(5, u"x").ResidentData(1);
    RecordBuffer o = Built(off);
    // Bytes 20–21 hold the first attribute offset; 1020 leaves no room for an attribute header, so
    // the record parses with no attributes and no standard information.
    PutLe(&o[20], 1020, 2);
    ASSERT_TRUE(ApplyFixup(o));
    const auto outside = ParseRecord(o, 53);
    ASSERT_TRUE(outside);
    EXPECT_TRUE(outside->attributes.empty());
    EXPECT_FALSE(outside->Standard().has_value());
}

TEST(Standard, ReadsCreationModificationAndMftChange) {
    RecordBuilder b(1);
    // The first three StandardInfo arguments are the creation, modification and MFT-change times,
    // which Standard() returns unchanged.
    b.StandardInfo(111, 222, 333).FileName(5, u"t").ResidentData(1);
    const auto r = ParseRecord(Fixed(b), 54);
    ASSERT_TRUE(r && r->Standard());
    EXPECT_EQ(r->Standard()->created, 111u);
    EXPECT_EQ(r->Standard()->modified, 222u);
    EXPECT_EQ(r->Standard()->mftChanged, 333u);
}

}  // namespace
}  // namespace tamsire::ntfs
