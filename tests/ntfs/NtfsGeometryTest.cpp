// NTFS volumes at the geometries of today's disks, made by mkntfs and
// ntfs-3g (tests/fixtures/make-ntfs-geometry-fixtures.sh): 4096-byte
// sectors with 4096-byte MFT records, and 2 MiB clusters. Sizes are data
// sizes, access times the files' own, and a file whose folder's record was
// taken by another folder is not put into the stranger.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "NtfsScanHelper.h"
#include "support/Fixtures.h"

namespace tamsire::test {
namespace {

struct Expect {
    const char* path;
    uint32_t id;
    uint64_t size;
    bool folder;
    bool deleted;
};

void ExpectEntries(const NtfsScan& scan, const std::vector<Expect>& expected) {
    for (const Expect& e : expected) {
        const EntryRecord* r = scan.ByPath(e.path);
        ASSERT_NE(r, nullptr) << e.path;
        EXPECT_EQ(r->id, e.id) << e.path;
        EXPECT_EQ(r->size, e.size) << e.path;
        EXPECT_EQ(r->IsFolder(), e.folder) << e.path;
        EXPECT_EQ(r->deleted, e.deleted ? 1 : 0) << e.path;
    }
}

TEST(NtfsGeometry, FourKibSectorsAndRecords) {
    NtfsScan scan(FixtureImage("ntfs-4k.img"));
    ASSERT_TRUE(scan.found);
    EXPECT_EQ(scan.Scanner().bytesPerSector, 4096u);
    EXPECT_EQ(scan.Scanner().recordBytes, 4096u);
    ExpectEntries(scan, {
                            {"keep", 66, 0, true, false},
                            {"new-folder", 64, 0, true, false},
                            {"gone", 67, 0, true, true},
                            {"gone/inner/deep.txt", 70, 5000, false, true},
                            {"gone/small.txt", 71, 300, false, true},
                            {"gone/empty.txt", 72, 0, false, true},  // zero-length files are listed too
                            // Data sizes, not initialized sizes.
                            {"sparse.bin", 73, 5368709120ull, false, true},
                            {"huge-sparse.bin", 74, 107374182400ull, false, true},
                            {"partial.bin", 75, 10000000, false, true},
                            {"fragmented.bin", 83, 6144000, false, true},
                            // Record 64 went from old-folder to new-folder: the
                            // old folder's file is an orphan, not new-folder's.
                            {"Lost Folder(s)/Folder 64/left-behind.txt", 65, 1234, false, true},
                            // ntfs-3g removed the folder's name, which sat in an
                            // extension record, when it deleted the folder: the
                            // folder and its file are still listed.
                            {"Lost Folder(s)/Record 77", 77, 0, true, true},
                            {"Lost Folder(s)/Record 77/child.txt", 81, 2500, false, true},
                        });
    EXPECT_EQ(scan.IndexOf("new-folder/left-behind.txt"), size_t(-1));

    // touch -a -d '2001-02-03 04:05:06' (UTC) before the file was deleted.
    const uint64_t accessed = 126256467060000000ull;
    const EntryRecord* file = scan.ByPath("accessed.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->accessed.AsFileTime() / 10000000, accessed / 10000000);
    EXPECT_GT(file->modified.AsFileTime(), accessed);
}

TEST(NtfsGeometry, TwoMibClusters) {
    NtfsScan scan(FixtureImage("ntfs-2m.img"));
    ASSERT_TRUE(scan.found);
    EXPECT_EQ(scan.Scanner().sectorsPerCluster, 4096u);  // in 512-byte units
    ExpectEntries(scan, {
                            {"keep", 64, 0, true, false},
                            {"gone", 65, 0, true, true},
                            {"gone/big.bin", 67, 3000000, false, true},
                            {"gone/small.txt", 68, 321, false, true},
                        });
}

// A zeroed first sector: the volume is still known as NTFS by its backup
// boot sector (in the last 4096-byte sector here), through the same
// recognition that `tamsire scan` uses.
TEST(NtfsGeometry, ZeroedBootSectorIsFoundThroughTheBackup) {
    const std::string image = TempDir() + "/zeroed-boot.img";
    std::filesystem::copy_file(FixtureImage("ntfs-4k.img"), image);
    {
        std::fstream f(image, std::ios::in | std::ios::out | std::ios::binary);
        const std::string zeros(4096, '\0');
        f.write(zeros.data(), std::streamsize(zeros.size()));
    }
    const auto result = RunCli("scan --tsv '" + image + "'");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.out.find("\tgone/inner/deep.txt\t"), std::string::npos);
    EXPECT_NE(result.out.find("75\t5\tfile\t1\t10000000\t"), std::string::npos);
}

}  // namespace
}  // namespace tamsire::test
