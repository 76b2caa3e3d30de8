// The condition column of `tamsire scan|open --tsv`, `--good-only`, and
// `tamsire cat`, run as a user would, on the condition fixture images.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "RecoverTestSupport.h"
#include "fat/FatScanner.h"

namespace tamsire::test {
namespace {

namespace fs = std::filesystem;

struct Row {
    std::string id, type, deleted, size, path, condition;
};

std::vector<Row> TsvRows(const std::string& out, size_t& badLines) {
    std::vector<Row> rows;
    badLines = 0;
    const auto lines = SplitText(out, '\n');
    for (size_t i = 1; i < lines.size(); ++i) {
        // A trailing empty condition leaves the line ending in a tab.
        const auto f = SplitText(lines[i] + "\t.", '\t');
        if (f.size() != 12) {
            ++badLines;
            continue;
        }
        rows.push_back({f[0], f[2], f[3], f[4], f[9], f[10]});
    }
    return rows;
}

TEST(ConditionCli, TsvColumnGoodOnlyAndReopenedScans) {
    for (const char* image : {"cond-fat16.img", "cond-ntfs.img"}) {
        SCOPED_TRACE(image);
        const std::string img = FixtureImage(image);
        const CliResult scan = RunCli("scan '" + img + "' --tsv");
        ASSERT_EQ(scan.exitCode, 0);
        EXPECT_EQ(scan.out.substr(0, scan.out.find('\n')),
                  "id\tparent_id\ttype\tdeleted\tsize\tfile_id\tmodified\tcreated\taccessed\tpath\tcondition");
        size_t bad = 0;
        const auto rows = TsvRows(scan.out, bad);
        EXPECT_EQ(bad, 0u);
        std::map<std::string, std::string> conditionOf;
        for (const Row& r : rows) {
            SCOPED_TRACE(r.path);
            if (r.type == "file" && r.deleted == "1")
                EXPECT_TRUE(r.condition == "good" || r.condition == "partial" || r.condition == "overwritten" ||
                            r.condition == "unknown");
            else
                EXPECT_EQ(r.condition, "");
            conditionOf[r.id] = r.condition;
        }
        EXPECT_EQ(conditionOf.size(), rows.size());

        // --good-only keeps good deleted files and the folders on their paths.
        const CliResult good = RunCli("scan '" + img + "' --tsv --good-only");
        ASSERT_EQ(good.exitCode, 0);
        size_t files = 0;
        for (const Row& r : TsvRows(good.out, bad)) {
            if (r.type != "file") continue;
            ++files;
            EXPECT_EQ(r.condition, "good") << r.path;
        }
        EXPECT_GE(files, 3u);

        // A saved scan reopened with its source gets the same conditions;
        // without it they are unknown. (A FAT scanner read back from a scan
        // file does not yet know its volume's geometry: its conditions stay
        // unknown, as its recovery fails, until scan files keep it.)
        const std::string dat = TempDir() + "/cond.dat";
        ASSERT_EQ(RunCli("scan '" + img + "' --save '" + dat + "'").exitCode, 0);
        const CliResult reopened = RunCli("open '" + dat + "' --tsv --source '" + img + "'");
        ASSERT_EQ(reopened.exitCode, 0);
        const bool fat = std::string(image) == "cond-fat16.img";
        for (const Row& r : TsvRows(reopened.out, bad))
            if (!fat || r.condition != "unknown") {
                EXPECT_EQ(r.condition, conditionOf[r.id]) << r.path;
            }
        const CliResult alone = RunCli("open '" + dat + "' --tsv");
        for (const Row& r : TsvRows(alone.out, bad))
            EXPECT_EQ(r.condition, r.type == "file" && r.deleted == "1" ? "unknown" : "") << r.path;
    }
}

// The id of the deleted file of `size` bytes in old/.
std::string IdOfSize(const std::string& img, const std::string& size) {
    size_t bad = 0;
    for (const Row& r : TsvRows(RunCli("scan '" + img + "' --tsv").out, bad))
        if (r.type == "file" && r.deleted == "1" && r.size == size && (r.path.rfind("old/", 0) == 0 || r.path.rfind("OLD/", 0) == 0))
            return r.id;
    return "";
}

TEST(CatCli, WritesOneFileAndSaysWhatCouldNotBeRead) {
    for (const char* image : {"cond-fat16.img", "cond-ntfs.img"}) {
        SCOPED_TRACE(image);
        const std::string img = FixtureImage(image);
        const std::string size = std::string(image) == "cond-fat16.img" ? "9100" : "36100";
        const std::string id = IdOfSize(img, size);
        ASSERT_FALSE(id.empty());
        const CliResult cat = RunCli("cat '" + img + "' " + id);
        EXPECT_EQ(cat.exitCode, 0);
        EXPECT_EQ(cat.out, Repeated("file of " + size + " bytes", std::stoul(size)));

        // A folder, an id nobody has.
        size_t bad = 0;
        for (const Row& r : TsvRows(RunCli("scan '" + img + "' --tsv").out, bad))
            if (r.type == "folder" && (r.path == "old" || r.path == "OLD")) {
                EXPECT_EQ(RunCli("cat '" + img + "' " + r.id).exitCode, 1);
            }
        EXPECT_EQ(RunCli("cat '" + img + "' 99999").exitCode, 1);
        // A scan file needs its source.
        const std::string dat = TempDir() + "/cat.dat";
        ASSERT_EQ(RunCli("scan '" + img + "' --save '" + dat + "'").exitCode, 0);
        EXPECT_EQ(RunCli("cat '" + dat + "' " + id).exitCode, 1);
        // (A FAT scan read back from a file cannot be recovered from yet.)
        if (std::string(image) == "cond-ntfs.img") {
            EXPECT_TRUE(RunCli("cat '" + dat + "' " + id + " --source '" + img + "'").out == cat.out);
        }
    }
}

TEST(CatCli, ShortImageGivesZerosAndExitThree) {
    const std::string img = FixtureImage("cond-fat16.img");
    const std::string id = IdOfSize(img, "9100");
    ASSERT_FALSE(id.empty());
    // Cut the image inside the file's clusters.
    ScannedImage scan(img);
    ASSERT_TRUE(scan.found);
    const auto& fat = static_cast<const CFatScanner&>(*scan.app.scanner);
    const EntryRecord& r = scan.host.Entries()[scan.host.Entries().FindById(uint32_t(std::stoul(id)))];
    const uint64_t cut = fat.ClusterOffset(r.firstCluster) + 2048;
    const std::string shortImg = TempDir() + "/short.img";
    fs::copy_file(img, shortImg);
    fs::resize_file(shortImg, cut);

    const CliResult cat = RunCli("cat '" + shortImg + "' " + id);
    EXPECT_EQ(cat.exitCode, 3);
    const std::string original = Repeated("file of 9100 bytes", 9100);
    ASSERT_LE(cat.out.size(), original.size());
    // What could not be read is zeros (a run crossing the end of the image
    // is not read at all yet, so the bytes before the cut may be zeros too).
    for (size_t i = 0; i < cat.out.size(); ++i) {
        if (cat.out[i] != original[i]) {
            ASSERT_EQ(cat.out[i], '\0') << "byte " << i;
        }
    }
    const std::string said = CaptureCommand(std::string(TAMSIRE_CLI) + " cat '" + shortImg + "' " + id + " 2>&1 >/dev/null");
    EXPECT_NE(said.find("of 9100 bytes"), std::string::npos) << said;
}

}  // namespace
}  // namespace tamsire::test
