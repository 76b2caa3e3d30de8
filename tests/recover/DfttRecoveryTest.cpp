// The two DFTT undelete images, with the MD5 values their documentation gives.
#include <gtest/gtest.h>

#include "RecoverTestSupport.h"

namespace tamsire::test {
namespace {

struct Expected {
    const char* path;
    const char* md5;
};

TEST(DfttRecovery, NtfsEveryDeletedFileHasItsDocumentedMd5) {
    ScannedImage scan(FixtureImage("dftt/7-ntfs-undel.dd"));
    ASSERT_TRUE(scan.found);
    std::map<std::string, std::string> files;
    ASSERT_NO_FATAL_FAILURE(RecoverAllCleanly(scan, files));
    static const Expected kTable[] = {
        {"res1.dat", "9036637712b491904cd0bfbdbe648453"},         // resident
        {"sing1.dat", "59b20779f69ff9f0ac5fcd2c38835a79"},        // one cluster
        {"mult1.dat", "ffd27bd782bdce67750b6b9ee069d2ef"},        // several clusters
        {"frag1.dat", "7a3bc5b763bef201202108f4ba128149"},        // two fragments
        {"frag2.dat", "0e80ab84ef0087e60dfc67b88a1cf13e"},        // three, frag1 in between
        {"dir1/mult2.dat", "59cf0e9cd107bc1e75afb7374f6e05bb"},   // in a deleted folder
        {"dir1/dir2/frag3.dat", "21121699487f3fbbdb9a4b3391b6d3e0"},
        {"Lost Folder(s)/Folder 37/sing2.dat", "c229626f6a71b167ad7e50c4f2fccdb1"},  // folder record reused
    };
    for (const Expected& e : kTable) {
        SCOPED_TRACE(e.path);
        ASSERT_TRUE(files.count(e.path));
        EXPECT_EQ(Md5(files.at(e.path)), e.md5);
    }
}

// The documentation also lists a named stream of mult1.dat.
TEST(DfttRecovery, NtfsNamedStreamOnRequest) {
    ScannedImage scan(FixtureImage("dftt/7-ntfs-undel.dd"));
    ASSERT_TRUE(scan.found);
    const std::string out = TempDir();
    RecoverRequest request;
    request.scope = RecoverScope::All;
    request.destination = out;
    request.namedStreams = true;
    const RecoverResult result = RecoverEntries(scan.host, request);
    EXPECT_EQ(result.recovered, 8u);
    EXPECT_EQ(result.streams, 1u);
    const auto files = FilesBelow(out);
    EXPECT_EQ(files.size(), 9u);
    ASSERT_TRUE(files.count("mult1.dat:ADS"));
    EXPECT_EQ(Md5(files.at("mult1.dat:ADS")), "ba1b9eedb1c091ddca253d35dde8f616");
    EXPECT_EQ(Md5(files.at("mult1.dat")), "ffd27bd782bdce67750b6b9ee069d2ef");
}

// FAT keeps no chain for a deleted file: its data is read from the first
// cluster on, over the clusters free now. Files written in one piece come
// back whole; the fragmented ones of this image interleave with other
// deleted files, so they give the values the documentation lists for a
// tool that reads consecutive clusters (as tsk_recover does too).
TEST(DfttRecovery, FatContiguousFilesHaveTheirDocumentedMd5) {
    ScannedImage scan(FixtureImage("dftt/6-fat-undel.dd"));
    ASSERT_TRUE(scan.found);
    const std::string out = TempDir();
    ASSERT_TRUE(scan.Recover(out).ran);
    const auto files = FilesBelow(out);
    // Short names only: the first letter of a deleted name is lost ('X').
    static const Expected kTable[] = {
        {"Xing.dat", "59b20779f69ff9f0ac5fcd2c38835a79"},        // sing.dat
        {"Xult1.dat", "ffd27bd782bdce67750b6b9ee069d2ef"},       // mult1.dat
        {"Xir1/Xult2.dat", "59cf0e9cd107bc1e75afb7374f6e05bb"},  // dir1/mult2.dat
        {"Xrag1.dat", "c4f3b9a0f17d464f4fc61b94ecf6cc21"},       // frag1.dat, consecutive clusters
        {"Xrag2.dat", "965370acfa85aa7e26ab04bbd45cdcae"},
        {"Xir1/Xir2/Xrag3.dat", "a7a14ac62f79fdea4056ed5e8bcf97ef"},
    };
    for (const Expected& e : kTable) {
        SCOPED_TRACE(e.path);
        ASSERT_TRUE(files.count(e.path));
        EXPECT_EQ(Md5(files.at(e.path)), e.md5);
    }
}

}  // namespace
}  // namespace tamsire::test
