// NTFS volumes with the large clusters Windows formats with (64 KiB, and
// 128 KiB and 1 MiB, which the boot sector gives as negative powers of
// two), made by mkntfs and filled by ntfs-3g
// (tests/fixtures/make-ntfs-cluster-fixtures.sh), through `tamsire` as a
// user runs it. The deleted entries are the ones ntfs-3g's own
// ntfsundelete finds (The Sleuth Kit reads none above 64 KiB; the 64 KiB
// image is in its cross-check too), and every deleted file comes back with
// what was written: each file holds its own path, line after line, one of
// them in runs that alternate with a kept file's.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "RecoverTestSupport.h"

namespace tamsire::test {
namespace {

namespace fs = std::filesystem;

struct Volume {
    const char* image;
    uint64_t cluster;
};

// Deleted entries as "record|name|size" (folders with size 0), from `tamsire scan --tsv`.
std::set<std::string> OursDeleted(const std::string& tsv, std::map<std::string, uint64_t>& files) {
    std::set<std::string> out;
    const auto lines = SplitText(tsv, '\n');
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto cols = SplitText(lines[i], '\t');
        if (cols.size() < 10 || cols[3] != "1") continue;
        const std::string& path = cols[9];
        const std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
        out.insert(cols[0] + "|" + name + "|" + (cols[2] == "folder" ? "0" : cols[4]));
        if (cols[2] == "file") files[path] = std::stoull(cols[4]);
    }
    return out;
}

// The same from `ntfsundelete -f` (records without a name left out: there
// is nothing to list them by).
std::set<std::string> NtfsundeleteDeleted(const std::string& image) {
    std::set<std::string> out;
    for (const std::string& line : SplitText(CaptureCommand("ntfsundelete -f '" + image + "' 2>/dev/null"), '\n')) {
        std::istringstream row(line);
        std::string inode, flags, percent, date, time;
        uint64_t size = 0;
        if (!(row >> inode >> flags >> percent >> date >> time >> size)) continue;
        if (inode.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string name;
        std::getline(row >> std::ws, name);
        if (name == "<none>") continue;
        out.insert(inode + "|" + name + "|" + std::to_string(size));
    }
    return out;
}

class NtfsClusterSize : public ::testing::TestWithParam<Volume> {};

TEST_P(NtfsClusterSize, DeletedEntriesListedAndRecoveredAsWritten) {
    const Volume& v = GetParam();
    const std::string image = FixtureImage(v.image);
    const CliResult scan = RunCli("scan --tsv '" + image + "'");
    ASSERT_EQ(scan.exitCode, 0);
    std::map<std::string, uint64_t> files;
    const auto ours = OursDeleted(scan.out, files);
    const uint64_t c = v.cluster;
    const std::map<std::string, uint64_t> expected = {
        {"gone/small.txt", 300},
        {"gone/empty.txt", 0},
        {"gone/inner/deep.txt", c + c / 2 + 123},
        {"gone/multi.bin", 3 * c + 7},
        {"Loose file.txt", 2 * c + 5},
    };
    EXPECT_EQ(files, expected);
    EXPECT_TRUE(ours.count("65|gone|0") && ours.count("66|inner|0")) << scan.out;
    if (std::system("command -v ntfsundelete >/dev/null 2>&1") == 0) {
        EXPECT_EQ(ours, NtfsundeleteDeleted(image));
    }

    const std::string out = TempDir() + "/out";
    const CliResult recovered = RunCli("recover --all --to '" + out + "' '" + image + "'");
    ASSERT_EQ(recovered.exitCode, 0) << recovered.out;
    for (const auto& [path, size] : expected) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(fs::exists(out + "/" + path));
        EXPECT_TRUE(ReadWhole(out + "/" + path) == Repeated(path, size));
    }
    // Nothing but the deleted files was written.
    EXPECT_EQ(FilesBelow(out).size(), expected.size());
}

INSTANTIATE_TEST_SUITE_P(Clusters, NtfsClusterSize,
                         ::testing::Values(Volume{"ntfs-64k.img", 65536}, Volume{"ntfs-128k.img", 131072},
                                           Volume{"ntfs-1m.img", 1048576}),
                         [](const auto& info) {
                             std::string name = info.param.image;
                             return name.substr(5, name.find('.') - 5);
                         });

}  // namespace
}  // namespace tamsire::test
