// Scans of real NTFS volumes: the DFTT undelete image made by Windows XP
// and the images made by tests/fixtures/make-ntfs-fixtures.sh with ntfs-3g.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>

#include "NtfsScanHelper.h"
#include "scan/Strings.h"
#include "scan/TextUtil.h"
#include "support/Fixtures.h"

namespace tamsire::test {
namespace {

// Opening at the end lets tellg give the file size; the buffer is sized to it, then the stream is
// rewound and the whole image read.
std::vector<uint8_t> ReadImage(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> image(size_t(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(image.data()), std::streamsize(image.size()));
    return image;
}

std::string WriteImage(const std::vector<uint8_t>& image) {
    static int counter = 0;
    // The static counter gives each call its own file name within the run, so several patched
    // copies made by one test exist side by side.
    const std::string path = TempDir() + "/patched-" + std::to_string(counter++) + ".img";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    return path;
}

// A copy of a fixture with `patch` applied, for damage no tool makes.
std::string PatchedCopy(const std::string& fixture, void (*patch)(std::vector<uint8_t>&)) {
    std::vector<uint8_t> image = ReadImage(FixtureImage(fixture));
    // patch edits only the in-memory bytes; the fixture file is left as it is.
    patch(image);
    return WriteImage(image);
}

// Reads the boot sector's MFT cluster number, little-endian at bytes 48–55, and multiplies it by
// sectors per cluster (byte 13) and by 512.
uint64_t MftByteOffset(const std::vector<uint8_t>& image) {
    uint64_t cluster = 0;
    for (int i = 0; i < 8; ++i) cluster |= uint64_t(image[48 + i]) << (8 * i);
    return cluster * image[13] * 512;
}

TEST(NtfsDfttImage, FindsEveryDeletedFileAndTheOrphanAsDocumented) {
    NtfsScan scan(FixtureImage("dftt/7-ntfs-undel.dd"));
    ASSERT_TRUE(scan.found);
    struct Expect {
        const char* path;
        uint32_t id;
        uint64_t size;
        bool folder;
    } expected[] = {
        {"frag1.dat", 29, 1584, false},       {"frag2.dat", 30, 3873, false},
        {"sing1.dat", 31, 780, false},        {"mult1.dat", 32, 3801, false},
        {"res1.dat", 37, 101, false},         {"dir1", 33, 0, true},
        {"dir1/mult2.dat", 36, 1715, false},  {"dir1/dir2", 34, 0, true},
        {"dir1/dir2/frag3.dat", 35, 2027, false},
        {"Lost Folder(s)/Folder 37/sing2.dat", 38, 1005, false},
    };
    // Every expected entry is deleted; sing2.dat's folder record, 37, now holds res1.dat, so
    // sing2.dat is placed under a Folder 37 placeholder in Lost Folder(s).
    for (const Expect& e : expected) {
        const EntryRecord* r = scan.ByPath(e.path);
        ASSERT_NE(r, nullptr) << e.path;
        EXPECT_EQ(r->id, e.id) << e.path;
        EXPECT_EQ(r->size, e.size) << e.path;
        EXPECT_EQ(r->IsFolder(), e.folder) << e.path;
        EXPECT_EQ(r->deleted, 1) << e.path;
    }
    const EntryRecord* lost = scan.ByPath("Lost Folder(s)");
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->id, kLostFolderId);
    // Lost Folder(s) hangs under record 5, the root, and is not itself marked deleted.
    EXPECT_EQ(lost->parentId, 5u);
    EXPECT_EQ(lost->deleted, 0);
    const EntryRecord* placeholder = scan.ByPath("Lost Folder(s)/Folder 37");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->parentId, kLostFolderId);
    // The placeholder stands for a record that now holds a file, so it has no folder times and its
    // creation time is 0.
    EXPECT_EQ(placeholder->created.AsFileTime(), 0u);

    // The times are the raw FILETIMEs of the standard information: the
    // image was made on 29 February 2004.
    const uint64_t feb29 = 127224864000000000ull;  // 2004-02-29 00:00 UTC
    EXPECT_GE(scan.ByPath("frag1.dat")->modified.AsFileTime(), feb29);
    // 864000000000 is one day in 100-nanosecond FILETIME ticks (86400 s × 10^7), so the time must
    // fall on 29 February.
    EXPECT_LT(scan.ByPath("frag1.dat")->modified.AsFileTime(), feb29 + 864000000000ull);

    // Totals: root, $Extend, System Volume Information, dir1, dir2, Lost
    // Folder(s), Folder 37 are folders; the eight files are all deleted.
    const ScanTotals& t = scan.Scanner().totals;
    EXPECT_EQ(t.entryCount, scan.Entries().Size());
    EXPECT_EQ(t.fileCount, 8u);
    EXPECT_EQ(t.folderCount, 7u);
    // Only files add to totalBytes: 1584 + 3873 + 780 + 3801 + 101 + 1715 + 2027 + 1005 = 14886.
    EXPECT_EQ(t.totalBytes, 1584u + 3873 + 780 + 3801 + 101 + 1715 + 2027 + 1005);
}

TEST(NtfsTreeImage, RebuildsTheTreeWithDeletedEntriesAndOrphans) {
    NtfsScan scan(FixtureImage("ntfs-tree.img"));
    ASSERT_TRUE(scan.found);
    // Existing folders, walked from the root.
    for (const char* path : {"docs", "docs/reports", "docs/reports/2023", "bigdir", "cz", "Ünïcödé ordner",
                             "bigdir/subfolder-with-a-long-name-03", "bigdir/subfolder-with-a-long-name-12"}) {
        const EntryRecord* r = scan.ByPath(path);
        ASSERT_NE(r, nullptr) << path;
        EXPECT_TRUE(r->IsFolder());
        EXPECT_EQ(r->deleted, 0) << path;
    }
    // Deleted entries at several depths, a deleted folder inside a deleted one.
    struct Expect {
        const char* path;
        uint64_t size;
        bool folder;
    } deleted[] = {
        {"docs/reports/2023/gone-deep.txt", 5000, false},
        {"Ünïcödé ordner/gelöscht.txt", 777, false},
        {"del1", 0, true},
        {"del1/top.txt", 1500, false},
        {"del1/sub", 0, true},
        {"del1/sub/deep.txt", 10000, false},
        {"cz/packed-deleted.txt", 78000, false},
        {"bigdir/file-with-a-rather-long-name-001.txt", 100, false},
        {"bigdir/subfolder-with-a-long-name-01", 0, true},
        {"bigdir/subfolder-with-a-long-name-01/inner.txt", 2000, false},
    };
    for (const Expect& e : deleted) {
        const EntryRecord* r = scan.ByPath(e.path);
        ASSERT_NE(r, nullptr) << e.path;
        EXPECT_EQ(r->deleted, 1) << e.path;
        EXPECT_EQ(r->size, e.size) << e.path;
        EXPECT_EQ(r->IsFolder(), e.folder) << e.path;
    }
    // The orphan whose folder record now holds reuser.txt.
    const auto paths = scan.Paths();
    bool orphan = false;
    // The placeholder's number is not fixed here, so any Lost Folder(s)/Folder N holding
    // orphan.dat matches.
    for (size_t i = 0; i < paths.size(); ++i)
        if (paths[i].rfind("Lost Folder(s)/Folder ", 0) == 0 && paths[i].ends_with("/orphan.dat")) orphan = true;
    EXPECT_TRUE(orphan);

    // Nothing that exists is listed as found: ntfs-3g names every file in
    // the POSIX namespace, and those names count like Win32 names. Every
    // stale entry of bigdir's free index buffers still shows its file.
    size_t bigdirDeletedFiles = 0;
    for (size_t i = 0; i < scan.Entries().Size(); ++i) {
        const EntryRecord& r = scan.Entries()[i];
        // Only deleted files are added to the tree, so every non-folder listed must be deleted;
        // folders may be existing ones.
        if (!r.IsFolder()) {
            EXPECT_EQ(r.deleted, 1) << paths[i];
        }
        if (!r.IsFolder() && paths[i].rfind("bigdir/file-", 0) == 0) ++bigdirDeletedFiles;
        // CountId counts entries carrying this id, so each record may be added only once.
        EXPECT_EQ(scan.CountId(r.id), 1u) << paths[i];  // nothing is added twice
    }
    // 300 deleted files in bigdir, reached through stale entries of its free index buffers.
    EXPECT_EQ(bigdirDeletedFiles, 300u);

    // Long and non-ASCII names come through whole.
    EXPECT_NE(scan.ByPath("cz"), nullptr);
    // scannerFlag is 1 for the compressed folder cz and the file inside it, and 0 for an ordinary
    // folder.
    EXPECT_EQ(scan.ByPath("cz")->scannerFlag, 1);  // a compressed folder
    EXPECT_EQ(scan.ByPath("cz/packed-deleted.txt")->scannerFlag, 1);
    EXPECT_EQ(scan.ByPath("docs")->scannerFlag, 0);
}

TEST(NtfsTreeImage, WritesTheLogRowsOfBothPasses) {
    NtfsScan scan(FixtureImage("ntfs-tree.img"));
    const auto& rows = scan.host.rows;
    // Each of the two passes writes a start row and an end row; only the final row, with its
    // "Completed on" status, carries code 0.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].activity, u"Creating directory tree");
    EXPECT_EQ(rows[0].text, u"Process started");
    EXPECT_EQ(rows[0].status.rfind(u"Started on ", 0), 0u);
    EXPECT_EQ(rows[0].code, 4);
    EXPECT_EQ(rows[1].text, u"Adding Deleted File(s) and Folder(s)");
    EXPECT_EQ(rows[1].status, u"Process started");
    EXPECT_EQ(rows[2].status, u"Process completed");
    EXPECT_EQ(rows[2].code, 4);
    EXPECT_EQ(rows[3].text, u"Process completed");
    EXPECT_EQ(rows[3].status.rfind(u"Completed on ", 0), 0u);
    EXPECT_EQ(rows[3].code, 0);
    // After a finished scan the app is no longer busy, a scan is present, and no progress is left
    // showing.
    EXPECT_EQ(scan.app.m_bBusy, 0);
    EXPECT_EQ(scan.app.m_bScanPresent, 1);
    EXPECT_FALSE(scan.host.HasProgress());
}

TEST(NtfsTreeImage, StopEndsTheScanKeepingWhatWasFound) {
    // Each pump count, 0 included, is passed to NtfsScan as its second argument; every run must
    // end with an aborted row (code 3) and keep totals that match the entries it kept.
    for (int pumps : {0, 40, 400}) {
        NtfsScan scan(FixtureImage("ntfs-tree.img"), pumps);
        const auto& rows = scan.host.rows;
        ASSERT_GE(rows.size(), 2u) << pumps;
        EXPECT_EQ(rows.back().text, u"Process aborted, user intervention") << pumps;
        EXPECT_EQ(rows.back().status.rfind(u"Aborted on ", 0), 0u) << pumps;
        EXPECT_EQ(rows.back().code, 3) << pumps;
        EXPECT_EQ(scan.Scanner().totals.entryCount, scan.Entries().Size()) << pumps;
        // A full scan of the same image is built for comparison, so the stopped scan must have
        // strictly fewer entries.
        EXPECT_LT(scan.Entries().Size(), NtfsScan(FixtureImage("ntfs-tree.img")).Entries().Size()) << pumps;
    }
}

TEST(NtfsSmallImage, FragmentedIndexesWithSmallClusters) {
    NtfsScan scan(FixtureImage("ntfs-small.img"));
    ASSERT_TRUE(scan.found);
    // One sector per cluster, that is 512-byte clusters with this image's sectors.
    EXPECT_EQ(scan.Scanner().sectorsPerCluster, 1u);
    size_t alphaDeleted = 0, betaDeleted = 0;
    for (const auto& path : scan.Paths()) {
        // Existing files are not listed, so paths under alpha/ are its 30 deleted files out of
        // 150, while all 150 under the deleted beta appear.
        if (path.rfind("alpha/", 0) == 0) ++alphaDeleted;
        if (path.rfind("beta/", 0) == 0) ++betaDeleted;
    }
    EXPECT_EQ(alphaDeleted, 30u);   // every fifth of 150
    EXPECT_EQ(betaDeleted, 150u);   // the whole deleted folder
    EXPECT_EQ(scan.ByPath("beta")->deleted, 1);
    EXPECT_EQ(scan.ByPath("alpha")->deleted, 0);
}

TEST(NtfsDamagedImage, BackupBootSectorAndMftMirrorStandIn) {
    const NtfsScan original(FixtureImage("ntfs-tree.img"));
    const auto expected = original.Paths();

    const std::string noBoot = PatchedCopy("ntfs-tree.img", [](std::vector<uint8_t>& image) {
        // Zeroing the first 512 bytes removes the boot sector; the scan must find the volume
        // through the backup and list the same paths.
        std::fill(image.begin(), image.begin() + 512, 0);
    });
    NtfsScan fromBackup(noBoot);
    EXPECT_TRUE(fromBackup.found);
    EXPECT_EQ(fromBackup.Paths(), expected);

    const std::string noMft = PatchedCopy("ntfs-tree.img", [](std::vector<uint8_t>& image) {
        // Writing BAAD over the MFT's first record signature makes it unusable; the MFT mirror
        // must stand in with the same paths.
        std::memcpy(image.data() + MftByteOffset(image), "BAAD", 4);
    });
    NtfsScan fromMirror(noMft);
    EXPECT_TRUE(fromMirror.found);
    EXPECT_EQ(fromMirror.Paths(), expected);

    const std::string neither = PatchedCopy("ntfs-tree.img", [](std::vector<uint8_t>& image) {
        std::memcpy(image.data() + MftByteOffset(image), "BAAD", 4);
        uint64_t mirror = 0;
        // The mirror's cluster number is at boot-sector bytes 56–63, turned into a byte offset the
        // same way as the MFT's.
        for (int i = 0; i < 8; ++i) mirror |= uint64_t(image[56 + i]) << (8 * i);
        std::memcpy(image.data() + mirror * image[13] * 512, "BAAD", 4);
    });
    NtfsScan nothing(neither);
    EXPECT_FALSE(nothing.found);
    ASSERT_EQ(nothing.host.messages.size(), 1u);
    EXPECT_EQ(nothing.host.messages[0], LoadString(IDS_INVALID_DRIVE));
    // With both copies of the MFT start damaged, one invalid-drive message is shown and no log row
    // is written.
    EXPECT_TRUE(nothing.host.rows.empty());  // the tree builder never ran
}

TEST(NtfsDamagedImage, VolumesOutsideTheReadableRangeAreRefusedWithAReason) {
    struct Case {
        const char* what;
        void (*patch)(std::vector<uint8_t>&);
        const char* reason;
    } cases[] = {
        {"8192-byte sectors", [](std::vector<uint8_t>& b) { b[11] = 0x00; b[12] = 0x20; }, "8192-byte sectors"},
        {"128 KiB records", [](std::vector<uint8_t>& b) { b[64] = 0xEF; }, "131072-byte records"},
        {"4 MiB clusters", [](std::vector<uint8_t>& b) { b[13] = 0xF3; }, "4194304-byte clusters"},
        {"MFT cluster beyond 64 bits of bytes", [](std::vector<uint8_t>& b) { b[55] = 0x40; }, "largest cluster number"},
    };
    // Worked values: bytes 11–12 set to 0x2000 give 8192-byte sectors; byte 64 = 0xEF is −17 as a
    // signed byte, giving 2^17 = 131072-byte records; byte 13 = 0xF3 is −13, giving 2^13 × 512 =
    // 4194304-byte clusters; byte 55 = 0x40 sets the top byte of the MFT cluster number, beyond
    // what a 64-bit byte offset can hold.
    for (const Case& c : cases) {
        // Both boot sectors carry the geometry; damage both.
        std::vector<uint8_t> image = ReadImage(FixtureImage("ntfs-tree.img"));
        std::vector<uint8_t> first(image.begin(), image.begin() + 512);
        // The last 512 bytes are patched alongside the first and both are written back in place,
        // so recognition cannot fall back on an undamaged copy.
        std::vector<uint8_t> last(image.end() - 512, image.end());
        c.patch(first);
        c.patch(last);
        std::copy(first.begin(), first.end(), image.begin());
        std::copy(last.begin(), last.end(), image.end() - 512);
        const std::string path = WriteImage(image);

        NtfsScan scan(path);
        EXPECT_FALSE(scan.found) << c.what;
        ASSERT_EQ(scan.host.rows.size(), 1u) << c.what;
        // A refusal writes exactly one row, with code 6 and a reason that names the rejected
        // value, and shows the invalid-drive message once.
        EXPECT_EQ(scan.host.rows[0].code, 6) << c.what;
        EXPECT_NE(ToUtf8(scan.host.rows[0].text).find(c.reason), std::string::npos) << ToUtf8(scan.host.rows[0].text);
        ASSERT_EQ(scan.host.messages.size(), 1u) << c.what;
        EXPECT_EQ(scan.host.messages[0], LoadString(IDS_INVALID_DRIVE)) << c.what;
    }
}

TEST(NtfsCli, ScanPrintsTheTreeAndRefusesWhatIsNotNtfs) {
    const auto result = RunCli("scan --tsv '" + FixtureImage("dftt/7-ntfs-undel.dd") + "'");
    EXPECT_EQ(result.exitCode, 0);
    // The TSV row for sing2.dat: record 38, parent 37, a file, deleted, 1005 bytes.
    EXPECT_NE(result.out.find("38\t37\tfile\t1\t1005\t38\t"), std::string::npos);
    EXPECT_NE(result.out.find("\tLost Folder(s)/Folder 37/sing2.dat\t"), std::string::npos);

    // An NTFS boot sector over an empty volume: no MFT, exit 2.
    std::vector<uint8_t> image(2 << 20, 0);
    std::ifstream in(FixtureImage("ntfs-small.img"), std::ios::binary);
    in.read(reinterpret_cast<char*>(image.data()), 512);
    const std::string path = TempDir() + "/boot-only.img";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    EXPECT_EQ(RunCli("scan '" + path + "'").exitCode, 2);
}

}  // namespace
}  // namespace tamsire::test
