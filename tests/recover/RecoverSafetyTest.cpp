// Recovery never writes outside the destination folder, never overwrites,
// never writes to the source, and refuses a destination on a file system
// stored on the scanned source.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "RecoverTestSupport.h"
#include "scan/TextUtil.h"

namespace tamsire::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Listing(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(fs::relative(it->path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
}

// Names as a corrupt directory or a hostile volume may carry them (FAT
// takes names from the directory alone; NTFS would refuse a name its
// record does not carry).
TEST(RecoverSafety, HostileNamesStayInsideTheDestination) {
    ScannedImage scan(FixtureImage("dftt/6-fat-undel.dd"));
    ASSERT_TRUE(scan.found);
    EntryList& entries = scan.host.Entries();
    const std::u16string longName = std::u16string(300, u'n') + u".dat";
    const std::vector<std::pair<std::string, std::u16string>> renames = {
        {"Xing.dat", u"../../escape.dat"}, {"Xult1.dat", u"a/b/../c"}, {"Xrag1.dat", u".."},
        {"Xrag2.dat", u"\x01" u"ctl\nline\\x"}, {"Xir1/Xult2.dat", longName}, {"Xir1", u"/"},
        {"Xir1/Xir2", u"."},
    };
    std::vector<size_t> indexes;
    for (const auto& [path, name] : renames) indexes.push_back(scan.IndexOf(path));
    for (size_t i = 0; i < renames.size(); ++i) {
        ASSERT_NE(indexes[i], EntryList::npos) << renames[i].first;
        entries[indexes[i]].name = renames[i].second;
    }

    const std::string parent = TempDir();
    const std::string out = parent + "/dest";
    fs::create_directory(out);
    const RecoverResult result = scan.Recover(out);
    EXPECT_EQ(result.recovered, 6u);
    EXPECT_EQ(result.failed, 0u);
    for (const std::string& name : Listing(parent)) EXPECT_TRUE(name.starts_with("dest")) << name;

    const auto files = FilesBelow(out);
    EXPECT_EQ(Md5(files.at(".._.._escape.dat")), "59b20779f69ff9f0ac5fcd2c38835a79");
    EXPECT_EQ(Md5(files.at("a_b_.._c")), "ffd27bd782bdce67750b6b9ee069d2ef");
    EXPECT_EQ(Md5(files.at("_..")), "c4f3b9a0f17d464f4fc61b94ecf6cc21");
    EXPECT_EQ(Md5(files.at("_ctl_line_x")), "965370acfa85aa7e26ab04bbd45cdcae");
    EXPECT_EQ(Md5(files.at("_/_./Xrag3.dat")), "a7a14ac62f79fdea4056ed5e8bcf97ef");
    bool sawLong = false;
    for (const auto& [path, content] : files) {
        if (!path.starts_with("_/nnn")) continue;
        sawLong = true;
        EXPECT_LE(path.size(), 2 + 240u);
        EXPECT_TRUE(path.ends_with(".dat"));
        EXPECT_EQ(Md5(content), "59cf0e9cd107bc1e75afb7374f6e05bb");
    }
    EXPECT_TRUE(sawLong);
}

// Parent links that loop (a damaged list, or one from a hostile scan file)
// end at the destination folder instead of going round.
TEST(RecoverSafety, LoopingParentsEndAtTheDestination) {
    ScannedImage scan(FixtureImage("dftt/6-fat-undel.dd"));
    EntryList& entries = scan.host.Entries();
    const size_t dir1 = scan.IndexOf("Xir1"), dir2 = scan.IndexOf("Xir1/Xir2");
    ASSERT_NE(dir1, EntryList::npos);
    ASSERT_NE(dir2, EntryList::npos);
    entries[dir1].parentId = entries[dir2].id;  // Xir1 inside Xir2 inside Xir1
    const std::string out = TempDir();
    const RecoverResult result = scan.Recover(out);
    EXPECT_EQ(result.recovered, 6u);
    const auto files = FilesBelow(out);
    EXPECT_EQ(files.size(), 6u);
    for (const auto& [path, content] : files) EXPECT_LE(std::count(path.begin(), path.end(), '/'), 2) << path;
}

// Whatever is in the destination already stays: files keep their bytes,
// and a link planted there is not followed.
TEST(RecoverSafety, ExistingFilesAndLinksAreLeftAlone) {
    ScannedImage scan(FixtureImage("dftt/7-ntfs-undel.dd"));
    const std::string parent = TempDir();
    const std::string out = parent + "/dest", elsewhere = parent + "/elsewhere";
    fs::create_directories(out);
    fs::create_directories(elsewhere);
    { std::ofstream(out + "/res1.dat") << "keep me"; }
    fs::create_directory_symlink(elsewhere, out + "/dir1");
    fs::create_symlink(elsewhere + "/target.dat", out + "/sing1.dat");

    ASSERT_TRUE(scan.Recover(out).ran);
    EXPECT_EQ(ReadWhole(out + "/res1.dat"), "keep me");
    EXPECT_EQ(Md5(ReadWhole(out + "/res1 (2).dat")), "9036637712b491904cd0bfbdbe648453");
    EXPECT_EQ(Md5(ReadWhole(out + "/sing1 (2).dat")), "59b20779f69ff9f0ac5fcd2c38835a79");
    EXPECT_EQ(Md5(ReadWhole(out + "/dir1 (2)/mult2.dat")), "59cf0e9cd107bc1e75afb7374f6e05bb");
    EXPECT_TRUE(Listing(elsewhere).empty());
    EXPECT_TRUE(fs::is_symlink(out + "/dir1"));
}

// A file system mounted inside the destination (it may be the scanned
// one) is not written to: its folder's name is taken as used.
TEST(RecoverSafety, MountPointsInsideTheDestinationAreNotEntered) {
    const std::string out = TempDir();
    fs::create_directory(out + "/dir1");
    if (!Shell("mount -t tmpfs -o size=64k tamsire-test '" + out + "/dir1'")) GTEST_SKIP() << "cannot mount a tmpfs here";
    ScannedImage scan(FixtureImage("dftt/7-ntfs-undel.dd"));
    const RecoverResult result = scan.Recover(out);
    const auto inside = Listing(out + "/dir1");
    Shell("umount '" + out + "/dir1'");
    EXPECT_EQ(result.recovered, 8u);
    EXPECT_TRUE(inside.empty());
    EXPECT_EQ(Md5(ReadWhole(out + "/dir1 (2)/mult2.dat")), "59cf0e9cd107bc1e75afb7374f6e05bb");
}

// A loop device stands for a scanned disk whose file system is mounted.
class MountedSource : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
        work_ = TempDir();
        image_ = work_ + "/source.img";
        mnt_ = work_ + "/mnt";
        fs::create_directory(mnt_);
    }
    void TearDown() override {
        if (mounted_) Shell("umount '" + mnt_ + "'");
        if (!loop_.empty()) Shell("losetup -d " + loop_);
    }
    bool MountThroughLoop(const std::string& fixture) {
        fs::copy_file(FixtureImage(fixture), image_);
        FILE* p = ::popen(("losetup --find --show '" + image_ + "' 2>/dev/null").c_str(), "r");
        char dev[64] = {};
        if (p) {
            if (!std::fgets(dev, sizeof dev, p)) dev[0] = 0;
            ::pclose(p);
        }
        loop_ = dev;
        if (!loop_.empty() && loop_.back() == '\n') loop_.pop_back();
        if (loop_.empty()) return false;
        mounted_ = Shell("ntfs-3g -o noatime " + loop_ + " '" + mnt_ + "'");
        return mounted_;
    }
    void ExpectRefused(const std::string& source, const std::string& destination) {
        const std::string before = Md5(ReadWhole(image_));
        const auto listing = Listing(mnt_);
        ScannedImage scan(source);
        ASSERT_TRUE(scan.found);
        RecoverRequest request;
        request.scope = RecoverScope::All;
        request.destination = destination;
        request.createDestination = true;
        const RecoverResult result = RecoverEntries(scan.host, request);
        EXPECT_TRUE(result.refused);
        EXPECT_FALSE(result.ran);
        ASSERT_EQ(scan.host.messages.size(), 1u);
        const std::string message = ToUtf8(scan.host.messages[0]);
        EXPECT_NE(message.find("stored on the scanned source"), std::string::npos) << message;
        EXPECT_NE(message.find("overwrite the very data being recovered"), std::string::npos) << message;
        EXPECT_EQ(Listing(mnt_), listing);
        EXPECT_EQ(Md5(ReadWhole(image_)), before);
    }
    std::string work_, image_, mnt_, loop_;
    bool mounted_ = false;
};

TEST_F(MountedSource, ImageMountedThroughALoopDeviceIsRefused) {
    if (!MountThroughLoop("ntfs-small.img")) GTEST_SKIP() << "cannot mount a loop device here";
    ExpectRefused(image_, mnt_);
    ExpectRefused(image_, mnt_ + "/new folder");  // not even created
    ExpectRefused(loop_, mnt_ + "/alpha");        // the loop device scanned itself
}

TEST_F(MountedSource, ImageMountedWithNtfs3gIsRefused) {
    fs::copy_file(FixtureImage("ntfs-small.img"), image_);
    mounted_ = Shell("ntfs-3g -o noatime '" + image_ + "' '" + mnt_ + "'");
    if (!mounted_) GTEST_SKIP() << "cannot mount with ntfs-3g here";
    ExpectRefused(image_, mnt_ + "/alpha");
}

}  // namespace
}  // namespace tamsire::test
