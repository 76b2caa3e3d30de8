#include <gtest/gtest.h>

#include "views/CIconCache.h"
#include "scan/EntryRecord.h"

namespace tamsire {
namespace {

using views::CIconCache;

TEST(IconCache, FixedEntriesAndOneEntryPerExtensionSpelling) {
    CIconCache cache;
    ASSERT_EQ(cache.Count(), 4);
    EXPECT_EQ(cache.Key(0), "!^!");
    EXPECT_EQ(cache.Key(3), "*");

    struct Case {
        const char16_t* name;
        uint8_t attributes;
        uint8_t deleted;
        int index;
    } cases[] = {
        {u"README", kAttrArchive, 0, 3},       // no dot: the generic file
        {u"a.b.txt", kAttrArchive, 0, 4},      // the last dot decides: .txt, the first extension
        {u"notes.txt", kAttrArchive, 0, 4},
        {u"SHOUT.TXT", kAttrArchive, 0, 5},    // spelled differently: an entry of its own
        {u"photo.jpg", kAttrArchive, 1, 2},    // a deleted file, whatever its extension
        {u"dir.txt", kAttrFolder, 0, 0},
        {u"gone", kAttrFolder, 1, 1},
        {u"archive.tar.gz", kAttrArchive, 0, 6},
        {u"a.b.txt", kAttrArchive, 0, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(cache.GetIconIndex(c.name, c.attributes, c.deleted), c.index);
    EXPECT_EQ(cache.Key(4), ".txt");
    EXPECT_EQ(cache.Key(6), ".gz");
    EXPECT_EQ(cache.Find(".TXT"), 5);
    EXPECT_EQ(cache.Find(".doc"), -1);
    for (int index = 0; index < cache.Count(); ++index) {
        EXPECT_FALSE(cache.SmallPixmap(index).isNull());
        EXPECT_FALSE(cache.LargePixmap(index).isNull());
    }

    cache.Reset();
    EXPECT_EQ(cache.Count(), 4);
    EXPECT_EQ(cache.GetIconIndex(u"x.pdf", kAttrArchive, 0), 4);
}

}  // namespace
}  // namespace tamsire
