// A save that cannot be completed says so, does not count as saved, and
// leaves the file it would have replaced exactly as it was.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "ScanBuilders.h"
#include "scanfile/ScanInfo.h"
#include "support/Fixtures.h"
#include "support/RecordingHost.h"

namespace tamsire {
namespace {

using test::RecordingHost;
namespace fs = std::filesystem;

// A small tmpfs for the test's own use (needs root; skipped otherwise).
struct TmpfsMount {
    std::string dir = test::TempDir();
    bool mounted = false;
    explicit TmpfsMount(const char* options) {
        mounted = ::geteuid() == 0 && ::mount("tamsire-test", dir.c_str(), "tmpfs", 0, options) == 0;
    }
    bool MakeReadOnly() const {
        return ::mount("tamsire-test", dir.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    ~TmpfsMount() {
        if (mounted) ::umount(dir.c_str());
    }
};

const std::vector<uint8_t> kOldFile = {'o', 'l', 'd', ' ', 's', 'c', 'a', 'n'};

void ExpectFailedSave(RecordingHost& host, const std::string& path) {
    host.App().m_bScanSaved = 1;
    EXPECT_FALSE(SaveScanInfo(host, path));
    EXPECT_EQ(host.App().m_bScanSaved, 0) << "a failed save does not count as saved";
    EXPECT_FALSE(host.hasProgress);
    ASSERT_FALSE(host.rows.empty());
    EXPECT_EQ(host.rows.back().activity, u"Unable to save scan information to a file");
    EXPECT_EQ(host.rows.back().status, u"Process failed");
    EXPECT_EQ(host.rows.back().code, 6);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].rfind(u"Error saving file " + std::u16string(path.begin(), path.end()), 0), 0u);
    EXPECT_EQ(test::ReadAll(path), kOldFile) << "the previous file is intact";
    for (const auto& item : fs::directory_iterator(fs::path(path).parent_path()))
        EXPECT_EQ(item.path(), fs::path(path)) << "no temporary file left behind";
}

TEST(ScanInfoSaveFailure, ReadOnlyFolderKeepsThePreviousFile) {
    AppState app;
    RecordingHost host(app);
    MakeFatScan(host);
    if (::geteuid() == 0) {
        // Root writes through permission bits: make the whole file system read-only.
        TmpfsMount fs("size=1m");
        if (!fs.mounted) GTEST_SKIP() << "cannot mount a tmpfs";
        test::WriteAll(fs.dir + "/old.DAT", kOldFile);
        ASSERT_TRUE(fs.MakeReadOnly());
        ExpectFailedSave(host, fs.dir + "/old.DAT");
    } else {
        const std::string dir = test::TempDir();
        test::WriteAll(dir + "/old.DAT", kOldFile);
        ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
        ExpectFailedSave(host, dir + "/old.DAT");
        ::chmod(dir.c_str(), 0755);
    }
}

TEST(ScanInfoSaveFailure, FullFileSystemKeepsThePreviousFile) {
    TmpfsMount fs("size=64k");
    if (!fs.mounted) GTEST_SKIP() << "needs root to mount a small tmpfs";
    AppState app;
    RecordingHost host(app);
    MakeFatScan(host);
    // About 400 KiB of entries for a 64 KiB file system.
    for (uint32_t id = 100; id < 3100; ++id)
        host.AddEntry(test::MakeRecord(id, kFatRootId, false, id), std::u16string(60, u'n'));
    test::WriteAll(fs.dir + "/old.DAT", kOldFile);
    ExpectFailedSave(host, fs.dir + "/old.DAT");
    // The same save where it fits succeeds: the failure was the space.
    EXPECT_TRUE(SaveScanInfo(host, test::TempDir() + "/fits.DAT"));
}

TEST(ScanInfoSaveFailure, ReplacingKeepsTheOldFilesPermissions) {
    AppState app;
    RecordingHost host(app);
    MakeFatScan(host);
    const std::string path = test::TempDir() + "/private.DAT";
    test::WriteAll(path, kOldFile);
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(SaveScanInfo(host, path));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_GT(fs::file_size(path), kOldFile.size());
}

}  // namespace
}  // namespace tamsire
