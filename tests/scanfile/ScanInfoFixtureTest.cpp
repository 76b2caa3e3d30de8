// Round trips of real scans: scan a fixture image, save, open the file
// without the image, and compare the two scans field by field.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ScanBuilders.h"
#include "drives/ScanStart.h"
#include "scanfile/ScanFileLayout.h"
#include "scanfile/ScanInfo.h"
#include "scanfile/ScannerFields.h"
#include "scan/VolumeProbe.h"
#include "scan/VolumeTable.h"
#include "support/Fixtures.h"
#include "support/RecordingHost.h"

namespace tamsire {
namespace {

using test::RecordingHost;
namespace fs = std::filesystem;

// The bundled sample lives beside the program, not among the test fixtures.
std::string SampleImage() {
    static const std::string image = [] {
        const std::string path = test::TempDir() + "/sample-fat16.img";
        const std::string command =
            "gzip -dc '" TAMSIRE_FIXTURES "/../../samples/sample-fat16.img.gz' > '" + path + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return path;
    }();
    return image;
}

std::string ImagePath(const std::string& name) {
    // Only the bundled sample is unpacked into the temporary folder; every other name is looked up
    // with test::FixtureImage.
    return name == "sample-fat16.img" ? SampleImage() : test::FixtureImage(name);
}

// Runs a real scan of an image file as drive code 9 and keeps the app state and recording host for
// later checks. host is declared after app, so it is built from an app that already exists.
struct Scanned {
    AppState app;
    RecordingHost host{app};
    explicit Scanned(const std::string& image) {
        // Drive code 9 is bound to the image before ProbeVolume and RunScan use that code, so both
        // read this image file.
        VolumeTable::Assign(9, VolumeSource{image, 0, 0});
        ScanTarget target;
        target.driveCode = 9;
        target.fileSystem = ProbeVolume(9);
        // The sector count is the file size divided by 512, with any remainder dropped; a 1 MiB
        // image gives 2048 sectors.
        target.totalSectors = fs::file_size(image) / 512;
        EXPECT_TRUE(RunScan(host, target)) << image;
    }
};

// The header bytes with the two counts (rewritten by every save) cleared.
std::vector<uint8_t> WithoutCounts(std::vector<uint8_t> bytes) {
    // Zeroes the twelve bytes from offset 24 up to 36. The vector is taken by value, so only the
    // copy changes.
    std::fill(bytes.begin() + 24, bytes.begin() + 36, 0);
    return bytes;
}

class ScanInfoFixture : public ::testing::TestWithParam<const char*> {};

// Scans, saves, and saves again with marks. Then reopens the file into a fresh app and checks
// entries, scanner kind, totals and header fields. Last, saves the loaded scan again and compares
// the bytes.
TEST_P(ScanInfoFixture, SavedScanReopensAsTheSameScan) {
    const std::string image = ImagePath(GetParam());
    ASSERT_FALSE(image.empty());
    Scanned scan(image);
    const std::string path = test::TempDir() + "/scan.DAT";
    ASSERT_TRUE(SaveScanInfo(scan.host, path));

    // Mark something so that marks travel too.
    scan.host.Entries()[1].markState = kMarked;
    // Index 1 and the last index are marked, so each image must scan to at least two entries. The
    // second save overwrites the first one at the same path.
    scan.host.Entries()[scan.host.Entries().Size() - 1].markState = kMarked;
    ASSERT_TRUE(SaveScanInfo(scan.host, path));

    AppState app;
    RecordingHost loaded(app);
    ASSERT_EQ(OpenScanInfo(loaded, path), OpenScanResult::Loaded);
    test::ExpectSameStoredFields(scan.host.Entries(), loaded.Entries());
    ASSERT_EQ(app.scanner->Kind(), scan.app.scanner->Kind());
    EXPECT_EQ(app.scanner->totals.entryCount, loaded.Entries().Size());
    EXPECT_EQ(app.scanner->totals.totalBytes, scan.app.scanner->totals.totalBytes);
    EXPECT_EQ(app.m_bSomethingMarked, 1u);

    // The static_casts below rely on FatActive choosing the branch, after the ASSERT on Kind() has
    // shown that both scanners are of the same kind.
    if (app.FatActive()) {
        const auto& before = static_cast<const CFatScanner&>(*scan.app.scanner);
        const auto& after = static_cast<const CFatScanner&>(*app.scanner);
        FatScanHeader expected = FatHeaderOf(before);
        FatScanHeader got = FatHeaderOf(after);
        // Both headers get an entry count of 0, so the comparison covers every other field; the
        // entry count was already checked against the list above.
        expected.entryCount = got.entryCount = 0;
        EXPECT_EQ(got, expected);
        EXPECT_EQ(after.KeepsAccessDate(), before.KeepsAccessDate());
    } else {
        const auto& before = static_cast<const CNtfsScanner&>(*scan.app.scanner);
        const auto& after = static_cast<const CNtfsScanner&>(*app.scanner);
        EXPECT_EQ(after.mftRuns, before.mftRuns);
        EXPECT_EQ(after.mftLengthSectors, before.mftLengthSectors);
        EXPECT_EQ(after.sectorsPerCluster, before.sectorsPerCluster);
        EXPECT_EQ(after.mftStartSector, before.mftStartSector);
        EXPECT_EQ(after.mftMirrorStartSector, before.mftMirrorStartSector);
        EXPECT_GT(after.RunCount(), 0u);
    }

    // A loaded scan saves to the same file: the scanner holds everything
    // the header needs (only the counts are recounted).
    const std::string again = test::TempDir() + "/again.DAT";
    ASSERT_TRUE(SaveScanInfo(loaded, again));
    EXPECT_EQ(WithoutCounts(test::ReadAll(again)), WithoutCounts(test::ReadAll(path)));
}

INSTANTIATE_TEST_SUITE_P(Images, ScanInfoFixture,
                         ::testing::Values("sample-fat16.img", "fat12.img", "fat32.img", "ntfs-small.img",
                                           "ntfs-tree.img"),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so every
                             // other character becomes '_': "ntfs-small.img" becomes
                             // "ntfs_small_img".
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(ScanFileCli, OpenPrintsWhatTheSavedScanPrinted) {
    for (const char* name : {"sample-fat16.img", "ntfs-tree.img"}) {
        SCOPED_TRACE(name);
        const std::string image = ImagePath(name);
        const std::string file = test::TempDir() + "/cli.DAT";
        const test::CliResult scan = test::RunCli("scan '" + image + "' --tsv --save '" + file + "'");
        // The scan's own TSV output is the reference that the reopened file must print again.
        ASSERT_EQ(scan.exitCode, 0);
        // With its source the deleted files' conditions are worked out again.
        const test::CliResult open = test::RunCli("open '" + file + "' --tsv --source '" + image + "'");
        EXPECT_EQ(open.exitCode, 0);
        EXPECT_EQ(open.out, scan.out);
        // The size floor keeps two empty or near-empty outputs from passing as equal.
        EXPECT_GT(scan.out.size(), 200u);
    }
}

TEST(ScanFileCli, ExitCodesTellWhatWentWrong) {
    const std::string dir = test::TempDir();
    test::WriteAll(dir + "/junk.DAT", std::vector<uint8_t>(600, 'x'));
    // 600 bytes of 'x' make a file that opens but holds no scan, which gives exit code 2. A
    // missing file and a save into a folder that does not exist both give 1.
    EXPECT_EQ(test::RunCli("open '" + dir + "/junk.DAT'").exitCode, 2);
    EXPECT_EQ(test::RunCli("open '" + dir + "/missing.DAT'").exitCode, 1);
    EXPECT_EQ(test::RunCli("scan '" + SampleImage() + "' --save '" + dir + "/no/such/folder.DAT'").exitCode, 1);
}

}  // namespace
}  // namespace tamsire
