// tamsire recover: a volume or a scan file with its source, and the ways
// of choosing what to recover.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "RecoverTestSupport.h"

namespace tamsire::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& [path, content] : FilesBelow(dir)) names.push_back(path);
    return names;
}

std::string Q(const std::string& s) { return "'" + s + "'"; }

TEST(RecoverCli, VolumeAndScanFileGiveTheSameFiles) {
    const std::string image = FixtureImage("dftt/7-ntfs-undel.dd");
    const std::string work = TempDir();
    const CliResult direct = RunCli("recover " + Q(image) + " --to " + Q(work + "/a") + " --all");
    EXPECT_EQ(direct.exitCode, 0);
    EXPECT_NE(direct.out.find("8 files recovered"), std::string::npos) << direct.out;

    ASSERT_EQ(RunCli("scan " + Q(image) + " --save " + Q(work + "/scan.DAT")).exitCode, 0);
    EXPECT_EQ(RunCli("recover " + Q(work + "/scan.DAT") + " --source " + Q(image) + " --to " + Q(work + "/b") + " --all")
                  .exitCode,
              0);
    EXPECT_EQ(FilesBelow(work + "/a"), FilesBelow(work + "/b"));
    EXPECT_EQ(Names(work + "/a").size(), 8u);

    // Nothing chosen is an error.
    EXPECT_EQ(RunCli("recover " + Q(image) + " --to " + Q(work + "/d")).exitCode, 1);
}

std::vector<uint8_t> Bytes(const std::string& path) {
    const std::string text = ReadWhole(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Saved scans of every FAT type and NTFS recover the same bytes as a live
// scan, from the source the file remembers or one named with --source; a
// source that is another volume is refused before anything is written.
TEST(RecoverCli, ScanFilesRecoverWhatALiveScanRecovers) {
    const std::string ntfs = FixtureImage("ntfs-small.img");
    for (const char* name : {"fat12.img", "fat16.img", "fat32.img", "ntfs-small.img"}) {
        SCOPED_TRACE(name);
        const std::string work = TempDir() + "/" + name;
        fs::create_directories(work);
        const std::string image = work + "/volume.img";
        fs::copy_file(FixtureImage(name), image);
        const std::string dat = Q(work + "/scan.DAT");
        ASSERT_EQ(RunCli("recover " + Q(image) + " --to " + Q(work + "/live") + " --all").exitCode, 0);
        const auto live = FilesBelow(work + "/live");
        EXPECT_GE(live.size(), 3u);
        ASSERT_EQ(RunCli("scan " + Q(image) + " --save " + dat).exitCode, 0);

        EXPECT_EQ(RunCli("recover " + dat + " --to " + Q(work + "/remembered") + " --all").exitCode, 0);
        EXPECT_EQ(FilesBelow(work + "/remembered"), live);
        // The image moved: the file says where it was, --source where it is.
        const std::string moved = work + "/moved.img";
        fs::rename(image, moved);
        EXPECT_EQ(RunCli("recover " + dat + " --to " + Q(work + "/gone") + " --all").exitCode, 1);
        EXPECT_FALSE(fs::exists(work + "/gone"));
        EXPECT_EQ(RunCli("recover " + dat + " --source " + Q(moved) + " --to " + Q(work + "/given") + " --all").exitCode,
                  0);
        EXPECT_EQ(FilesBelow(work + "/given"), live);

        // Another volume: the same image with another serial number, and
        // a volume of another kind.
        std::vector<uint8_t> other = Bytes(moved);
        const bool isNtfs = std::string(name) == "ntfs-small.img";
        const size_t serialAt = isNtfs ? 0x48 : std::string(name) == "fat32.img" ? 0x43 : 0x27;
        other[serialAt] ^= 0x5A;
        Write(work + "/other.img", other);
        const std::string wrongKind = isNtfs ? FixtureImage("fat16.img") : ntfs;
        for (const std::string& wrong : {work + "/other.img", wrongKind}) {
            const CliResult refused =
                RunCliWithMessages("recover " + dat + " --source " + Q(wrong) + " --to " + Q(work + "/wrong") + " --all");
            EXPECT_EQ(refused.exitCode, 1);
            EXPECT_NE(refused.out.find(wrong), std::string::npos) << refused.out;
            EXPECT_NE(refused.out.find("volume.img"), std::string::npos) << refused.out;
            EXPECT_FALSE(fs::exists(work + "/wrong"));
        }
    }
}

// A scan file written before files remembered their source, and one whose
// header numbers do not describe the source (sectors per FAT 0xFFFFFFFF
// once made recovery die of a failed allocation).
TEST(RecoverCli, OlderAndDamagedScanFilesAreCheckedAgainstTheSource) {
    const std::string image = FixtureImage("fat16.img");
    const std::string work = TempDir();
    ASSERT_EQ(RunCli("scan " + Q(image) + " --save " + Q(work + "/scan.DAT")).exitCode, 0);
    std::vector<uint8_t> bytes = Bytes(work + "/scan.DAT");
    const uint32_t trailer = uint32_t(bytes[bytes.size() - 16]) | uint32_t(bytes[bytes.size() - 15]) << 8;
    bytes.resize(bytes.size() - trailer);
    Write(work + "/old.DAT", bytes);
    EXPECT_EQ(RunCli("recover " + Q(work + "/old.DAT") + " --to " + Q(work + "/a") + " --all").exitCode, 1);
    EXPECT_EQ(RunCli("recover " + Q(work + "/old.DAT") + " --source " + Q(image) + " --to " + Q(work + "/b") + " --all")
                  .exitCode,
              0);
    EXPECT_GE(FilesBelow(work + "/b").size(), 3u);
    EXPECT_EQ(RunCli("recover " + Q(work + "/old.DAT") + " --source " + Q(FixtureImage("fat12.img")) + " --to " +
                     Q(work + "/c") + " --all")
                  .exitCode,
              1);

    for (uint8_t b = 8; b < 12; ++b) bytes[b] = 0xFF;  // sectors per FAT
    Write(work + "/bad.DAT", bytes);
    const CliResult bad = RunCliWithMessages("recover " + Q(work + "/bad.DAT") + " --source " + Q(image) + " --to " +
                                 Q(work + "/d") + " --all");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.out.find("sectors per FAT 4294967295"), std::string::npos) << bad.out;
    EXPECT_FALSE(fs::exists(work + "/d"));
}

TEST(RecoverCli, FindMaskAndFilterChooseTheFiles) {
    const std::string image = FixtureImage("dftt/7-ntfs-undel.dd");
    const std::string work = TempDir();
    struct Case {
        std::string options;
        std::vector<std::string> files;
    };
    const std::vector<Case> cases = {
        {"--find 'frag*'", {"dir1/dir2/frag3.dat", "frag1.dat", "frag2.dat"}},
        {"--find dir2", {"dir1/dir2/frag3.dat"}},  // a found folder brings its contents
        {"--mask '*.dat' --size-from 3", {"frag2.dat", "mult1.dat"}},
        {"--all --include 'sing*'", {"Lost Folder(s)/Folder 37/sing2.dat", "sing1.dat"}},
        {"--all --streams --include 'mult*'", {"dir1/mult2.dat", "mult1.dat", "mult1.dat:ADS"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string out = work + "/" + std::to_string(n++);
        EXPECT_EQ(RunCli("recover " + Q(image) + " --to " + Q(out) + " " + c.options).exitCode, 0);
        EXPECT_EQ(Names(out), c.files);
    }
}

}  // namespace
}  // namespace tamsire::test
