// tamsire recover: a volume or a scan file with its source, and the ways
// of choosing what to recover.
#include <gtest/gtest.h>

#include <filesystem>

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

    // A scan file without its source, and nothing chosen, are errors.
    EXPECT_EQ(RunCli("recover " + Q(work + "/scan.DAT") + " --to " + Q(work + "/c") + " --all").exitCode, 1);
    EXPECT_EQ(RunCli("recover " + Q(image) + " --to " + Q(work + "/d")).exitCode, 1);
    EXPECT_FALSE(fs::exists(work + "/c"));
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
