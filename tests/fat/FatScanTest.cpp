// Whole scans of real volumes: the DFTT image made by Windows XP and the
// images made by tests/fixtures/make-fat-fixtures.sh.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "FatScanRun.h"
#include "scan/TextUtil.h"
#include "support/Fixtures.h"

namespace tamsire::test {
namespace {

struct Expected {
    const char* image;
    const char* path;
    bool folder;
    uint64_t size;  // files only
    bool deleted;
};

// What each volume must show. Existing folders are listed, existing files
// never; a deleted short name shows 'X' for its first letter.
const Expected kExpected[] = {
    // DFTT 6: Windows XP deletions, folders with size 1024 in their entries.
    {"dftt/6-fat-undel.dd", "Xrag1.dat", false, 1584, true},
    {"dftt/6-fat-undel.dd", "Xrag2.dat", false, 3873, true},
    {"dftt/6-fat-undel.dd", "Xing.dat", false, 780, true},
    {"dftt/6-fat-undel.dd", "Xult1.dat", false, 3801, true},
    {"dftt/6-fat-undel.dd", "Xir1", true, 0, true},
    {"dftt/6-fat-undel.dd", "Xir1/Xult2.dat", false, 1715, true},
    {"dftt/6-fat-undel.dd", "Xir1/Xir2", true, 0, true},  // intact on disk, X because its folder is deleted
    {"dftt/6-fat-undel.dd", "Xir1/Xir2/Xrag3.dat", false, 2027, true},
    // FAT12, one sector per cluster.
    {"fat12.img", "Docs", true, 0, false},
    {"fat12.img", "Docs/Long names", true, 0, false},
    {"fat12.img", "X1.TMP", false, 700, true},
    {"fat12.img", "Xmpty.txt", false, 0, true},  // an empty file: no cluster, still listed
    {"fat12.img", "Café crème.txt", false, 1200, true},
    {"fat12.img", "日本語ファイル.txt", false, 2100, true},
    {"fat12.img", "Docs/Long names/long-name-file-01.txt", false, 401, true},
    {"fat12.img", "Docs/Long names/long-name-file-04-split-xx.txt", false, 404, true},  // name split over clusters
    {"fat12.img", "Docs/Long names/long-name-file-09.txt", false, 409, true},  // short entry first in its cluster
    {"fat12.img", "Docs/Archive/2019/Q1/old-report.pdf", false, 3000, true},
    {"fat12.img", "Docs/Drafts", true, 0, true},
    {"fat12.img", "Docs/Drafts/Xraft1.txt", false, 800, true},
    {"fat12.img", "Docs/Drafts/Notes/XDEAS.TXT", false, 90, true},
    {"fat12.img", "Temp/Xache/Xlob.bin", false, 4000, true},
    // FAT16: a folder of 7 clusters with deletions in its later clusters.
    {"fat16.img", "Big folder/entry-with-long-name-005.bin", false, 105, true},
    {"fat16.img", "Big folder/entry-with-long-name-080.bin", false, 180, true},
    {"fat16.img", "Big folder/entry-with-long-name-099.bin", false, 199, true},
    {"fat16.img", "Nest/Inner/Deeper/Xone.txt", false, 4321, true},
    {"fat16.img", "Nest/Old stuff/Older/Xncient.txt", false, 2222, true},
    {"fat16.img", "Xudget.xls", false, 9000, true},
    {"fat16.img", "Übersicht.doc", false, 5555, true},
    // FAT32: a root of 8 clusters whose deletions all lie past its first.
    {"fat32.img", "root-file-100.txt", false, 300, true},
    {"fat32.img", "root-file-149.txt", false, 349, true},
    {"fat32.img", "Ñandú.txt", false, 3333, true},
    {"fat32.img", "Photos/2023/Xmg-0003.jpg", false, 20003, true},
    {"fat32.img", "Photos/Trash/Old/XMG_0001.JPG", false, 17000, true},
};

// Entries that must not be listed: existing files and the label.
const std::pair<const char*, const char*> kAbsent[] = {
    {"fat12.img", "README.TXT"},       {"fat12.img", "Docs/notes.txt"},
    {"fat12.img", "FAT12TEST"},        {"fat16.img", "keep.txt"},
    {"fat32.img", "root-file-000.txt"}, {"fat32.img", "FAT32TEST"},
};

TEST(FatScan, ListsDeletedEntriesOfEveryVolume) {
    for (const char* image : {"dftt/6-fat-undel.dd", "fat12.img", "fat16.img", "fat32.img"}) {
        SCOPED_TRACE(image);
        FatScanRun run(FixtureImage(image));
        ASSERT_TRUE(run.found);
        const EntryList& list = run.host.Entries();
        for (const Expected& e : kExpected) {
            if (std::string(e.image) != image) continue;
            SCOPED_TRACE(e.path);
            const size_t at = run.Find(e.path);
            ASSERT_NE(at, std::string::npos);
            EXPECT_EQ(list[at].IsFolder(), e.folder);
            EXPECT_EQ(list[at].size, e.folder ? 0 : e.size);
            EXPECT_EQ(list[at].deleted, e.deleted ? 1 : 0);
            // Everything below a deleted folder is deleted too.
            if (!e.folder && std::string(e.path).find('/') != std::string::npos) {
                const size_t parent = list.FindFolderById(list[at].parentId);
                if (list[parent].deleted) {
                    EXPECT_EQ(list[at].deleted, 1);
                }
            }
        }
        for (const auto& [absentImage, path] : kAbsent)
            if (std::string(absentImage) == image) {
                EXPECT_EQ(run.Find(path), std::string::npos) << path;
            }
        // Existing files are never listed.
        for (const EntryRecord& r : list)
            if (!r.IsFolder()) {
                EXPECT_EQ(r.deleted, 1) << ToUtf8(r.name);
            }
    }
}

TEST(FatScan, TreeOrderIdsAndTotals) {
    FatScanRun run(FixtureImage("fat12.img"));
    const EntryList& list = run.host.Entries();
    ASSERT_GT(list.Size(), 1u);
    EXPECT_EQ(list[0].id, 0u);
    EXPECT_EQ(list[0].parentId, kNoParentId);
    // Ids are unique, and every entry comes after its parent folder.
    std::vector<uint32_t> ids;
    for (size_t i = 1; i < list.Size(); ++i) {
        ids.push_back(list[i].id);
        const size_t parent = list.FindFolderById(list[i].parentId);
        ASSERT_NE(parent, EntryList::npos);
        EXPECT_LT(parent, i);
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    // Deleted folders come in the second pass, after every existing folder.
    size_t lastExisting = 0, firstDeletedFolder = list.Size();
    for (size_t i = 1; i < list.Size(); ++i) {
        if (!list[i].IsFolder()) continue;
        if (list[i].deleted) firstDeletedFolder = std::min(firstDeletedFolder, i);
        else lastExisting = i;
    }
    EXPECT_LT(lastExisting, firstDeletedFolder);

    const ScanTotals& t = run.Scanner().totals;
    uint32_t folders = 0, files = 0;
    uint64_t bytes = 0;
    for (const EntryRecord& r : list) {
        if (r.IsFolder()) ++folders;
        else ++files, bytes += r.size;
    }
    EXPECT_EQ(t.entryCount, list.Size());
    EXPECT_EQ(t.folderCount, folders);
    EXPECT_EQ(t.fileCount, files);
    EXPECT_EQ(t.totalBytes, bytes);
}

TEST(FatScan, VolumeParametersAndLogRows) {
    struct Case {
        const char* image;
        uint8_t fatType;
        uint8_t sectorsPerCluster;
        uint32_t rootCluster;
    } cases[] = {{"fat12.img", 0, 1, 0}, {"fat16.img", 1, 4, 0}, {"fat32.img", 2, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        FatScanRun run(FixtureImage(c.image));
        const CFatScanner& s = run.Scanner();
        EXPECT_EQ(s.fatType, c.fatType);
        EXPECT_EQ(s.sectorsPerCluster, c.sectorsPerCluster);
        EXPECT_EQ(s.rootCluster, c.rootCluster);
        EXPECT_EQ(s.linkingMode, kLinkFatCopy1);
        EXPECT_EQ(s.KeepsAccessDate(), c.fatType == 2);
        const auto rows = run.LogRows();
        ASSERT_EQ(rows.size(), 5u);
        EXPECT_EQ(rows[0].substr(0, 37), "Comparing FAT Copies|Process started|");
        EXPECT_EQ(rows[1], "Comparing FAT Copies|Process completed|Identical copies|0");
        EXPECT_EQ(rows[2].substr(0, 40), "Creating directory tree|Process started|");
        EXPECT_EQ(rows[3], "||Process completed|4");
        EXPECT_EQ(rows[4].substr(0, 32), "|Process completed|Completed on ");
        EXPECT_EQ(run.app.m_bBusy, 0);
        EXPECT_EQ(run.app.m_bProcessDone, 1);
        EXPECT_EQ(run.app.m_bScanPresent, 1);
        EXPECT_FALSE(run.host.hasProgress);
    }
}

// Damaged copies of the volumes above give the same tree as the sound ones.
TEST(FatScan, DamagedVariantsGiveTheSoundTree) {
    const std::pair<const char*, const char*> pairs[] = {
        {"fat12-fatdiff.img", "fat12.img"},   // FAT copy 1 differs in one sector
        {"fat16-loops.img", "fat16.img"},     // a FAT loop and a folder entry pointing at an ancestor
    };
    for (const auto& [variant, base] : pairs) {
        SCOPED_TRACE(variant);
        FatScanRun damaged(FixtureImage(variant));
        FatScanRun sound(FixtureImage(base));
        ASSERT_TRUE(damaged.found);
        EXPECT_EQ(damaged.Rows(), sound.Rows());
    }
}

TEST(FatScan, BackupBootSectorStandsInForAZeroedPrimary) {
    const std::string damaged = FixtureImage("fat32-badboot.img");
    FatScanRun run(damaged);
    ASSERT_TRUE(run.found);
    EXPECT_EQ(run.Scanner().sectorsPerCluster, 4);
    for (const char* path : {"Deleted report.pdf", "Saved/Old versions", "Saved/Old versions/Xlan-v1.odt",
                             "Saved/Old versions/Xlan-v2.odt"})
        EXPECT_NE(run.Find(path), std::string::npos) << path;
    // The same volume with its boot sector put back from the backup.
    const std::string repaired = CopyImage(damaged);
    std::vector<uint8_t> backup(512);
    {
        std::ifstream in(damaged, std::ios::binary);
        in.seekg(6 * 512);
        in.read(reinterpret_cast<char*>(backup.data()), 512);
    }
    PatchFile(repaired, 0, backup);
    FatScanRun sound(repaired);
    EXPECT_EQ(run.Rows(), sound.Rows());
}

TEST(FatScan, MismatchingCopiesAreVerifiedAndTheBetterOneLoaded) {
    FatScanRun run(FixtureImage("fat12-fatdiff.img"));
    const auto rows = run.LogRows();
    ASSERT_GE(rows.size(), 6u);
    EXPECT_EQ(rows[1], "|Process completed|Mismatch in FAT copies|6");
    // Sector 3 of copy 1 holds 341 entries pointing past the last cluster.
    EXPECT_EQ(rows[2], "|FAT 1 verified|341 Error found|6");
    EXPECT_EQ(rows[3], "|Loading FAT 2|Process started|4");  // copy 2 had no error: no row for it
    EXPECT_EQ(rows[4].substr(0, 40), "Creating directory tree|Process started|");
    EXPECT_EQ(run.Scanner().linkingMode, kLinkFatCopy2);
}

TEST(FatScan, StopKeepsWhatWasFoundAndSkipsTheSecondPass) {
    FatScanRun full(FixtureImage("fat16.img"));
    FatScanRun stopped(FixtureImage("fat16.img"), 60);
    ASSERT_TRUE(stopped.found);
    EXPECT_LT(stopped.host.Entries().Size(), full.host.Entries().Size());
    const auto rows = stopped.LogRows();
    EXPECT_EQ(rows.back().rfind("|Process aborted, user intervention|Aborted on ", 0), 0u) << rows.back();
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "||Process completed|4"), 0);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "||Process Aborted|4"), 0);
    for (const EntryRecord& r : stopped.host.Entries()) EXPECT_FALSE(r.IsFolder() && r.deleted);
    EXPECT_EQ(stopped.app.m_bBusy, 0);
}

}  // namespace
}  // namespace tamsire::test
