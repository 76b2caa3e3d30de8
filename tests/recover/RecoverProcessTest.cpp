// Recovery as a process: what it writes for Recover Selected and Recover
// All, the file filter, its log rows and counter, Stop, times, and a full
// destination.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "RecoverTestSupport.h"
#include "recover/RecoverTexts.h"
#include "scan/Strings.h"
#include "scan/TextUtil.h"

namespace tamsire::test {
namespace {

namespace fs = std::filesystem;

// Digest of each file Recover All writes from the NTFS fixture, keyed by its path relative to the
// destination. The Stop and full-destination tests check any files they find against it.
const std::map<std::string, std::string> kNtfsMd5 = {
    {"res1.dat", "9036637712b491904cd0bfbdbe648453"},
    {"sing1.dat", "59b20779f69ff9f0ac5fcd2c38835a79"},
    {"mult1.dat", "ffd27bd782bdce67750b6b9ee069d2ef"},
    {"frag1.dat", "7a3bc5b763bef201202108f4ba128149"},
    {"frag2.dat", "0e80ab84ef0087e60dfc67b88a1cf13e"},
    {"dir1/mult2.dat", "59cf0e9cd107bc1e75afb7374f6e05bb"},
    {"dir1/dir2/frag3.dat", "21121699487f3fbbdb9a4b3391b6d3e0"},
    {"Lost Folder(s)/Folder 37/sing2.dat", "c229626f6a71b167ad7e50c4f2fccdb1"},
};

std::string NtfsImage() { return FixtureImage("dftt/7-ntfs-undel.dd"); }

TEST(RecoverProcess, SelectedWritesTheMarkedFolderWithItsPathFromRoot) {
    ScannedImage scan(NtfsImage());
    ASSERT_TRUE(scan.found);
    const size_t dir2 = scan.IndexOf("dir1/dir2");
    ASSERT_NE(dir2, EntryList::npos);
    scan.host.Entries()[dir2].markState = kMarked;  // marks cover the subtree
    const std::string out = TempDir();
    const RecoverResult result = scan.Recover(out, RecoverScope::Selected);
    // Only frag3.dat lies below dir1/dir2, so one file is written. It lands under both folder
    // names even though dir1 was not marked, so the path from the volume root is kept.
    EXPECT_EQ(result.recovered, 1u);
    const auto files = FilesBelow(out);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(Md5(files.at("dir1/dir2/frag3.dat")), kNtfsMd5.at("dir1/dir2/frag3.dat"));
}

TEST(RecoverProcess, NothingMarkedIsToldAndStartsNoProcess) {
    ScannedImage scan(NtfsImage());
    const size_t rows = scan.host.rows.size();
    // With nothing marked, Selected recovery shows one message and adds no log row, so the row
    // count taken before stays the same.
    const RecoverResult result = scan.Recover(TempDir(), RecoverScope::Selected);
    EXPECT_FALSE(result.ran);
    ASSERT_EQ(scan.host.messages.size(), 1u);
    EXPECT_EQ(scan.host.messages[0], Text(recovertext::kNothingToRecover));
    EXPECT_EQ(scan.host.rows.size(), rows);
}

TEST(RecoverProcess, FileFilterIncludesOrExcludesByName) {
    struct Case {
        FilterMode mode;
        std::vector<std::u16string> texts;
        std::vector<std::string> files;
    };
    // Matching uses the name alone and ignores case: RES1.DAT keeps res1.dat, and frag* keeps
    // frag3.dat inside dir1/dir2. In the exclude case *1.dat drops res1, sing1, mult1 and frag1,
    // and frag* drops frag2 and frag3, leaving sing2 and mult2.
    const std::vector<Case> cases = {
        {FilterMode::Include, {u"frag*", u"RES1.DAT"}, {"dir1/dir2/frag3.dat", "frag1.dat", "frag2.dat", "res1.dat"}},
        {FilterMode::Exclude, {u"*1.dat", u"frag*"}, {"Lost Folder(s)/Folder 37/sing2.dat", "dir1/mult2.dat"}},
    };
    for (const Case& c : cases) {
        ScannedImage scan(NtfsImage());
        FileFilter filter;
        for (const auto& t : c.texts) filter.Add(t);
        filter.SetMode(c.mode);
        const std::string out = TempDir();
        ASSERT_TRUE(scan.Recover(out, RecoverScope::All, &filter).ran);
        std::vector<std::string> names;
        // FilesBelow returns a std::map, so names come in byte order. That is why the Lost
        // Folder(s) path, which starts with an upper-case letter, comes before dir1.
        for (const auto& [path, content] : FilesBelow(out)) names.push_back(path);
        EXPECT_EQ(names, c.files);
        // Only the folders the kept files need.
        EXPECT_FALSE(fs::exists(fs::path(out) / "$Extend"));
    }
}

TEST(RecoverProcess, RowsCounterFlagsAndTimes) {
    ScannedImage scan(NtfsImage());
    const size_t before = scan.host.rows.size();
    const std::string out = TempDir();
    const RecoverResult result = scan.Recover(out);
    EXPECT_EQ(result.recovered, 8u);
    const auto& rows = scan.host.rows;
    ASSERT_GE(rows.size(), before + 4);
    EXPECT_EQ(rows[before].activity, Text(recovertext::kRecoveringFiles));
    EXPECT_EQ(rows[before].text, LoadString(IDS_PROCESS_STARTED));
    EXPECT_EQ(rows[before + 1].text, FromUtf8(out));
    EXPECT_EQ(rows.back().text, LoadString(IDS_PROCESS_COMPLETED));
    EXPECT_EQ(rows.back().code, kLogCompleted);
    // The caption gives the count, then recovered of total files and their size in MB to one
    // decimal. The fixture's files are small enough that both sizes show as 0.0.
    EXPECT_EQ(scan.host.caption, u"8 " + LoadString(IDS_FILES_RECOVERED) + u" (8 of 8 files, 0.0 of 0.0 MB)");
    EXPECT_EQ(scan.app.m_bRecovering, 0);
    EXPECT_EQ(scan.app.m_bBusy, 0);
    EXPECT_TRUE(scan.app.m_bScanPresent);

    // The modification time of the record comes back (NTFS: 100 ns units from 1601).
    const EntryRecord& res1 = scan.host.Entries()[scan.IndexOf("res1.dat")];
    // Subtracting the 1601-to-1970 offset gives Unix time in 100 ns units. For example,
    // 12345678901 splits into 1234 seconds and 5678901 × 100 = 567890100 ns in the checks below.
    const uint64_t unix100ns = res1.modified.AsFileTime() - 116444736000000000ULL;
    struct stat st{};
    ASSERT_EQ(::stat((out + "/res1.dat").c_str(), &st), 0);
    EXPECT_EQ(uint64_t(st.st_mtim.tv_sec), unix100ns / 10000000);
    EXPECT_EQ(uint64_t(st.st_mtim.tv_nsec), unix100ns % 10000000 * 100);
    ASSERT_EQ(::stat((out + "/dir1").c_str(), &st), 0);
    // A folder made now would carry the current time, so a value below this bound shows the
    // folder's time was set from the image.
    EXPECT_LT(st.st_mtim.tv_sec, 1100000000);  // 2004, not today
}

TEST(RecoverProcess, StopLeavesOnlyCompleteFilesAndAnAbortedRow) {
    ScannedImage scan(NtfsImage());
    // The stop is set three pumps past the host's current count, so the run ends partway. The
    // checks then hold only that fewer than eight files exist, that their count equals
    // result.recovered and that each matches its digest.
    scan.host.stopAfterPumps = scan.host.pumps + 3;
    const std::string out = TempDir();
    const RecoverResult result = scan.Recover(out);
    EXPECT_TRUE(result.aborted);
    const auto files = FilesBelow(out);
    EXPECT_LT(files.size(), 8u);
    EXPECT_EQ(files.size(), result.recovered);
    for (const auto& [path, content] : files) EXPECT_EQ(Md5(content), kNtfsMd5.at(path)) << path;
    EXPECT_EQ(scan.host.rows.back().code, kLogAborted);
    EXPECT_EQ(scan.app.m_bRecovering, 0);
}

// A destination that fills up: the file that did not fit is reported and
// removed, the process ends as failed, and what is there is complete.
TEST(RecoverProcess, FullDestinationRemovesThePartialFile) {
    const std::string mnt = TempDir();
    // An 8 KiB tmpfs cannot hold every recovered file. When mounting is not allowed here, the test
    // is skipped rather than failed.
    if (!Shell("mount -t tmpfs -o size=8k tamsire-test '" + mnt + "'")) GTEST_SKIP() << "cannot mount a tmpfs here";
    ScannedImage scan(NtfsImage());
    const RecoverResult result = scan.Recover(mnt);
    const auto files = FilesBelow(mnt);
    // The files are read before unmounting, because what was written to the tmpfs is gone once it
    // is unmounted.
    Shell("umount '" + mnt + "'");
    EXPECT_GE(result.failed, 1u);
    EXPECT_LT(result.recovered, 8u);
    EXPECT_EQ(files.size(), result.recovered);
    for (const auto& [path, content] : files) EXPECT_EQ(Md5(content), kNtfsMd5.at(path)) << path;
    EXPECT_FALSE(RowsWithStatus(scan.host, recovertext::kNotRecovered).empty());
    EXPECT_EQ(scan.host.rows.back().code, kLogFailure);
}

}  // namespace
}  // namespace tamsire::test
