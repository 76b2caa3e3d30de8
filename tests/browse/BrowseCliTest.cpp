// The command-line side: --find and the mask options on a scanned FAT16 image.

#include <gtest/gtest.h>

#include <sstream>

#include "support/Fixtures.h"

namespace tamsire {
namespace {

using test::FixtureImage;
using test::RunCli;

// The path column (the tenth) of --tsv output, header left out.
std::vector<std::string> Paths(const std::string& tsv) {
    // Skips the header with the first getline, then for each row steps past nine tabs to reach the
    // tenth column; a row with fewer than nine tabs yields an empty string, which is also the
    // value the expectations below use for the root row.
    std::vector<std::string> paths;
    std::istringstream in(tsv);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        size_t start = 0;
        // Each pass moves start just after the next tab, so after nine passes it points at the
        // first character of the path; once a tab is missing, start stays npos and the loop ends
        // early.
        for (int column = 0; column < 9 && start != std::string::npos; ++column) {
            start = line.find('\t', start);
            if (start != std::string::npos) ++start;
        }
        // With no tab after the path, end is npos and substr takes the rest of the line.
        const size_t end = start == std::string::npos ? start : line.find('\t', start);
        paths.push_back(start == std::string::npos ? std::string() : line.substr(start, end - start));
    }
    return paths;
}

// Scans the fixture image with TSV output and the given options, fails the test on a non-zero exit
// code and returns the path column; the image path is single-quoted for the shell.
std::vector<std::string> ScanWith(const std::string& options) {
    const std::string image = FixtureImage("fat16.img");
    const test::CliResult result = RunCli("scan '" + image + "' --tsv " + options);
    EXPECT_EQ(result.exitCode, 0) << options;
    return Paths(result.out);
}

using PathList = std::vector<std::string>;

// Matches come in the scan's list order, not sorted by path, and without --match-case the
// lower-case x of the pattern matches the upper-case X of each name.
TEST(BrowseCli, FindPrintsEveryMatchInListOrder) {
    // Short names carry Windows' lower-case bits: they are found as shown.
    EXPECT_EQ(ScanWith("--find 'x*'"), (PathList{"Nest/Inner/Deeper/Xone.txt", "Xudget.xls", "Nest/Old stuff/Xeadme.md",
                                          "Nest/Old stuff/Older/Xncient.txt"}));
    EXPECT_EQ(ScanWith("--find '*.txt'"), (PathList{"Nest/Inner/Deeper/Xone.txt", "Nest/Old stuff/Older/Xncient.txt"}));
    EXPECT_EQ(ScanWith("--find '*.TXT'"), PathList{});  // the extension is compared exactly
    EXPECT_EQ(ScanWith("--find 'x?ne.txt'"), PathList{"Nest/Inner/Deeper/Xone.txt"});
    // With --match-case the lower-case x no longer matches the X of Xone.txt.
    EXPECT_EQ(ScanWith("--find 'x?ne.txt' --match-case"), PathList{});
    EXPECT_EQ(ScanWith("--find root"), PathList{""});
    EXPECT_EQ(ScanWith("--find '*'"), PathList{});
}

// Each passing file is followed by the folders on its path that are not yet listed, outermost
// first, and the root row comes first.
TEST(BrowseCli, MaskKeepsFilesAndTheirFolders) {
    EXPECT_EQ(ScanWith("--mask '*.txt;*.doc'"),
              (PathList{"", "Nest/Inner/Deeper/Xone.txt", "Nest", "Nest/Inner", "Nest/Inner/Deeper", "Übersicht.doc",
                      "Nest/Old stuff/Older/Xncient.txt", "Nest/Old stuff", "Nest/Old stuff/Older"}));
    EXPECT_EQ(ScanWith("--mask '*.TXT;*.doc' --match-case"), PathList({"", "Übersicht.doc"}));
    EXPECT_EQ(ScanWith("--deleted-only --size-from 3 --size-upto 5"),
              (PathList{"", "Nest/Inner/Deeper/Xone.txt", "Nest", "Nest/Inner", "Nest/Inner/Deeper"}));
    EXPECT_EQ(ScanWith("--between 2023-05-18 2024-05-17 --date-kind modified"), PathList{""});
    EXPECT_EQ(ScanWith("--between 2023-05-17 2023-05-17 --date-kind modified --mask '*.xls'"),
              (PathList{"", "Xudget.xls"}));
    // A mask and Find together: Find searches the masked list.
    EXPECT_EQ(ScanWith("--mask '*.TXT' --find 'Nest'"), PathList{"Nest"});
}

// Every command names a path that does not exist, so the exit codes show the options are checked
// before any scan is attempted; the last two checks accept any non-zero code.
TEST(BrowseCli, RefusesBadMaskOptionsBeforeScanning) {
    EXPECT_EQ(RunCli("scan /nonexistent --size-upto 0").exitCode, 1);
    EXPECT_EQ(RunCli("scan /nonexistent --size-from 2 --size-upto 1").exitCode, 1);
    EXPECT_EQ(RunCli("scan /nonexistent --between 2024-02-30 2024-03-01").exitCode, 1);
    EXPECT_NE(RunCli("scan /nonexistent --days 3 --months 2").exitCode, 0);
    EXPECT_NE(RunCli("scan /nonexistent --date-kind written").exitCode, 0);
}

}  // namespace
}  // namespace tamsire
