/*
 * Tests the shared AppState flags and ProcessHost behaviour through RecordingHost, which keeps the
 * caption, bar position, pump count, log rows and messages. StartProcess sets busy, clears the
 * view flags and writes a start row. EndProcess clears busy, sets abort and done, and sets
 * scan-present only when the current scanner counts entries. UpdateEntryCounter pumps once per
 * call until Stop is pressed. The ScanStart cases show which scanner a file-system name picks and
 * how an unreadable drive ends the process.
 */
#include <gtest/gtest.h>

#include "drives/ScanStart.h"
#include "fat/FatScanner.h"
#include "ntfs/NtfsScanner.h"
#include "scan/Strings.h"
#include "support/RecordingHost.h"

namespace tamsire {
namespace {

using test::RecordingHost;

TEST(AppState, StartsWithEveryFlagClear) {
    AppState app;
    EXPECT_FALSE(app.scanner);
    // The bitwise OR is zero only if every flag is zero.
    EXPECT_EQ(app.m_bAbort | app.m_bBusy | app.m_bScanPresent | app.m_bProcessDone | app.m_bScanSaved |
                  app.m_bRecovering | app.m_bLogHasRows | app.m_bFindNextAvailable | app.m_bCanGoUp,
              0);
    EXPECT_EQ(app.m_nLanguage, 0u);
}

TEST(ProcessHost, EntryCounterCaptionStartsAtOne) {
    AppState app;
    RecordingHost host(app);
    host.BeginProgress(10, std::nullopt);
    EXPECT_EQ(host.caption, u"Reading..");
    host.UpdateEntryCounter(0);
    // The counter is zero-based, so 0 shows as one entry.
    EXPECT_EQ(host.caption, u"1 Entries Found");
    EXPECT_EQ(app.m_bBusy, 1);
    EXPECT_EQ(host.pumps, 1);
    app.m_bRecovering = 1;
    host.UpdateEntryCounter(119);
    // With m_bRecovering set, the same counter is worded as recovered files.
    EXPECT_EQ(host.caption, u"120 Files Recovered");
}

TEST(ProcessHost, StepPastTheMaximumWrapsToZero) {
    AppState app;
    RecordingHost host(app);
    host.BeginProgress(2, u"x");
    host.StepProgress();
    host.StepProgress();
    EXPECT_EQ(host.position, 2u);
    host.StepProgress();
    // Two steps reach the maximum of 2; a third wraps to 0 rather than going past it.
    EXPECT_EQ(host.position, 0u);
}

TEST(ProcessHost, AfterStopTheCounterDropsTheBarWithoutPumping) {
    AppState app;
    RecordingHost host(app);
    host.StartProcess(u"Creating directory tree", kLogInfo, 100);
    // Zero makes RecordingHost press Stop inside the very next pump.
    host.stopAfterPumps = 0;
    host.UpdateEntryCounter(0);  // the pump inside presses Stop
    EXPECT_EQ(app.m_bAbort, 1);
    EXPECT_TRUE(host.HasProgress());
    const int pumps = host.pumps;
    // Once m_bAbort is set, the next update removes the bar and does not pump.
    host.UpdateEntryCounter(1);
    EXPECT_FALSE(host.HasProgress());
    EXPECT_EQ(host.pumps, pumps);
    host.WriteEndRow();
    EXPECT_EQ(host.rows.back().text, u"Process aborted, user intervention");
    EXPECT_EQ(host.rows.back().code, kLogAborted);
    EXPECT_EQ(host.rows.back().status.rfind(u"Aborted on ", 0), 0u);
}

TEST(ProcessHost, StartRowAndEndProcessFlags) {
    AppState app;
    app.m_bScanPresent = app.m_bFindNextAvailable = app.m_bCanGoUp = 1;
    RecordingHost host(app);
    host.StartProcess(u"Creating directory tree", kLogInfo, 10);
    EXPECT_EQ(app.m_bBusy, 1);
    EXPECT_EQ(app.m_bScanPresent | app.m_bFindNextAvailable | app.m_bCanGoUp | app.m_bAbort, 0);
    ASSERT_EQ(host.rows.size(), 1u);
    EXPECT_EQ(host.rows[0].text, u"Process started");
    EXPECT_EQ(host.rows[0].status.rfind(u"Started on ", 0), 0u);
    // "Started on " + ctime without the line break: "Wed Jan 02 02:03:55 1980" is 24 characters.
    EXPECT_EQ(host.rows[0].status.size(), std::u16string(u"Started on ").size() + 24);
    EXPECT_EQ(app.m_bLogHasRows, 1);

    // A process that found nothing leaves the tree flag clear.
    host.EndProcess();
    EXPECT_EQ(app.m_bBusy, 0);
    // EndProcess sets m_bAbort even when nothing was stopped.
    EXPECT_EQ(app.m_bAbort, 1);
    EXPECT_EQ(app.m_bProcessDone, 1);
    EXPECT_EQ(app.m_bScanPresent, 0);
    EXPECT_FALSE(host.HasProgress());

    app.scanner = std::make_unique<CFatScanner>();
    // A scanner counting 3 entries is what makes EndProcess set m_bScanPresent, and the same call
    // clears m_bRecovering.
    app.scanner->totals.entryCount = 3;
    app.m_bRecovering = 1;
    host.EndProcess();
    EXPECT_EQ(app.m_bScanPresent, 1);
    EXPECT_EQ(app.m_bRecovering, 0);
}

TEST(ProcessHost, RootIdFollowsTheActiveScanner) {
    AppState app;
    RecordingHost host(app);
    // With no scanner set, the root takes the FAT root id.
    EXPECT_EQ(host.CreateRootEntry().id, kFatRootId);
    app.scanner = std::make_unique<CNtfsScanner>();
    EXPECT_EQ(host.CreateRootEntry().id, kNtfsRootId);
    // A second CreateRootEntry replaces the first, so Size stays 1.
    EXPECT_EQ(host.Entries().Size(), 1u);
    EntryRecord file;
    file.id = 40;
    file.parentId = 5;
    host.AddEntry(file, u"a.txt");
    // Adding an entry sets m_bFocusInTree, and a file leaves Folders empty.
    EXPECT_EQ(app.m_bFocusInTree, 1u);
    EXPECT_TRUE(host.Entries().Folders().empty());
}

TEST(ScanStart, NameDecidesTheScanner) {
    EXPECT_TRUE(IsNtfsName("NTFS"));
    EXPECT_TRUE(IsNtfsName("NTFS5"));
    // The lowercase name and the empty name do not select the NTFS scanner.
    for (const char* name : {"ntfs", "FAT32", "FAT", ""}) EXPECT_FALSE(IsNtfsName(name)) << name;
}

TEST(ScanStart, UnreadableVolumeEndsTheProcessWithTheInvalidDriveMessage) {
    for (const char* fs : {"FAT32", "NTFS"}) {
        AppState app;
        RecordingHost host(app);
        ScanTarget target;
        // No volume is assigned to code 99.
        target.driveCode = 99;  // nothing there
        target.fileSystem = fs;
        EXPECT_FALSE(RunScan(host, target));
        EXPECT_EQ(app.m_bBusy, 0) << fs;
        EXPECT_EQ(app.m_bAbort, 1) << fs;
        EXPECT_EQ(app.m_bProcessDone, 1) << fs;
        ASSERT_FALSE(host.messages.empty()) << fs;
        EXPECT_EQ(host.messages.back(), LoadString(IDS_INVALID_DRIVE));
        // The NTFS scanner is chosen from the name even though the volume cannot be opened.
        EXPECT_EQ(app.NtfsActive(), std::string(fs) == "NTFS");
    }
}

}  // namespace
}  // namespace tamsire
