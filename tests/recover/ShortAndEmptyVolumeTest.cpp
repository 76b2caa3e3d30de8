// Volumes as users bring them: a readable volume with nothing deleted is a
// volume, not an invalid drive; an image cut short is said at the start of
// the scan, its existing files stay existing, and files it cannot give in
// full count as partly recovered.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "RecoverTestSupport.h"

namespace tamsire::test {
namespace {

namespace fs = std::filesystem;

std::string Q(const std::string& s) { return "'" + s + "'"; }

// Lines of `tamsire scan --tsv` output by their "type deleted" columns.
std::map<std::string, int> Kinds(const std::string& tsv) {
    std::map<std::string, int> kinds;
    const auto lines = SplitText(tsv, '\n');
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto fields = SplitText(lines[i], '\t');
        if (fields.size() > 3) kinds[fields[2] + " deleted=" + fields[3]] += 1;
    }
    return kinds;
}

TEST(VolumesAsUsersBringThem, AReadableVolumeWithNothingDeletedIsShownAndSaysSo) {
    const std::string work = TempDir() + "/nothing-deleted";
    fs::create_directories(work);
    struct Case {
        const char* what;
        std::string make;
    } cases[] = {
        {"FAT12 floppy with one file", "mkfs.fat -C " + Q(work + "/fat12.img") + " 1440 && echo hello > " +
                                           Q(work + "/a.txt") + " && mcopy -i " + Q(work + "/fat12.img") + " " +
                                           Q(work + "/a.txt") + " ::A.TXT"},
        {"empty FAT32", "truncate -s 40M " + Q(work + "/fat32.img") + " && mkfs.fat -F 32 " + Q(work + "/fat32.img")},
        {"empty NTFS", "truncate -s 8M " + Q(work + "/ntfs.img") + " && mkntfs -F -q " + Q(work + "/ntfs.img")},
    };
    const char* images[] = {"fat12.img", "fat32.img", "ntfs.img"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        ASSERT_TRUE(Shell(cases[i].make));
        const std::string image = work + "/" + images[i];
        const CliResult scan = RunCliWithMessages("scan " + Q(image));
        EXPECT_EQ(scan.exitCode, 0) << scan.out;
        EXPECT_NE(scan.out.find("No deleted files or folders were found"), std::string::npos) << scan.out;
        EXPECT_EQ(scan.out.find("Not a valid logical drive"), std::string::npos) << scan.out;
        const CliResult tsv = RunCli("scan " + Q(image) + " --tsv");
        EXPECT_NE(tsv.out.find("\t\n"), std::string::npos) << "the root's line (empty path)\n" << tsv.out;
    }
    // Only a volume that cannot be read is invalid.
    std::ofstream(work + "/zeros.img").close();
    fs::resize_file(work + "/zeros.img", 1474560);
    const CliResult zeros = RunCliWithMessages("scan " + Q(work + "/zeros.img"));
    EXPECT_EQ(zeros.exitCode, 2);
    EXPECT_NE(zeros.out.find("Not a valid logical drive"), std::string::npos) << zeros.out;
}

TEST(VolumesAsUsersBringThem, AnImageCutShortIsSaidAndItsFilesCountAsPartlyRecovered) {
    for (const char* fixture : {"ntfs-tree.img", "fat16.img"}) {
        SCOPED_TRACE(fixture);
        const std::string image = FixtureImage(fixture);
        const std::string work = TempDir() + "/short-" + fixture;
        fs::create_directories(work);
        const std::string cut = work + "/cut.img";
        const uint64_t size = fs::file_size(image);
        fs::copy_file(image, cut);
        fs::resize_file(cut, size * 5 / 8);

        const CliResult whole = RunCli("scan " + Q(image) + " --tsv");
        const CliResult scan = RunCliWithMessages("scan " + Q(cut) + " --tsv");
        EXPECT_EQ(scan.exitCode, 0);
        EXPECT_NE(scan.out.find("is shorter than its volume: " + std::to_string(size * 5 / 8) + " of "),
                  std::string::npos)
            << scan.out;
        // Existing files whose folder's index lay past the end do not turn
        // up as found files.
        const CliResult cutTsv = RunCli("scan " + Q(cut) + " --tsv");
        EXPECT_EQ(Kinds(cutTsv.out)["file deleted=0"], Kinds(whole.out)["file deleted=0"]) << cutTsv.out;

        // The FAT fixture keeps its deleted files near the start: they all
        // survive the cut; the NTFS one loses some.
        if (std::string(fixture) != "ntfs-tree.img") continue;
        const CliResult recover = RunCli("recover " + Q(cut) + " --to " + Q(work + "/out") + " --all");
        EXPECT_EQ(recover.exitCode, 3) << recover.out;
        EXPECT_EQ(recover.out.find(" 0 of them partly"), std::string::npos) << recover.out;
        EXPECT_EQ(RunCli("recover " + Q(image) + " --to " + Q(work + "/whole") + " --all").exitCode, 0);
    }
}

}  // namespace
}  // namespace tamsire::test
