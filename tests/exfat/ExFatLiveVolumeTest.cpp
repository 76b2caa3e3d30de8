// End to end as a user meets it: a volume made by mkfs.exfat, written and
// partly deleted through exfat-fuse on a loop device, then scanned and
// recovered with `tamsire`. Needs root, a free loop device and FUSE; skips
// cleanly without them and always unmounts and detaches what it attached.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "recover/RecoverTestSupport.h"
#include "support/Fixtures.h"

namespace tamsire::test {
namespace {

class LiveExFat : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root for a loop device";
        for (const char* tool : {"mkfs.exfat", "mount.exfat-fuse", "losetup"})
            if (CaptureCommand(std::string("command -v ") + tool).empty()) GTEST_SKIP() << tool << " not installed";
        if (::access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/fuse";
        dir_ = TempDir();
        image_ = dir_ + "/live.img";
        mount_ = dir_ + "/mnt";
        ASSERT_TRUE(Shell("mkdir -p '" + mount_ + "' && truncate -s 16M '" + image_ + "' && mkfs.exfat -c 4K '" +
                          image_ + "' >/dev/null"));
    }
    void TearDown() override { Unmount(); }

    void Mount() {
        loop_ = CaptureCommand("losetup -f --show '" + image_ + "' 2>/dev/null");
        while (!loop_.empty() && loop_.back() == '\n') loop_.pop_back();
        if (loop_.empty()) GTEST_SKIP() << "no free loop device";
        if (!Shell("mount.exfat-fuse '" + loop_ + "' '" + mount_ + "' >/dev/null 2>&1")) {
            Unmount();
            GTEST_SKIP() << "exfat-fuse cannot mount here";
        }
        mounted_ = true;
    }
    void Unmount() {
        if (mounted_) Shell("sync; umount '" + mount_ + "'");
        mounted_ = false;
        if (!loop_.empty()) Shell("losetup -d '" + loop_ + "'");
        loop_.clear();
    }
    void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(mount_ + "/" + path, std::ios::binary) << bytes;
        written_[path] = bytes;
    }

    std::string dir_, image_, mount_, loop_;
    bool mounted_ = false;
    std::map<std::string, std::string> written_;
};

std::string Random(size_t size, uint32_t seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = char(generator());
    return bytes;
}

TEST_F(LiveExFat, DeletedFilesAndFoldersComeBackByteForByte) {
    ASSERT_NO_FATAL_FAILURE(Mount());
    if (IsSkipped()) return;
    ASSERT_TRUE(Shell("mkdir -p '" + mount_ + "/Fotos 2024/Urlaub/Ölberg'"));
    Write("Fotos 2024/Urlaub/Ölberg/IMG_0001.JPG", Random(300000, 1));
    Write("Fotos 2024/Urlaub/Ölberg/写真 2.jpg", Random(45000, 2));
    Write("Fotos 2024/notes.txt", Random(10, 3));
    Write("spacer-a.bin", Random(3 * 4096, 4));
    Write("keep.bin", Random(4096, 5));
    Unmount();
    ASSERT_NO_FATAL_FAILURE(Mount());
    ASSERT_TRUE(Shell("rm '" + mount_ + "/spacer-a.bin'"));
    Write("spread.mov", Random(200000, 6));  // starts in the hole, goes on after keep.bin
    ASSERT_TRUE(Shell("rm -r '" + mount_ + "/Fotos 2024'"));
    Unmount();
    // Deleting a file with a FAT chain clears the chain: it comes back from
    // its first cluster and the free ones after it, keep.bin skipped.
    ASSERT_NO_FATAL_FAILURE(Mount());
    ASSERT_TRUE(Shell("rm '" + mount_ + "/spread.mov'"));
    Unmount();

    const std::string out = dir_ + "/out";
    const CliResult result = RunCli("recover '" + image_ + "' --all --to '" + out + "'");
    EXPECT_EQ(result.exitCode, 0) << result.out;
    const auto files = FilesBelow(out);
    for (const char* path : {"Fotos 2024/Urlaub/Ölberg/IMG_0001.JPG", "Fotos 2024/Urlaub/Ölberg/写真 2.jpg",
                             "Fotos 2024/notes.txt"}) {
        ASSERT_TRUE(files.count(path)) << path;
        EXPECT_EQ(Md5(files.at(path)), Md5(written_.at(path))) << path;
    }
    ASSERT_TRUE(files.count("spread.mov"));
    EXPECT_EQ(Md5(files.at("spread.mov")), Md5(written_.at("spread.mov")));
    // Existing files are not listed, so not recovered.
    EXPECT_FALSE(files.count("keep.bin"));
}

// A root whose only deleted entry is a folder: the folder and its file are
// listed and come back (the walk of deleted folders does not wait for some
// other deleted entry to have been found first).
TEST_F(LiveExFat, RootWithOnlyADeletedFolder) {
    ASSERT_NO_FATAL_FAILURE(Mount());
    if (IsSkipped()) return;
    ASSERT_TRUE(Shell("mkdir -p '" + mount_ + "/gone'"));
    Write("gone/inside.bin", Random(9000, 7));
    Write("keep.bin", Random(100, 8));
    Unmount();
    ASSERT_NO_FATAL_FAILURE(Mount());
    ASSERT_TRUE(Shell("rm -r '" + mount_ + "/gone'"));
    Unmount();

    const std::string out = dir_ + "/out";
    const CliResult result = RunCli("recover '" + image_ + "' --all --to '" + out + "'");
    EXPECT_EQ(result.exitCode, 0) << result.out;
    const auto files = FilesBelow(out);
    ASSERT_TRUE(files.count("gone/inside.bin")) << result.out;
    EXPECT_EQ(Md5(files.at("gone/inside.bin")), Md5(written_.at("gone/inside.bin")));
}

}  // namespace
}  // namespace tamsire::test
