// Recovery of the generated fixture images: every deleted file whose
// clusters were not reused comes back exactly as the fixture scripts wrote
// it (make-fat-fixtures.sh, make-ntfs-fixtures.sh).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

#include "RecoverTestSupport.h"

namespace tamsire::test {
namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The FAT fixtures fill each file with its own path, line after line. A
// deleted short name has lost its first letter ('X' now): there any letter
// of the written path is accepted.
bool SamePathBarLostLetters(const std::string& recovered, const std::string& written) {
    if (recovered.size() != written.size()) return false;
    const std::string r = Lower(recovered), w = Lower(written);
    for (size_t i = 0; i < r.size(); ++i) {
        const bool componentStart = i == 0 || r[i - 1] == '/';
        if (r[i] != w[i] && !(componentStart && r[i] == 'x')) return false;
    }
    return true;
}

class FatFixtureRecovery : public ::testing::TestWithParam<const char*> {};

TEST_P(FatFixtureRecovery, DeletedFilesComeBackAsWritten) {
    ScannedImage scan(FixtureImage(GetParam()));
    ASSERT_TRUE(scan.found);
    std::map<std::string, std::string> files;
    ASSERT_NO_FATAL_FAILURE(RecoverAllCleanly(scan, files));
    ASSERT_GE(files.size(), 3u);
    for (const auto& [path, content] : files) {
        SCOPED_TRACE(path);
        if (content.empty()) {  // a deleted empty file comes back empty
            const size_t index = scan.IndexOf(path);
            ASSERT_NE(index, EntryList::npos);
            EXPECT_EQ(scan.host.Entries()[index].size, 0u);
            continue;
        }
        const std::string line = content.substr(0, content.find('\n'));
        EXPECT_TRUE(SamePathBarLostLetters(path, line)) << "first line: " << line;
        EXPECT_EQ(content, Repeated(line, content.size()));
        // The size is the one the scan listed.
        const size_t index = scan.IndexOf(path);
        ASSERT_NE(index, EntryList::npos);
        EXPECT_EQ(content.size(), scan.host.Entries()[index].size);
    }
}

// The damaged variants too: differing FAT copies, a looping chain and a
// folder pointing at its ancestor, a zeroed boot sector.
INSTANTIATE_TEST_SUITE_P(Images, FatFixtureRecovery,
                         ::testing::Values("fat12.img", "fat16.img", "fat32.img", "fat12-fatdiff.img",
                                           "fat16-loops.img", "fat32-badboot.img"));

std::string Numbered(const char* format, int n) {
    char text[128];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

void ExpectFile(const std::map<std::string, std::string>& files, const std::string& path, const std::string& want) {
    SCOPED_TRACE(path);
    const auto it = files.find(path);
    ASSERT_NE(it, files.end());
    EXPECT_EQ(it->second.size(), want.size());
    EXPECT_TRUE(it->second == want);
}

TEST(NtfsFixtureRecovery, TreeImageDeletedFilesComeBackAsWritten) {
    ScannedImage scan(FixtureImage("ntfs-tree.img"));
    ASSERT_TRUE(scan.found);
    std::map<std::string, std::string> files;
    ASSERT_NO_FATAL_FAILURE(RecoverAllCleanly(scan, files));

    ExpectFile(files, "docs/reports/2023/gone-deep.txt", Repeated("deep and deleted", 5000));
    ExpectFile(files, "Ünïcödé ordner/gelöscht.txt", Repeated("weg", 777));
    ExpectFile(files, "del1/top.txt", Repeated("top", 1500));
    ExpectFile(files, "del1/sub/deep.txt", Repeated("deep", 10000));
    // Written into a compressed folder: stored as LZNT1 compression units.
    std::string packed;
    for (int i = 0; i < 3000; ++i) packed += "another compressible line\n";
    ExpectFile(files, "cz/packed-deleted.txt", packed);
    for (int i = 1; i <= 400; ++i)
        if (i % 4 != 0)
            ExpectFile(files, Numbered("bigdir/file-with-a-rather-long-name-%03d.txt", i),
                       Repeated(Numbered("%03d", i), 100));
    for (int i = 1; i <= 12; ++i)
        if (i % 3 != 0)
            ExpectFile(files, Numbered("bigdir/subfolder-with-a-long-name-%02d/inner.txt", i),
                       Repeated(Numbered("%02d", i), 2000));
    // The orphan's folder record went to another file: it sits in a placeholder.
    bool orphan = false;
    for (const auto& [path, content] : files)
        if (path.starts_with("Lost Folder(s)/Folder ") && path.ends_with("/orphan.dat")) {
            orphan = true;
            EXPECT_EQ(content, Repeated("orphan", 3000));
        }
    EXPECT_TRUE(orphan);
}

TEST(NtfsFixtureRecovery, SmallClusterImageDeletedFilesComeBackAsWritten) {
    ScannedImage scan(FixtureImage("ntfs-small.img"));
    ASSERT_TRUE(scan.found);
    const std::string out = TempDir();
    const RecoverResult result = scan.Recover(out);
    ASSERT_TRUE(result.ran);
    EXPECT_EQ(result.failed, 0u);
    const auto files = FilesBelow(out);
    EXPECT_EQ(files.size(), 180u);
    for (int i = 1; i <= 150; ++i) {
        if (i % 5 == 0)
            ExpectFile(files, Numbered("alpha/alpha-entry-with-a-long-name-%03d.dat", i),
                       Repeated(Numbered("a%03d", i), 700));
        ExpectFile(files, Numbered("beta/beta-entry-with-a-long-name-%03d.dat", i), Repeated(Numbered("b%03d", i), 300));
    }
}

}  // namespace
}  // namespace tamsire::test
