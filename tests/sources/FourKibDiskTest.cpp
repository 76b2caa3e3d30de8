// A whole disk with 4096-byte logical sectors (a 4Kn disk, or a USB
// enclosure presenting 4 KiB sectors, copied with `dd`), under a GPT and
// under an MBR with a logical partition: a FAT32 made with `mkfs.fat -S
// 4096` and an NTFS made with `mkntfs -s 4096`
// (tests/fixtures/make-disk-4k.sh). The image says nothing of its sector
// size, so the table must be read in 4096-byte units all the same:
// partitions as `mmls -b 4096` gives them, each partition scanned as the
// same volume on its own, deleted entries as `fls -b 4096 -o START` lists
// them, and the deleted files recovered with the bytes written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "drives/PartitionTable.h"
#include "support/Fixtures.h"

namespace tamsire::test {
namespace {

namespace fs = std::filesystem;

bool ToolsPresent() {
    return std::system("command -v mkfs.fat >/dev/null 2>&1 && command -v mcopy >/dev/null 2>&1 && "
                       "command -v fdisk >/dev/null 2>&1") == 0;
}
bool TskPresent() { return std::system("command -v mmls >/dev/null 2>&1 && command -v fls >/dev/null 2>&1") == 0; }

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// (start, length) in 4096-byte sectors of the partitions `mmls` lists.
std::set<std::pair<uint64_t, uint64_t>> MmlsPartitions(const std::string& disk) {
    std::set<std::pair<uint64_t, uint64_t>> out;
    for (const std::string& line : SplitText(CaptureCommand("mmls -b 4096 '" + disk + "'"), '\n')) {
        std::istringstream row(line);
        std::string slot, kind;
        uint64_t start = 0, end = 0, length = 0;
        if (!(row >> slot >> kind >> start >> end >> length)) continue;
        if (slot.empty() || slot.back() != ':' || kind == "Meta" || kind.find('-') == 0) continue;
        out.insert({start, length});
    }
    return out;
}

// An 8.3 component with its first letter left out: a deleted short name
// has lost it (we show 'X', fls '_').
std::string Key(const std::string& path) {
    std::string key;
    for (std::string part : SplitText(path, '/')) {
        const size_t dot = part.find('.');
        const size_t base = dot == std::string::npos ? part.size() : dot;
        if (base > 0 && base <= 8 && (dot == std::string::npos || part.size() - dot - 1 <= 3) &&
            part.find(' ') == std::string::npos)
            part[0] = '?';
        key += (key.empty() ? "" : "/") + part;
    }
    return key;
}

// Deleted files as `fls -r -d -p -l` lists them in the partition at
// `start`: key -> size. Orphans and data streams are left out: they are
// named differently here ("Lost Folder(s)").
std::map<std::string, std::string> FlsDeletedFiles(const std::string& disk, uint64_t start) {
    std::map<std::string, std::string> out;
    const std::string command = "fls -b 4096 -o " + std::to_string(start) + " -r -d -p -l '" + disk + "'";
    for (const std::string& line : SplitText(CaptureCommand(command), '\n')) {
        const auto cols = SplitText(line, '\t');
        if (cols.size() < 7 || line.find(" * ") == std::string::npos) continue;
        if (line.find("/r ") == std::string::npos || cols[1].rfind("$OrphanFiles", 0) == 0) continue;
        if (cols[1].find(':') != std::string::npos) continue;
        out[Key(cols[1])] = cols[6];
    }
    return out;
}

// Deleted files of `tamsire scan --tsv`: key -> size.
std::map<std::string, std::string> OursDeletedFiles(const std::string& tsv) {
    std::map<std::string, std::string> out;
    const auto lines = SplitText(tsv, '\n');
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto cols = SplitText(lines[i], '\t');
        if (cols.size() < 10 || cols[3] != "1" || cols[2] != "file") continue;
        if (cols[9].rfind("Lost Folder(s)/", 0) == 0) continue;
        out[Key(cols[9])] = cols[4];
    }
    return out;
}

struct Label {
    const char* name;  // for make-disk-4k.sh
    int fatNumber;
    int ntfsNumber;
    const char* fatType;   // as the listing names it
    const char* ntfsType;
};

class FourKibDisk : public ::testing::TestWithParam<Label> {};

TEST_P(FourKibDisk, PartitionsAreFoundScannedAndRecovered) {
    if (!ToolsPresent()) GTEST_SKIP() << "mkfs.fat, mtools or fdisk is not installed";
    const Label& label = GetParam();
    const std::string dir = TempDir();
    const std::string source = TAMSIRE_SOURCE;
    // The smallest FAT32 of 4096-byte sectors that fls reads as FAT32
    // (65,525 clusters); the NTFS is the 4 KiB-sector fixture.
    const std::string fat = dir + "/fat32.img";
    ASSERT_EQ(std::system(("'" + source + "/tests/fat/make-geometry-volume.sh' '" + fat +
                           "' 270000 -F 32 -s 1 -S 4096 >/dev/null")
                              .c_str()),
              0);
    const std::string ntfs = FixtureImage("ntfs-4k.img");
    const std::string disk = dir + "/disk.img";
    ASSERT_EQ(std::system(("'" + source + "/tests/fixtures/make-disk-4k.sh' '" + disk + "' " + label.name + " '" + fat +
                           "' '" + ntfs + "'")
                              .c_str()),
              0);

    // The table, in 4096-byte units though the file says 512.
    const auto parts = ReadPartitionTableOf(disk);
    ASSERT_EQ(parts.size(), 2u);
    const PartitionEntry& fatPart = parts[0];
    const PartitionEntry& ntfsPart = parts[1];
    EXPECT_EQ(fatPart.number, label.fatNumber);
    EXPECT_EQ(ntfsPart.number, label.ntfsNumber);
    EXPECT_EQ(fatPart.typeText, label.fatType);
    EXPECT_EQ(ntfsPart.typeText, label.ntfsType);
    EXPECT_EQ(fatPart.sectorSize, 4096u);
    EXPECT_EQ(fatPart.byteOffset, 256u * 4096);
    EXPECT_EQ(fatPart.byteLength, fs::file_size(fat));
    EXPECT_EQ(ntfsPart.byteLength, fs::file_size(ntfs));
    EXPECT_EQ(ProbeFileSystemAt(disk, fatPart.byteOffset), "FAT32");
    EXPECT_EQ(ProbeFileSystemAt(disk, ntfsPart.byteOffset), "NTFS");
    if (TskPresent()) {
        const std::set<std::pair<uint64_t, uint64_t>> ours = {
            {fatPart.byteOffset / 4096, fatPart.byteLength / 4096}, {ntfsPart.byteOffset / 4096, ntfsPart.byteLength / 4096}};
        EXPECT_EQ(MmlsPartitions(disk), ours);
    }

    // Without --partition the tool lists them, in the table's own units.
    const CliResult listing = RunCliWithMessages("scan '" + disk + "'");
    EXPECT_EQ(listing.exitCode, 1);
    EXPECT_NE(listing.out.find("  " + std::to_string(label.fatNumber) + "  FAT32  " + label.fatType +
                               "  67500 sectors at sector 256 (4096-byte sectors)"),
              std::string::npos)
        << listing.out;
    EXPECT_NE(listing.out.find("  " + std::to_string(label.ntfsNumber) + "  NTFS  "), std::string::npos) << listing.out;

    // Each partition is the volume it holds, entry for entry, and lists the
    // deleted files fls finds there.
    for (const auto& [part, volume] : {std::pair{fatPart, fat}, std::pair{ntfsPart, ntfs}}) {
        SCOPED_TRACE(volume);
        const CliResult scan = RunCli("scan --tsv '" + disk + "' --partition " + std::to_string(part.number));
        ASSERT_EQ(scan.exitCode, 0);
        EXPECT_EQ(scan.out, RunCli("scan --tsv '" + volume + "'").out);
        if (TskPresent()) {
            const auto theirs = FlsDeletedFiles(disk, part.byteOffset / 4096);
            EXPECT_FALSE(theirs.empty());
            const auto ours = OursDeletedFiles(scan.out);
            for (const auto& [key, size] : theirs) {
                ASSERT_TRUE(ours.count(key)) << key;
                EXPECT_EQ(ours.at(key), size) << key;
            }
        }
    }

    // Recovery from each partition gives the bytes written.
    const std::string out = dir;
    ASSERT_EQ(RunCli("recover '" + disk + "' --partition " + std::to_string(fatPart.number) + " --all --to '" + out +
                     "/out-fat'")
                  .exitCode,
              0);
    // (Names with a long name: a deleted short name has lost its first letter.)
    for (const char* written : {"Mixed Case Long Name.doc", "Documents/Archive/2019-summary.xls"})
        EXPECT_TRUE(ReadAll(out + "/out-fat/" + written) == ReadAll(fat + ".src/" + written)) << written;
    ASSERT_EQ(RunCli("recover '" + disk + "' --partition " + std::to_string(ntfsPart.number) + " --all --to '" + out +
                     "/out-ntfs'")
                  .exitCode,
              0);
    std::string deep;
    for (int i = 0; deep.size() < 5000; ++i) deep += "deep\n";
    deep.resize(5000);
    EXPECT_TRUE(ReadAll(out + "/out-ntfs/gone/inner/deep.txt") == deep);
}

INSTANTIATE_TEST_SUITE_P(Tables, FourKibDisk,
                         ::testing::Values(Label{"gpt", 1, 2, "GPT Microsoft basic data", "GPT Microsoft basic data"},
                                           Label{"dos", 1, 5, "MBR 0x0C", "MBR 0x07"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tamsire::test
