// Every deleted entry that The Sleuth Kit's `fls -r -d -p -l` lists in a
// fixture image must be listed by `tamsire scan --tsv` with the same MFT
// record number, name and (for files) size.
//
// Expected differences, left out of the comparison:
//  - Alternate data streams ("mult1.dat:ADS"): the scanner lists files, not
//    their streams.
//  - fls's virtual "$OrphanFiles/OrphanFile-N" entries: records with no file
//    name (the reserved records 16 to 23, for one); without a name there is
//    nothing to list.
//  - fls puts named orphans in "$OrphanFiles/NAME"; the scanner puts them in
//    "Lost Folder(s)/Folder N/NAME". Only the name is compared.
//  - Folder sizes: fls shows the size of the folder's index, the scanner 0.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/Fixtures.h"

namespace tamsire::test {
namespace {

struct Listed {
    uint32_t record = 0;
    std::string name;  // last path component
    uint64_t size = 0;
    bool folder = false;
    std::string line;
};



std::string LastComponent(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<Listed> FlsDeleted(const std::string& image) {
    std::vector<Listed> out;
    std::istringstream lines(CaptureCommand("fls -r -d -p -l '" + image + "' 2>/dev/null"));
    std::string line;
    while (std::getline(lines, line)) {
        const auto cols = SplitText(line, '\t');
        if (cols.size() < 7) continue;
        // "-/r * 29-128-3:" then the path.
        const std::string& head = cols[0];
        const size_t star = head.find("* ");
        if (star == std::string::npos) continue;
        const std::string inode = head.substr(star + 2, head.size() - star - 3);
        const std::string path = cols[1];
        const std::string name = LastComponent(path);
        if (name.find(':') != std::string::npos) continue;                  // a data stream
        if (path.rfind("$OrphanFiles/OrphanFile-", 0) == 0) continue;       // no name on disk
        Listed e;
        e.record = uint32_t(std::stoul(inode.substr(0, inode.find('-'))));
        e.name = name;
        e.size = std::stoull(cols[6]);
        e.folder = head.rfind("-/d", 0) == 0 || head.rfind("d/d", 0) == 0;
        e.line = line;
        out.push_back(e);
    }
    return out;
}

// record -> (name, size, type) rows of `tamsire scan --tsv`.
std::multimap<uint32_t, std::vector<std::string>> ScannerRows(const std::string& image) {
    std::multimap<uint32_t, std::vector<std::string>> rows;
    const auto result = RunCli("scan --tsv '" + image + "'");
    EXPECT_EQ(result.exitCode, 0) << image;
    std::istringstream lines(result.out);
    std::string line;
    std::getline(lines, line);  // header
    while (std::getline(lines, line)) {
        const auto cols = SplitText(line, '\t');
        if (cols.size() < 10) continue;
        rows.emplace(uint32_t(std::stoul(cols[0])), cols);
    }
    return rows;
}

TEST(NtfsTskCrossCheck, EveryDeletedEntryOfFlsIsListedWithItsSize) {
    if (CaptureCommand("command -v fls").empty()) GTEST_SKIP() << "The Sleuth Kit's fls is not installed";
    for (const char* fixture : {"dftt/7-ntfs-undel.dd", "ntfs-tree.img", "ntfs-small.img", "ntfs-4k.img", "ntfs-64k.img",
                                 "ntfs-extension.img"}) {
        const std::string image = FixtureImage(fixture);
        const auto listed = FlsDeleted(image);
        ASSERT_FALSE(listed.empty()) << fixture;
        const auto rows = ScannerRows(image);
        for (const Listed& e : listed) {
            bool match = false;
            auto [first, last] = rows.equal_range(e.record);
            for (auto it = first; it != last && !match; ++it) {
                const auto& cols = it->second;
                if (LastComponent(cols[9]) != e.name || cols[3] != "1") continue;
                EXPECT_EQ(cols[2], e.folder ? "folder" : "file") << e.line;
                if (!e.folder) {
                    EXPECT_EQ(cols[4], std::to_string(e.size)) << e.line;
                }
                match = true;
            }
            EXPECT_TRUE(match) << fixture << ": not listed as deleted: " << e.line;
        }
    }
}

}  // namespace
}  // namespace tamsire::test
