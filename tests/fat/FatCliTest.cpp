// The command-line tool on FAT volumes: the bundled sample and an invalid one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/Fixtures.h"

namespace tamsire::test {
namespace {

// getline drops each newline, and a final newline adds no empty line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The columns of a TSV row that do not depend on the clock or the layout.
std::string Row(const std::string& type, int deleted, uint64_t size, const std::string& path) {
    return type + "\t" + std::to_string(deleted) + "\t" + std::to_string(size) + "\t" + path;
}

// Keeps type, deleted, size and path, columns 2, 3, 4 and 9 of the header checked below, so the
// compared rows leave out clock-dependent columns. A row of only nine fields gets an empty tenth,
// its path. A line with fewer than ten fields is returned whole.
std::string Project(const std::string& line) {
    std::vector<std::string> cols;
    std::istringstream in(line);
    for (std::string col; std::getline(in, col, '\t');) cols.push_back(col);
    if (cols.size() == 9) cols.emplace_back();  // the root's empty path
    if (cols.size() < 10) return line;
    return cols[2] + "\t" + cols[3] + "\t" + cols[4] + "\t" + cols[9];
}

// The sample is unpacked from the gzipped copy under TAMSIRE_SAMPLES into the test's own temporary
// directory.
TEST(FatCli, ScansTheBundledSample) {
    const std::string image = TempDir() + "/sample-fat16.img";
    const std::string unpack =
        "gzip -dc '" + std::string(TAMSIRE_SAMPLES) + "/sample-fat16.img.gz' > '" + image + "'";
    ASSERT_EQ(std::system(unpack.c_str()), 0);
    const CliResult result = RunCli("scan '" + image + "' --tsv");
    ASSERT_EQ(result.exitCode, 0);
    const auto lines = Lines(result.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "id\tparent_id\ttype\tdeleted\tsize\tfile_id\tmodified\tcreated\taccessed\tpath\tcondition");
    std::vector<std::string> rows;
    for (size_t i = 1; i < lines.size(); ++i) rows.push_back(Project(lines[i]));
    const std::string expected[] = {
        Row("folder", 0, 0, ""),
        Row("folder", 0, 0, "Documents"),
        Row("folder", 0, 0, "Documents/Old Letters"),
        Row("file", 1, 3100, "Documents/Old Letters/letter-to-bob.txt"),
        Row("folder", 0, 0, "Photos"),
        Row("folder", 0, 0, "Photos/Edited"),
        Row("file", 1, 52000, "Photos/holiday-002.jpg"),
        Row("folder", 0, 0, "Projects"),
        Row("file", 1, 9000, "Xudget.xls"),  // budget.xls: no long name, first letter lost, case bits kept
        Row("folder", 1, 0, "Projects/Xamsire"),
        Row("file", 1, 200, "Projects/Xamsire/Makefile"),
        Row("folder", 1, 0, "Projects/Xamsire/Xrc"),
        Row("file", 1, 4000, "Projects/Xamsire/Xrc/Xain.c"),
    };
    // Compared as vectors, so the tool must list the rows in this order.
    EXPECT_EQ(rows, std::vector<std::string>(std::begin(expected), std::end(expected)));
    // A deleted file keeps its modification time; FAT16 shows no access date.
    for (size_t i = 1; i < lines.size(); ++i)
        if (lines[i].find("letter-to-bob.txt") != std::string::npos) {
            // Modified and created both read 15-03-2024 10:20:30, and accessed is dashes.
            EXPECT_NE(lines[i].find("\t15-03-2024 10:20:30\t15-03-2024 10:20:30\t--------\t"), std::string::npos);
        }
}

TEST(FatCli, AnInvalidVolumeExitsWithTwo) {
    // One MiB of zero bytes: the scan must exit with 2 and print nothing.
    const std::string image = TempDir() + "/zeros.img";
    std::ofstream(image, std::ios::binary) << std::string(1 << 20, '\0');
    const CliResult result = RunCli("scan '" + image + "' --tsv");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.out.empty());
}

}  // namespace
}  // namespace tamsire::test
