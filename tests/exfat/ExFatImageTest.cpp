// Scans, scan files and recovery on exFAT volumes made by mkfs.exfat and
// exfat-fuse (tests/fixtures/make-exfat-fixtures.sh), cross-checked with
// The Sleuth Kit and with the bytes the script wrote.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "exfat/ExFatScanner.h"
#include "recover/RecoverTestSupport.h"
#include "scan/TextUtil.h"
#include "scanfile/ScanFileLayout.h"
#include "scanfile/ScanInfo.h"
#include "support/Fixtures.h"

namespace tamsire::test {
namespace {

const std::string kLong = std::string(251, 'L') + ".txt";

std::string Tsv(const std::string& args) {
    const CliResult result = RunCli(args + " --tsv");
    EXPECT_EQ(result.exitCode, 0) << args;
    return result.out;
}

// "path|deleted|type|size" of every entry but the root.
std::set<std::string> Rows(const std::string& tsv) {
    std::set<std::string> rows;
    const auto lines = SplitText(tsv, '\n');
    for (size_t i = 2; i < lines.size(); ++i) {
        const auto c = SplitText(lines[i], '\t');
        if (c.size() >= 10) rows.insert(c[9] + "|" + c[3] + "|" + c[2] + "|" + c[4]);
    }
    return rows;
}

TEST(ExFatImage, TreeHoldsExistingFoldersAndEveryDeletedEntry) {
    ScannedImage scan(FixtureImage("exfat-tree.img"));
    ASSERT_TRUE(scan.found);
    ASSERT_TRUE(scan.app.ExFatActive());
    const std::set<std::string> rows = Rows(Tsv("scan '" + FixtureImage("exfat-tree.img") + "'"));
    const char* const expected[] = {
        "docs|0|folder|0",
        "docs/reports/2023|0|folder|0",
        "docs/reports/2023/gone-deep.txt|1|file|5000",
        "Ünïcödé ordner|0|folder|0",
        "Ünïcödé ordner/gelöscht.txt|1|file|7777",
        "empty-deleted.txt|1|file|0",
        "fragmented.bin|1|file|20000",
        "victim.txt|1|file|6000",
        "del1|1|folder|0",
        "del1/top.txt|1|file|1500",
        "del1/sub/subsub|1|folder|0",
        "del1/sub/subsub/deeper.txt|1|file|9000",
        "bigdir/file-with-a-rather-long-name-119.txt|1|file|100",
    };
    for (const char* row : expected) EXPECT_TRUE(rows.count(row)) << row;
    EXPECT_TRUE(rows.count(kLong + "|1|file|64"));
    // Existing files are walked over, never listed.
    for (const std::string& row : rows) {
        EXPECT_EQ(row.find("q1.txt"), std::string::npos);
        EXPECT_EQ(row.find("reuser.txt"), std::string::npos);
        EXPECT_EQ(row.find("-120.txt"), std::string::npos);
    }
    // Log rows as on FAT: the FAT load, the tree, the second pass, the end.
    const auto& logRows = scan.host.rows;
    ASSERT_GE(logRows.size(), 4u);
    EXPECT_EQ(ToUtf8(logRows[0].text), "Loading FAT 1");
    EXPECT_EQ(ToUtf8(logRows[1].activity), "Creating directory tree");
    EXPECT_EQ(logRows.back().code, 0);
}

// The deleted entries fls lists are ours, with the same sizes.
TEST(ExFatImage, DeletedEntriesMatchTheSleuthKit) {
    if (CaptureCommand("command -v fls").empty()) GTEST_SKIP() << "fls (sleuthkit) not installed";
    for (const char* name : {"exfat-tree.img", "exfat-512.img"}) {
        const std::string image = FixtureImage(name);
        std::set<std::string> ours, theirs;
        for (const std::string& row : Rows(Tsv("scan '" + image + "'")))
            if (row.find("|1|") != std::string::npos) ours.insert(row.substr(0, row.find('|')));
        for (const std::string& line : SplitText(CaptureCommand("fls -r -d -p '" + image + "'"), '\n')) {
            const size_t tab = line.find('\t');
            if (tab != std::string::npos) theirs.insert(line.substr(tab + 1));
        }
        EXPECT_EQ(ours, theirs) << name;
        // Sizes: fls -l gives the size in its seventh column.
        std::map<std::string, std::string> sizes;
        for (const std::string& line : SplitText(CaptureCommand("fls -r -d -p -l '" + image + "'"), '\n')) {
            const auto cols = SplitText(line, '\t');
            if (cols.size() >= 7 && line.rfind("r/r", 0) == 0) sizes[cols[1]] = cols[6];
        }
        for (const std::string& row : Rows(Tsv("scan '" + image + "'"))) {
            const auto parts = SplitText(row, '|');
            if (parts[1] == "1" && parts[2] == "file") {
                EXPECT_EQ(sizes[parts[0]], parts[3]) << parts[0];
            }
        }
    }
}

TEST(ExFatImage, RecoveredBytesAreTheOnesWritten) {
    ScannedImage scan(FixtureImage("exfat-tree.img"));
    ASSERT_TRUE(scan.found);
    const std::string out = TempDir() + "/out";
    ASSERT_TRUE(Shell("mkdir -p '" + out + "'"));
    const RecoverResult result = scan.Recover(out);
    ASSERT_TRUE(result.ran);
    const auto files = FilesBelow(out);
    const std::map<std::string, std::string> expected = {
        {"docs/reports/2023/gone-deep.txt", Repeated("deep and deleted", 5000)},
        {"Ünïcödé ordner/gelöscht.txt", Repeated("weg", 7777)},
        {"empty-deleted.txt", ""},
        {"del1/top.txt", Repeated("top", 1500)},
        {"del1/sub/deep.txt", Repeated("deep", 10000)},
        {"del1/sub/subsub/deeper.txt", Repeated("deeper", 9000)},
        {"bigdir/file-with-a-rather-long-name-001.txt", Repeated("001", 100)},
        {"bigdir/file-with-a-rather-long-name-119.txt", Repeated("119", 100)},
    };
    for (const auto& [path, bytes] : expected) {
        auto it = files.find(path);
        ASSERT_NE(it, files.end()) << path;
        EXPECT_EQ(Md5(it->second), Md5(bytes)) << path;
    }
    // The 255-unit name is written shortened (room for a collision suffix).
    size_t longNames = 0;
    for (const auto& [path, bytes] : files)
        if (path.rfind("LLLLLLLLLL", 0) == 0 && bytes == Repeated("long", 64)) ++longNames;
    EXPECT_EQ(longNames, 1u);
    // The newer docs/reuser.txt took victim.txt's clusters: recovered, but
    // said to be possibly overwritten, and it holds the newer words.
    const auto overwritten = RowsWithStatus(scan.host, Text(u"May be overwritten"));
    ASSERT_EQ(overwritten.size(), 1u);
    EXPECT_NE(overwritten[0].find("victim.txt"), std::string::npos);
    EXPECT_EQ(files.at("victim.txt"), Repeated("the newer file's words", 6000));
}

TEST(ExFatImage, ScanFileRoundTripAndRecoveryFromIt) {
    const std::string image = FixtureImage("exfat-tree.img");
    const std::string dat = TempDir() + "/tree.DAT";
    const std::string scanned = Tsv("scan '" + image + "' --save '" + dat + "'");
    // With its source, the conditions are worked out as the scan did.
    EXPECT_EQ(Tsv("open '" + dat + "' --source '" + image + "'"), scanned);

    // Its own header: found at 128, and taken for neither FAT nor NTFS.
    ScanHeaderBytes header{};
    const std::string bytes = ReadWhole(dat);
    ASSERT_GE(bytes.size(), header.size());
    std::copy_n(bytes.begin(), header.size(), header.begin());
    EXPECT_EQ(DetectScanFileKind(header), ScanFileKind::ExFat);
    EXPECT_EQ(bytes.compare(kExFatMagicOffset, kExFatMagic.size(), kExFatMagic), 0);

    // Recovery from the reopened scan needs the stream fields it kept.
    const std::string out = TempDir() + "/from-dat";
    const CliResult recovered = RunCli("recover '" + dat + "' --source '" + image + "' --all --to '" + out + "'");
    EXPECT_TRUE(recovered.exitCode == 0 || recovered.exitCode == 3) << recovered.out;  // 3: victim.txt warned
    const auto files = FilesBelow(out);
    ASSERT_TRUE(files.count("del1/sub/deep.txt"));
    EXPECT_EQ(files.at("del1/sub/deep.txt"), Repeated("deep", 10000));
    EXPECT_EQ(files.at("docs/reports/2023/gone-deep.txt"), Repeated("deep and deleted", 5000));
}

// A fresh volume with nothing deleted on it shows its root and says so, as
// FAT and NTFS volumes do, instead of failing.
TEST(ExFatImage, EmptyVolumeShowsItsRoot) {
    if (CaptureCommand("command -v mkfs.exfat").empty()) GTEST_SKIP() << "mkfs.exfat is not installed";
    const std::string image = TempDir() + "/empty.img";
    ASSERT_EQ(std::system(("truncate -s 8M '" + image + "' && mkfs.exfat '" + image + "' >/dev/null").c_str()), 0);
    const CliResult result = RunCli("scan --tsv '" + image + "'");
    EXPECT_EQ(result.exitCode, 0) << result.out;
    const auto lines = SplitText(result.out, '\n');
    ASSERT_GE(lines.size(), 2u) << result.out;
    EXPECT_EQ(lines[1].rfind("0\t4294967295\tfolder\t0\t", 0), 0u) << result.out;
}

}  // namespace
}  // namespace tamsire::test
