// Saving a scan and opening it again gives back the same scan.

#include <gtest/gtest.h>

#include <filesystem>

#include "ScanBuilders.h"
#include "scanfile/ScanFileLayout.h"
#include "scanfile/ScanInfo.h"
#include "scanfile/ScanTrailer.h"
#include "support/Fixtures.h"
#include "support/RecordingHost.h"

namespace tamsire {
namespace {

using test::RecordingHost;

// Header, runs, entries and the trailer of what the scan's origin holds.
uint64_t ExpectedFileSize(const AppState& app, const EntryList& entries, uint64_t runBytes) {
    // Adds the header, the run bytes, the encoded trailer, and for each record kScanEntryFixedSize
    // plus two bytes per UTF-16 unit of name; a record named u"Root" adds kScanEntryFixedSize + 8.
    uint64_t size = kScanHeaderSize + runBytes + EncodeTrailer(TrailerOf(app.origin)).size();
    for (const EntryRecord& r : entries) size += kScanEntryFixedSize + 2 * r.name.size();
    return size;
}

// Saves a built FAT scan and checks the save's progress, log rows and file size. Then opens it
// into a fresh app and checks scanner fields, the root, recounted and marked totals, and the end
// state.
TEST(ScanInfoRoundTrip, FatScanComesBackRecordForRecord) {
    AppState app;
    RecordingHost host(app);
    CFatScanner& saved = MakeFatScan(host);
    host.Entries()[0].markState = kPartlyMarked;  // the root keeps its partial mark
    const std::string path = test::TempDir() + "/scan.DAT";

    ASSERT_TRUE(SaveScanInfo(host, path));
    // A successful save sets m_bScanSaved.
    EXPECT_EQ(app.m_bScanSaved, 1);
    EXPECT_EQ(host.maximum, host.Entries().Size()) << "one progress step per record";
    EXPECT_EQ(host.position, host.Entries().Size());
    EXPECT_FALSE(host.hasProgress);
    ASSERT_EQ(host.rows.size(), 2u);
    EXPECT_EQ(host.rows[0].activity, u"Saving scan information of drive to a file");
    // u"" + builds a u16string by widening the path one byte per unit.
    EXPECT_EQ(host.rows[0].text, u"" + std::u16string(path.begin(), path.end()));
    EXPECT_EQ(host.rows[0].status, u"Process started");
    EXPECT_EQ(host.rows[0].code, 5);
    EXPECT_EQ(host.rows[1].activity, u"");
    EXPECT_EQ(host.rows[1].text, u"");
    EXPECT_EQ(host.rows[1].status, u"Process completed");
    EXPECT_EQ(host.rows[1].code, 5);
    // FAT scans write no run array, so runBytes is 0.
    EXPECT_EQ(std::filesystem::file_size(path), ExpectedFileSize(app, host.Entries(), 0));

    AppState app2;
    RecordingHost loaded(app2);
    MarkedTotals marked;
    // The optional MarkedTotals out-parameter gathers counts and the size of marked entries during
    // the load.
    ASSERT_EQ(OpenScanInfo(loaded, path, &marked), OpenScanResult::Loaded);
    ASSERT_TRUE(app2.FatActive());
    test::ExpectSameStoredFields(host.Entries(), loaded.Entries());
    const auto& back = static_cast<const CFatScanner&>(*app2.scanner);
    EXPECT_EQ(back.driveCode, saved.driveCode);
    EXPECT_EQ(back.sectorsPerCluster, saved.sectorsPerCluster);
    EXPECT_EQ(back.fatType, saved.fatType);
    EXPECT_EQ(back.volumeStart, saved.volumeStart);
    EXPECT_EQ(back.linkingMode, saved.linkingMode);
    EXPECT_EQ(back.sectorsPerFat, saved.sectorsPerFat);
    EXPECT_EQ(back.rootCluster, saved.rootCluster);
    EXPECT_EQ(back.reservedSectors, saved.reservedSectors);
    EXPECT_EQ(back.rootDirSectors, saved.rootDirSectors);
    EXPECT_TRUE(back.fatBuffer.empty()) << "no FAT copy is loaded";
    EXPECT_EQ(app2.m_nSelectedDrive, saved.driveCode);

    // The root is made anew once, and the totals are recounted from the
    // records (the root among the folders), not taken from the header.
    const EntryList& list = loaded.Entries();
    size_t roots = 0;
    for (const EntryRecord& r : list) roots += r.parentId == kNoParentId;
    EXPECT_EQ(roots, 1u);
    EXPECT_EQ(list[0].name, u"Root");
    EXPECT_EQ(list[0].id, kFatRootId);
    EXPECT_EQ(back.totals.entryCount, list.Size());
    EXPECT_EQ(back.totals.folderCount, 4u);
    EXPECT_EQ(back.totals.fileCount, list.Size() - 4);
    // The expected total adds the sizes MakeFatScan sets up. (5 << 32) | 7 is 21474836487, so the
    // loaded size must keep more than 32 bits.
    EXPECT_EQ(back.totals.totalBytes, 18000u + 700 + (uint64_t(5) << 32 | 7) + 1 + 300);
    EXPECT_EQ(marked.folderCount, 2u) << "the root and Documents";
    EXPECT_EQ(marked.fileCount, 1u);
    EXPECT_EQ(marked.size, 18000u);
    // The marks stored in the file set m_bSomethingMarked on load.
    EXPECT_EQ(app2.m_bSomethingMarked, 1u);

    // Ended like a scan: a tree is present and nothing is running.
    EXPECT_EQ(app2.m_bScanPresent, 1);
    EXPECT_EQ(app2.m_bBusy, 0);
    EXPECT_EQ(app2.m_bProcessDone, 1);
    EXPECT_EQ(app2.m_bScanSaved, 1);
    EXPECT_FALSE(loaded.hasProgress);
    EXPECT_EQ(loaded.maximum, saved.totals.entryCount) << "the header's count is the progress maximum";
    ASSERT_EQ(loaded.rows.size(), 2u);
    EXPECT_EQ(loaded.rows[0].activity, u"Opening drive using saved scan information");
    // rfind from position 0 matches only at the start, so this checks a prefix and ignores the
    // date and time after it.
    EXPECT_EQ(loaded.rows[0].status.rfind(u"Started on ", 0), 0u);
    EXPECT_EQ(loaded.rows[0].code, 4);
    EXPECT_EQ(loaded.rows[1].text, u"Process completed");
    EXPECT_EQ(loaded.rows[1].status.rfind(u"Completed on ", 0), 0u);
    // The load logs code 4 on its first row and 0 on its last, while both save rows above carry 5.
    EXPECT_EQ(loaded.rows[1].code, 0);
}

// Same round trip for NTFS: the run list and MFT fields come back, the first entry has
// kNtfsRootId, and the run array's place in the file is checked byte by byte.
TEST(ScanInfoRoundTrip, NtfsScanComesBackWithItsRoot) {
    AppState app;
    RecordingHost host(app);
    CNtfsScanner& saved = MakeNtfsScan(host);
    const std::string path = test::TempDir() + "/ntfs.DAT";
    ASSERT_TRUE(SaveScanInfo(host, path));

    AppState app2;
    RecordingHost loaded(app2);
    ASSERT_TRUE(app2.m_bSomethingMarked == 0);
    ASSERT_EQ(OpenScanInfo(loaded, path), OpenScanResult::Loaded);
    ASSERT_TRUE(app2.NtfsActive());
    EXPECT_EQ(loaded.Entries()[0].id, kNtfsRootId);
    test::ExpectSameStoredFields(host.Entries(), loaded.Entries());
    const auto& back = static_cast<const CNtfsScanner&>(*app2.scanner);
    EXPECT_EQ(back.driveCode, saved.driveCode);
    EXPECT_EQ(back.sectorsPerCluster, saved.sectorsPerCluster);
    EXPECT_EQ(back.mftStartSector, saved.mftStartSector);
    EXPECT_EQ(back.mftMirrorStartSector, saved.mftMirrorStartSector);
    EXPECT_EQ(back.mftRuns, saved.mftRuns);
    EXPECT_EQ(back.mftLengthSectors, saved.mftLengthSectors);
    EXPECT_EQ(back.rootRecord, kNtfsRootId);
    // The run array sits between the header and the entries.
    const std::vector<uint8_t> bytes = test::ReadAll(path);
    // Byte 16 holds the run count 3 and byte 20 the run bytes 42, that is 3 runs of 14 bytes. The
    // first run starts at 512 with 'S' at its offset 13, the second at 526 with 'M'.
    EXPECT_EQ(bytes[16], 3);
    EXPECT_EQ(bytes[20], 42);
    EXPECT_EQ(bytes[512 + 13], 'S');
    EXPECT_EQ(bytes[512 + 14 + 13], 'M');
    EXPECT_EQ(bytes[512 + 42], 4) << "the root's name length follows the runs";
}

// An MFT start of 2^32 sectors lies beyond 32 bits, so the save fails before any file exists. It
// logs code 6 and shows one message.
TEST(ScanInfoRoundTrip, NtfsScanWhoseMftLiesBeyond32BitSectorsIsNotSaved) {
    AppState app;
    RecordingHost host(app);
    CNtfsScanner& scanner = MakeNtfsScan(host);
    scanner.mftStartSector = uint64_t(1) << 32;
    const std::string path = test::TempDir() + "/wide.DAT";
    EXPECT_FALSE(SaveScanInfo(host, path));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(host.rows.back().code, 6);
    EXPECT_EQ(host.messages.size(), 1u);
}

// stopAfterPumps = 3 makes the host ask to stop after its third pump. The load still returns
// Loaded and keeps the entries read so far, more than the root but fewer than saved. It recounts
// totals over them and logs code 3.
TEST(ScanInfoRoundTrip, StopWhileLoadingKeepsWhatWasReadAndSaysSo) {
    AppState app;
    RecordingHost host(app);
    MakeFatScan(host);
    const std::string path = test::TempDir() + "/stop.DAT";
    ASSERT_TRUE(SaveScanInfo(host, path));

    AppState app2;
    RecordingHost loaded(app2);
    loaded.stopAfterPumps = 3;
    ASSERT_EQ(OpenScanInfo(loaded, path), OpenScanResult::Loaded);
    EXPECT_GT(loaded.Entries().Size(), 1u);
    EXPECT_LT(loaded.Entries().Size(), host.Entries().Size());
    EXPECT_EQ(app2.scanner->totals.entryCount, loaded.Entries().Size());
    EXPECT_EQ(loaded.rows.back().text, u"Process aborted, user intervention");
    EXPECT_EQ(loaded.rows.back().code, 3);
    EXPECT_EQ(app2.m_bBusy, 0);
}

// Each save into an existing file asks the callback once. Cancel saves nothing, Rename writes to
// the name the callback returns, and Overwrite replaces the original.
TEST(ScanInfoRoundTrip, ExistingTargetFollowsTheDialogsAnswer) {
    AppState app;
    RecordingHost host(app);
    MakeFatScan(host);
    const std::string dir = test::TempDir();
    const std::string path = dir + "/taken.DAT";
    test::WriteAll(path, {'o', 'l', 'd'});
    int asked = 0;
    // answer(choice) builds a callback that counts calls, checks it was asked about path, and
    // always proposes renamed.DAT with the given choice; choice is captured by value, the rest by
    // reference.
    auto answer = [&](ExistingFileChoice choice) {
        return [&, choice](const std::string& existing) {
            ++asked;
            EXPECT_EQ(existing, path);
            return ExistingFileAnswer{choice, dir + "/renamed.DAT"};
        };
    };

    // m_bScanSaved is set first so the Cancel case can show that it gets cleared.
    app.m_bScanSaved = 1;
    EXPECT_FALSE(SaveScanInfo(host, path, answer(ExistingFileChoice::Cancel)));
    EXPECT_EQ(app.m_bScanSaved, 0);
    EXPECT_EQ(test::ReadAll(path).size(), 3u);
    // Cancel writes no log rows at all.
    EXPECT_TRUE(host.rows.empty());

    EXPECT_TRUE(SaveScanInfo(host, path, answer(ExistingFileChoice::Rename)));
    EXPECT_EQ(test::ReadAll(path).size(), 3u);
    EXPECT_TRUE(std::filesystem::exists(dir + "/renamed.DAT"));

    EXPECT_TRUE(SaveScanInfo(host, path, answer(ExistingFileChoice::Overwrite)));
    // After Overwrite, the original path holds the same bytes as the renamed save.
    EXPECT_EQ(test::ReadAll(path), test::ReadAll(dir + "/renamed.DAT"));
    EXPECT_EQ(asked, 3);
}

}  // namespace
}  // namespace tamsire
