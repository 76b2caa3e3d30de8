// The destination guard on real mounts a user of this machine can make:
// FUSE file systems that name no device (fusefat) are refused unless the
// user says to go ahead, those that do (exfat-fuse, ntfs-3g over a loop
// device) are followed to what stores them. A refused recovery leaves the
// scanned image's checksum as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "RecoverTestSupport.h"
#include "recover/SourceGuard.h"

namespace tamsire::test {
namespace {

namespace fs = std::filesystem;

std::string Q(const std::string& s) { return "'" + s + "'"; }

std::string Sha256(const std::string& path) {
    const std::string out = CaptureCommand("sha256sum " + Q(path));
    return out.substr(0, 64);
}

// Loop devices and mounts made by one test, taken down again whatever happens.
class Mounts {
public:
    ~Mounts() {
        for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) {
            // FUSE daemons finish their writes asynchronously: retry until the
            // mount point lets go.
            for (int i = 0; i < 50 && !Shell("umount " + Q(*it)); ++i) ::usleep(100000);
        }
        for (const std::string& loop : loops_) Shell("losetup -d " + loop);
    }
    std::string Loop(const std::string& image) {
        std::string dev = CaptureCommand("losetup --find --show " + Q(image) + " 2>/dev/null");
        while (!dev.empty() && dev.back() == '\n') dev.pop_back();
        if (!dev.empty()) loops_.push_back(dev);
        return dev;
    }
    bool Mount(const std::string& command, const std::string& point) {
        fs::create_directories(point);
        if (!Shell(command)) return false;
        mounts_.push_back(point);
        return true;
    }

private:
    std::vector<std::string> loops_, mounts_;
};

bool CanMount() { return ::geteuid() == 0 && ::access("/dev/fuse", R_OK | W_OK) == 0 && fs::exists("/dev/loop-control"); }

class MountGuard : public ::testing::Test {
protected:
    void SetUp() override {
        if (!CanMount()) GTEST_SKIP() << "needs root, /dev/fuse and loop devices";
        work_ = TempDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(work_);
    }
    std::string Image(const std::string& fixture, const std::string& name) {
        const std::string path = work_ + "/" + name;
        fs::copy_file(FixtureImage(fixture), path);
        return path;
    }
    std::string Made(const std::string& mkfs, const std::string& name) {
        const std::string path = work_ + "/" + name;
        if (!Shell("truncate -s 16M " + Q(path) + " && " + mkfs + " " + Q(path))) return {};
        return path;
    }
    std::string work_;
    Mounts mounts_;
};

TEST_F(MountGuard, FusefatNamesNoDeviceSoRecoveryRefusesUnlessToldToGoAhead) {
    const std::string source = Image("fat16.img", "source.img");
    const std::string loop = mounts_.Loop(source);
    if (loop.empty()) GTEST_SKIP() << "no free loop device";
    const std::string mnt = work_ + "/mnt";
    if (!mounts_.Mount("fusefat -o rw+ " + loop + " " + Q(mnt), mnt)) GTEST_SKIP() << "fusefat cannot mount here";
    const std::string before = Sha256(source);

    for (const std::string& scanned : {loop, source}) {
        SCOPED_TRACE(scanned);
        const CliResult refused = RunCliWithMessages("recover " + scanned + " --to " + Q(mnt + "/rec") + " --all");
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.out.find("names no device"), std::string::npos) << refused.out;
        EXPECT_NE(refused.out.find("--allow-unproven-destination"), std::string::npos) << refused.out;
        EXPECT_FALSE(fs::exists(mnt + "/rec"));
    }
    EXPECT_EQ(Sha256(source), before);

    // A fusefat mount of another image, where the user knows it is safe.
    const std::string other = Made("mkfs.fat -F 16", "other.img");
    ASSERT_FALSE(other.empty());
    const std::string otherLoop = mounts_.Loop(other);
    const std::string otherMnt = work_ + "/other";
    ASSERT_TRUE(mounts_.Mount("fusefat -o rw+ " + otherLoop + " " + Q(otherMnt), otherMnt));
    EXPECT_EQ(RunCli("recover " + Q(source) + " --to " + Q(otherMnt + "/rec") + " --all").exitCode, 1);
    // (fusefat refuses some of the names, which makes the exit status 3.)
    EXPECT_NE(RunCli("recover " + Q(source) + " --to " + Q(otherMnt + "/rec") + " --all --allow-unproven-destination")
                  .exitCode,
              1);
    EXPECT_GE(FilesBelow(otherMnt + "/rec").size(), 3u);
    EXPECT_EQ(Sha256(source), before);
}

// Mounts that name their device are followed to the scanned image behind it.
TEST_F(MountGuard, ExfatFuseAndNtfs3gOverALoopDeviceAreFollowedToTheImage) {
    struct Case {
        std::string image, mount;
    };
    const std::string exfat = Made("mkfs.exfat", "exfat.img");
    ASSERT_FALSE(exfat.empty());
    const std::string ntfs = Image("ntfs-small.img", "ntfs.img");
    const std::string fat = Image("fat16.img", "fat.img");
    const Case cases[] = {{exfat, "mount.exfat-fuse"}, {ntfs, "ntfs-3g"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mount);
        const std::string loop = mounts_.Loop(c.image);
        if (loop.empty()) GTEST_SKIP() << "no free loop device";
        const std::string mnt = work_ + "/" + c.mount;
        // Both mark their volume in use when mounting, so the image's bytes
        // are no witness here: the guard's verdict and DIR are.
        ASSERT_TRUE(mounts_.Mount(c.mount + " " + loop + " " + Q(mnt), mnt));

        const GuardVerdict onSource = CheckDestination(VolumeSource{c.image, 0, 0}, mnt);
        EXPECT_TRUE(onSource.refused);
        EXPECT_FALSE(onSource.unproven) << onSource.reason;
        EXPECT_NE(onSource.reason.find("stored on the scanned source"), std::string::npos) << onSource.reason;
        // Another volume may be recovered onto it.
        EXPECT_FALSE(CheckDestination(VolumeSource{fat, 0, 0}, mnt).refused);
        if (c.mount == "ntfs-3g") {
            const CliResult refused = RunCliWithMessages("recover " + loop + " --to " + Q(mnt + "/rec") + " --all");
            EXPECT_EQ(refused.exitCode, 1);
            EXPECT_NE(refused.out.find("stored on the scanned source"), std::string::npos) << refused.out;
            EXPECT_FALSE(fs::exists(mnt + "/rec"));
        }
        EXPECT_EQ(RunCli("recover " + Q(fat) + " --to " + Q(mnt + "/fat") + " --all").exitCode, 0);
        EXPECT_GE(FilesBelow(mnt + "/fat").size(), 3u);
    }
}

}  // namespace
}  // namespace tamsire::test
