// Volumes made by mkfs.fat at the geometries people really have (floppies,
// FAT16 with 18-sector FATs or 32 reserved sectors, FAT32 with 8 reserved
// sectors, 2048- and 4096-byte sectors, one FAT, a 600 GB FAT32), each
// filled and partly deleted by mtools (make-geometry-volume.sh), are
// scanned and recovered through `tamsire` as a user would: the deleted
// entries are the ones `fls -r -d -p -l` lists, in the same letter case
// (Windows NT's lower-case bits), and every deleted file comes back with
// the bytes that were written. The images are made at test time in a
// temporary folder; without mkfs.fat and mtools the test is skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "drives/PartitionTable.h"
#include "fat/FatScanner.h"
#include "support/Fixtures.h"
#include "FatScanRun.h"

namespace tamsire::test {
namespace {

namespace fs = std::filesystem;

struct Geometry {
    const char* name;
    const char* sizeKib;
    const char* options;  // for mkfs.fat
    FatType type;
    uint32_t bytesPerSector;
    uint8_t numberOfFats;
    bool crossCheck;  // fls reads a large sparse image for many seconds: there the other rows must do
};

const Geometry kGeometries[] = {
    {"floppy_1440K", "1440", "-C", FatType::Fat12, 512, 2, true},  // media F0
    {"floppy_1200K", "1200", "-C", FatType::Fat12, 512, 2, true},  // media F9
    {"floppy_720K", "720", "-C", FatType::Fat12, 512, 2, true},    // media F9, 2 sectors per cluster
    {"floppy_360K", "360", "-C", FatType::Fat12, 512, 2, true},    // media FD
    {"fat16_18_sector_fats", "2300", "-F 16 -s 1", FatType::Fat16, 512, 2, true},
    {"fat16_1_5GiB_64_reserved", "1572864", "-F 16", FatType::Fat16, 512, 2, false},
    {"fat16_one_fat", "20000", "-f 1", FatType::Fat16, 512, 1, true},
    // The smallest FAT32 volumes of each sector size (65,525 clusters and up).
    {"fat32_8_reserved", "34000", "-F 32 -s 1 -R 8", FatType::Fat32, 512, 2, true},
    {"fat32_2048_byte_sectors", "136000", "-F 32 -s 1 -S 2048", FatType::Fat32, 2048, 2, true},
    {"fat32_4096_byte_sectors", "270000", "-F 32 -s 1 -S 4096", FatType::Fat32, 4096, 2, true},
    {"fat32_one_fat_4096", "270000", "-F 32 -s 1 -S 4096 -f 1", FatType::Fat32, 4096, 1, true},
    {"fat32_600GB", "629145600", "-F 32 -s 64", FatType::Fat32, 512, 2, false},
};

bool ToolsPresent() {
    return std::system("command -v mkfs.fat >/dev/null 2>&1 && command -v mcopy >/dev/null 2>&1") == 0;
}

// A path with the first letter of each 8.3 component left out: a deleted
// short name has lost it (we show 'X', fls '_'). The case is compared.
bool Looks83(const std::string& name) {
    const size_t dot = name.find('.');
    const size_t base = dot == std::string::npos ? name.size() : dot;
    if (base == 0 || base > 8) return false;
    if (dot != std::string::npos && (name.size() - dot - 1 > 3 || name.find('.', dot + 1) != std::string::npos))
        return false;
    return name.find(' ') == std::string::npos;
}
std::string Key(const std::string& path) {
    std::string key;
    for (std::string part : SplitText(path, '/')) {
        if (Looks83(part)) part[0] = '?';
        key += (key.empty() ? "" : "/") + part;
    }
    return key;
}

// Deleted entries of `tamsire scan --tsv`: key -> "file|size" or "folder".
std::map<std::string, std::string> OursDeleted(const std::string& image) {
    std::map<std::string, std::string> out;
    const CliResult result = RunCli("scan '" + image + "' --tsv");
    EXPECT_EQ(result.exitCode, 0);
    const auto lines = SplitText(result.out, '\n');
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto cols = SplitText(lines[i], '\t');
        if (cols.size() < 10 || cols[3] != "1") continue;
        out[Key(cols[9])] = cols[2] == "folder" ? "folder" : "file|" + cols[4];
    }
    return out;
}

std::map<std::string, std::string> FlsDeleted(const std::string& image) {
    std::map<std::string, std::string> out;
    for (const std::string& line : SplitText(CaptureCommand("fls -r -d -p -l '" + image + "'"), '\n')) {
        const auto cols = SplitText(line, '\t');
        if (cols.size() < 7 || line.find(" * ") == std::string::npos) continue;
        if (cols[1].rfind("$OrphanFiles", 0) == 0) continue;
        out[Key(cols[1])] = line.rfind("d/d", 0) == 0 ? "folder" : "file|" + cols[6];
    }
    return out;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// What the script deleted (each with everything it wrote).
const char* const kDeletedFiles[] = {
    "readme.txt", "Mixed Case Long Name.doc", "empty.txt", "UPPER.DAT", "bigfile.bin",
    "Documents/Archive/2019-summary.xls", "folder_1/notes.txt", "folder_1/Inner.bin", "OLD/LEGACY.TXT",
};

class FatGeometryVolume : public ::testing::TestWithParam<Geometry> {};

TEST_P(FatGeometryVolume, ScanMatchesFlsAndRecoveryGivesTheWrittenBytes) {
    if (!ToolsPresent()) GTEST_SKIP() << "mkfs.fat and mtools are not installed";
    const Geometry& g = GetParam();
    const std::string dir = TempDir();
    const std::string image = dir + "/" + g.name + ".img";
    const std::string script = std::string(TAMSIRE_SOURCE) + "/tests/fat/make-geometry-volume.sh";
    ASSERT_EQ(std::system(("'" + script + "' '" + image + "' " + g.sizeKib + " " + g.options + " >/dev/null").c_str()),
              0);

    // The layout as the boot sector gives it.
    {
        FatScanRun run(image);
        ASSERT_TRUE(run.found);
        EXPECT_EQ(run.Scanner().Type(), g.type);
        EXPECT_EQ(run.Scanner().bytesPerSector, g.bytesPerSector);
        EXPECT_EQ(run.Scanner().numberOfFats, g.numberOfFats);
        EXPECT_EQ(run.Scanner().linkingMode, kLinkFatCopy1);
    }

    const auto ours = OursDeleted(image);
    // Lower-case short names as Windows shows them; a deleted folder's
    // contents keep their long names.
    for (const char* key : {"?eadme.txt", "?PPER.DAT", "?mpty.txt", "?older_1/?otes.txt", "?older_1/?nner.bin",
                            "Mixed Case Long Name.doc", "?LD/?EGACY.TXT"})
        EXPECT_TRUE(ours.count(key)) << key;
    EXPECT_EQ(ours.at("?mpty.txt"), "file|0");  // a deleted empty file is listed
    if (g.crossCheck && std::system("fls -V >/dev/null 2>&1") == 0) {
        std::map<std::string, std::string> theirs = FlsDeleted(image);
        // fls gives a folder's size as its clusters'; we list folders as 0.
        EXPECT_EQ(ours, theirs);
    }

    // Recovery from the volume, and (where the volume is small) from a scan
    // file saved and reopened: the file keeps the layout in 512-byte units,
    // and the volume's boot sector gives the rest again.
    std::vector<std::string> sources = {"'" + image + "'"};
    if (g.crossCheck) {
        const std::string saved = dir + "/scan.DAT";
        ASSERT_EQ(RunCli("scan '" + image + "' --save '" + saved + "'").exitCode, 0);
        sources.push_back("'" + saved + "' --source '" + image + "'");
    }
    for (size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE(sources[i]);
        const std::string out = dir + "/recovered" + std::to_string(i);
        const CliResult recovered = RunCli("recover " + sources[i] + " --to '" + out + "' --all");
        EXPECT_EQ(recovered.exitCode, 0) << recovered.out;
        std::set<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(out)) {
            if (!entry.is_regular_file()) continue;
            const std::string rel = fs::relative(entry.path(), out).string();
            for (const char* written : kDeletedFiles) {
                if (Key(rel) != Key(written)) continue;
                SCOPED_TRACE(rel);
                EXPECT_EQ(ReadAll(entry.path()), ReadAll(image + ".src/" + written));
                found.insert(written);
            }
        }
        EXPECT_EQ(found.size(), std::size(kDeletedFiles)) << recovered.out;
    }

    // A FAT32 volume whose boot sector is wiped is still known by its backup
    // boot sector, at its own sector size, and scans the same.
    if (g.type == FatType::Fat32 && g.crossCheck) {
        const std::string zeros(g.bytesPerSector, '\0');
        std::fstream f(image, std::ios::in | std::ios::out | std::ios::binary);
        f.write(zeros.data(), std::streamsize(zeros.size()));
        f.close();
        EXPECT_EQ(ProbeFileSystemAt(image, 0), "FAT32");
        EXPECT_EQ(OursDeleted(image), ours);
    }
}

INSTANTIATE_TEST_SUITE_P(Geometries, FatGeometryVolume, ::testing::ValuesIn(kGeometries),
                         [](const auto& info) { return std::string(info.param.name); });

// A root whose only deleted entries are folders (its files all kept): the
// folders and what they held are listed as fls lists them, and come back.
TEST(FatGeometryVolumes, RootWithOnlyDeletedFolders) {
    if (!ToolsPresent()) GTEST_SKIP() << "mkfs.fat and mtools are not installed";
    const struct {
        const char* name;
        const char* make;
    } volumes[] = {
        {"fat12", "mkfs.fat -C IMG 1440"},
        {"fat16", "mkfs.fat -F 16 -C IMG 20000"},
        {"fat32", "mkfs.fat -F 32 -s 1 -C IMG 34000"},
    };
    for (const auto& v : volumes) {
        SCOPED_TRACE(v.name);
        const std::string dir = TempDir();
        const std::string image = dir + "/" + v.name + ".img";
        std::string make = v.make;
        make.replace(make.find("IMG"), 3, "'" + image + "'");
        const std::string data = dir + "/inside.txt";
        std::ofstream(data) << std::string(3000, 'q');
        const std::string mtools = "MTOOLS_SKIP_CHECK=1 ";
        ASSERT_EQ(std::system((make + " >/dev/null && " + mtools + "mmd -i '" + image + "' ::/gone ::/gone/sub && " +
                               mtools + "mcopy -i '" + image + "' '" + data + "' ::/gone/sub/inside.txt && " + mtools +
                               "mcopy -i '" + image + "' '" + data + "' ::/kept.txt && " + mtools + "mdeltree -i '" +
                               image + "' ::/gone")
                                  .c_str()),
                  0);
        const auto ours = OursDeleted(image);
        EXPECT_EQ(ours.at("?one"), "folder");
        EXPECT_EQ(ours.at("?one/?ub/?nside.txt"), "file|3000");
        if (std::system("fls -V >/dev/null 2>&1") == 0) {
            EXPECT_EQ(ours, FlsDeleted(image));
        }
        const std::string out = dir + "/out";
        const CliResult recovered = RunCli("recover '" + image + "' --to '" + out + "' --all");
        EXPECT_EQ(recovered.exitCode, 0) << recovered.out;
        EXPECT_EQ(ReadAll(out + "/Xone/Xub/Xnside.txt"), std::string(3000, 'q')) << recovered.out;
    }
}

}  // namespace
}  // namespace tamsire::test
