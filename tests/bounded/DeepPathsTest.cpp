// Paths of entries nested thousands deep: the tab-separated listing writes
// each line as it goes and keeps one path at a time, so its memory follows
// the depth of the tree, not the depth times the number of entries.
#include <gtest/gtest.h>

#include <fstream>

#include "HostileFat.h"
#include "MeasuredRun.h"
#include "cli/EntryTsv.h"
#include "scan/EntryList.h"
#include "support/Fixtures.h"

namespace tamsire::test {
namespace {

EntryRecord Record(uint32_t id, uint32_t parent, bool folder) {
    EntryRecord r;
    r.id = id;
    r.parentId = parent;
    r.attributes = folder ? kAttrFolder : kAttrArchive;
    return r;
}

TEST(DeepPaths, PathsDoNotDependOnTheOrderTheyAreAskedIn) {
    EntryList list;
    list.CreateRoot(0);
    struct Row {
        uint32_t id, parent;
        bool folder;
        std::u16string name;
        std::string path;
    };
    const std::vector<Row> rows = {
        {10, 0, true, u"a", "a"},
        {11, 12, false, u"f.txt", "a/b/f.txt"},  // its folder is listed after it
        {12, 10, true, u"b", "a/b"},
        {20, 21, true, u"ring-x", "ring-y/ring-x"},  // a ring, cut where the first of it meets it again
        {21, 20, true, u"ring-y", "ring-y"},
        {22, 21, false, u"in-ring", "ring-y/in-ring"},
        {30, 99, false, u"orphan", "orphan"},  // no folder 99: a path of its own
        {40, 0, true, u"", ""},
        {41, 40, false, u"under-empty", "under-empty"},
        {13, 10, false, u"na/me\x01\t", "a/na\\x2Fme\\x01\\t"},  // no extra level, no control character
    };
    for (const Row& r : rows) list.Add(Record(r.id, r.parent, r.folder), r.name);

    std::vector<std::string> expected{""};
    for (const Row& r : rows) expected.push_back(r.path);
    EXPECT_EQ(EntryPaths(list), expected);

    EntryPathWalker backwards(list);
    for (size_t i = list.Size(); i-- > 0;) EXPECT_EQ(backwards.PathOf(i), expected[i]) << i;
    EntryPathWalker jumping(list);
    for (size_t i : {9u, 2u, 6u, 0u, 10u, 2u, 5u, 4u}) EXPECT_EQ(jumping.PathOf(i), expected[i]) << i;
}

TEST(DeepPaths, NamesCannotPassForMoreLevelsOrColumns) {
    const struct {
        std::string name, escaped;
    } cases[] = {
        {"plain name.txt", "plain name.txt"},
        {"a/b", "a\\x2Fb"},
        {"tab\there", "tab\\there"},
        {"new\nline", "new\\nline"},
        {"back\\slash", "back\\\\slash"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"\r\x1b\x7f", "\\x0D\\x1B\\x7F"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},  // UTF-8 stays as it is
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeTsv(c.name), c.escaped) << c.escaped;
}

// A chain of folders, each the only one in its parent, each with a long
// name; the deepest holds one deleted file.
std::string DeepFatChain(uint32_t depth, std::u16string (*nameOf)(uint32_t)) {
    Fat16Image image(std::max<uint32_t>(4100, depth + 16));
    uint32_t parent = 0, slot = 0;
    for (uint32_t level = 0; level < depth; ++level) {
        const uint32_t cluster = 2 + level;
        image.PutEntry(parent, slot, NumberedShortName('D', level), 0x10, cluster, 0, nameOf(level));
        image.StartFolder(cluster, parent);
        parent = cluster;
        slot = 2;
    }
    image.PutEntry(parent, slot, "GONE    TXT", 0x20, 0, 0);
    image.Delete(parent, slot);
    return image.Save();
}

std::u16string Utf16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::u16string LongLevelName(uint32_t level) {
    // 97 characters: eight long-name pieces, one cluster per folder.
    std::u16string name = Utf16("level-" + std::to_string(level));
    name.resize(97, u'x');
    return name;
}

std::u16string ShortLevelName(uint32_t level) {
    if (level == 2) return u"sub/dir";  // a slash inside a name, not a level
    return Utf16("L" + std::to_string(level));
}

TEST(DeepPaths, ListingShowsEveryLevelOnce) {
    const std::string image = DeepFatChain(40, ShortLevelName);
    const CliResult run = RunCli("scan " + image + " --tsv --no-conditions");
    ASSERT_EQ(run.exitCode, 0);
    const auto lines = SplitText(run.out, '\n');
    ASSERT_EQ(lines.size(), 1u + 1 + 40 + 1);  // header, root, folders, the file
    std::string path;
    for (uint32_t level = 0; level < 40; ++level) {
        path += (level ? "/" : "") + (level == 2 ? std::string("sub\\x2Fdir") : "L" + std::to_string(level));
        const auto columns = SplitText(lines[2 + level], '\t');
        ASSERT_EQ(columns.size(), 10u) << level;  // the condition column is empty for folders
        EXPECT_EQ(columns[9], path);
    }
    EXPECT_EQ(SplitText(lines.back(), '\t')[9], path + "/XONE.TXT");
}

TEST(DeepPaths, SevenThousandLevelsListWithinBoundedMemory) {
    // Every full path kept at once came to 2.4 GB on this 4 MB volume.
    const std::string image = DeepFatChain(7000, LongLevelName);
    const std::string scanFile = TempDir() + "/deep.scan";
    const MeasuredRun scan = RunTamsireMeasured({"scan", image, "--tsv", "--save", scanFile});
    EXPECT_EQ(scan.exitCode, 0);
    EXPECT_LT(scan.peakKib, kPeakLimitKib);
    const MeasuredRun open = RunTamsireMeasured({"open", scanFile, "--tsv"});
    EXPECT_EQ(open.exitCode, 0);
    EXPECT_LT(open.peakKib, kPeakLimitKib);
    const MeasuredRun tree = RunTamsireMeasured({"scan", image});
    EXPECT_EQ(tree.exitCode, 0);
    EXPECT_LT(tree.peakKib, kPeakLimitKib);

    // The deepest line is all there: 7,000 names of 97 characters.
    const std::string listing = TempDir() + "/deep-tail.tsv";
    ASSERT_EQ(std::system((std::string(TAMSIRE_CLI) + " open " + scanFile + " --tsv | tail -n 1 > " + listing).c_str()), 0);
    std::ifstream in(listing);
    std::string last;
    std::getline(in, last);
    const auto columns = SplitText(last, '\t');
    ASSERT_GE(columns.size(), 10u);
    EXPECT_EQ(columns[9].size(), 7000u * 98 + std::string("XONE.TXT").size());
}

}  // namespace
}  // namespace tamsire::test
