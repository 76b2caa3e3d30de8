/*
 * Runs MaskSession over the small fixture tree through a RecordingHost. ApplyMask rebuilds the
 * entry list from the full scan, keeping passing files and the folders on their paths and
 * recounting the totals; Unmask brings back the full list, the marks and the totals. SetUp copies
 * the full totals and names so that tests can compare them after Unmask. Further cases cover
 * HideEmptyFolders, stopping mid-run, broken parent chains and the NTFS root id.
 */
#include <gtest/gtest.h>

#include "BrowseFixture.h"
#include "browse/MaskRun.h"
#include "scan/TextUtil.h"
#include "support/RecordingHost.h"

namespace tamsire {
namespace {

using test::RecordingHost;

std::vector<std::string> Names(const EntryList& list) {
    std::vector<std::string> out;
    for (const auto& r : list) out.push_back(ToUtf8(r.name));
    return out;
}

class MaskRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::BuildSmallTree(host);
        fullTotals = app.scanner->totals;
        fullNames = Names(host.Entries());
    }
    ScanTotals& Totals() { return app.scanner->totals; }

    AppState app;
    RecordingHost host{app};
    MaskSession session;
    FixedClock clock{{2026, 3, 15}};
    ScanTotals fullTotals;
    std::vector<std::string> fullNames;
};

TEST_F(MaskRunTest, KeepsPassingFilesAndTheFoldersOnTheirPathsOnce) {
    // Index 2 is a.doc in the fixture's order (Root, docs, a.doc); its mark must follow it into
    // the masked list and back.
    host.Entries()[2].markState = kMarked;  // a.doc
    MaskCriteria c;
    c.maskText = u"*.doc;*.txt";
    session.ApplyMask(host, c, clock);

    const EntryList& masked = host.Entries();
    // Each file comes first, then the folders its path still lacks, outermost first.
    EXPECT_EQ(Names(masked), (std::vector<std::string>{"Root", "a.doc", "docs", "b.TXT", "old", "deep"}));
    // The chain hangs together: every folder below its parent in the tree.
    for (size_t i = 0; i < masked.Size(); ++i) {
        if (masked[i].IsFolder()) {
            EXPECT_TRUE(masked[i].inTree) << ToUtf8(masked[i].name);
        }
    }
    EXPECT_EQ(masked[1].markState, kMarked);
    // Index 2 of the masked list is docs, which now holds a.doc and old.
    EXPECT_EQ(masked.Contents(2).size(), 2u);  // docs: a.doc and old

    // The six entries are the root and the folders docs, old and deep, plus the files a.doc and
    // b.TXT, whose 1000 + 2048 bytes give the total.
    EXPECT_EQ(Totals().entryCount, 6u);
    EXPECT_EQ(Totals().folderCount, 4u);
    EXPECT_EQ(Totals().fileCount, 2u);
    EXPECT_EQ(Totals().totalBytes, 3048u);
    EXPECT_TRUE(session.CanUnmask());
    EXPECT_TRUE(session.MaskInForce());
    // After the run the busy flag is cleared, the scan still counts as present and no progress bar
    // is left open.
    EXPECT_EQ(app.m_bBusy, 0);
    EXPECT_EQ(app.m_bScanPresent, 1);
    EXPECT_FALSE(host.HasProgress());
    EXPECT_TRUE(host.rows.empty());  // a mask writes no log rows

    session.Unmask(host);
    EXPECT_EQ(Names(host.Entries()), fullNames);
    EXPECT_EQ(host.Entries()[2].markState, kMarked);
    EXPECT_EQ(Totals().entryCount, fullTotals.entryCount);
    EXPECT_EQ(Totals().folderCount, fullTotals.folderCount);
    EXPECT_EQ(Totals().fileCount, fullTotals.fileCount);
    EXPECT_EQ(Totals().totalBytes, fullTotals.totalBytes);
    EXPECT_FALSE(session.CanUnmask());
    EXPECT_FALSE(session.MaskInForce());
    EXPECT_EQ(host.maximum, fullTotals.entryCount);  // the Unmask bar runs to the scan's count
}

// If the second mask worked on the masked list, a.doc would be missing; it appears, so each mask
// starts from the full list.
TEST_F(MaskRunTest, ASecondMaskStartsFromTheFullList) {
    MaskCriteria c;
    c.maskText = u"*.jpg";
    session.ApplyMask(host, c, clock);
    EXPECT_EQ(Names(host.Entries()), (std::vector<std::string>{"Root", "c.jpg", "pics"}));
    c.maskText = u"*.doc";
    session.ApplyMask(host, c, clock);
    EXPECT_EQ(Names(host.Entries()), (std::vector<std::string>{"Root", "a.doc", "docs"}));
    session.Unmask(host);
    EXPECT_EQ(Names(host.Entries()), fullNames);
}

TEST_F(MaskRunTest, NothingPassingLeavesTheRootAlone) {
    MaskCriteria c;
    // A lone "*" sets no name pattern, so no file passes and only the root remains.
    c.maskText = u"*";
    session.ApplyMask(host, c, clock);
    EXPECT_EQ(Names(host.Entries()), (std::vector<std::string>{"Root"}));
    EXPECT_EQ(Totals().entryCount, 1u);
}

TEST_F(MaskRunTest, HideEmptyFoldersKeepsDeletedFilesForGood) {
    // Only the deleted files a.doc and c.jpg stay, with their folders; Unmask is not offered
    // afterwards, although a mask counts as in force.
    session.HideEmptyFolders(host);
    EXPECT_EQ(Names(host.Entries()), (std::vector<std::string>{"Root", "a.doc", "docs", "c.jpg", "pics"}));
    EXPECT_FALSE(session.CanUnmask());
    EXPECT_TRUE(session.MaskInForce());
    EXPECT_EQ(app.m_bHideEmptyFolders, 1);
}

TEST_F(MaskRunTest, StopKeepsWhatWasBuilt) {
    host.stopAfterPumps = 0;  // Stop at the first counter step (the folder "docs")
    MaskCriteria c;
    session.ApplyMask(host, c, clock);
    // The list keeps what was built before the stop, the abort flag stays set, and Unmask still
    // restores everything.
    EXPECT_EQ(Names(host.Entries()), (std::vector<std::string>{"Root", "a.doc", "docs"}));
    EXPECT_EQ(app.m_bAbort, 1);
    EXPECT_EQ(app.m_bBusy, 0);
    EXPECT_TRUE(session.CanUnmask());
    host.stopAfterPumps = -1;
    session.Unmask(host);
    EXPECT_EQ(Names(host.Entries()), fullNames);
    EXPECT_EQ(Totals().entryCount, fullTotals.entryCount);
}

// From x.cyc the walk goes to loopA and then loopB, whose parent is loopA again, so the chain ends
// and is listed outermost first as loopB, loopA; y.cyc's parent 99 is not listed, so y.cyc stands
// alone.
TEST_F(MaskRunTest, ParentCyclesAndMissingParentsEndTheChain) {
    // Two folders naming each other as parent, and a file below them.
    test::AddTestEntry(host, 20, 21, u"loopA", true);
    test::AddTestEntry(host, 21, 20, u"loopB", true);
    test::AddTestEntry(host, 22, 20, u"x.cyc", false, true, 1);
    test::AddTestEntry(host, 23, 99, u"y.cyc", false, true, 1);  // parent never listed
    MaskCriteria c;
    c.maskText = u"*.cyc";
    session.ApplyMask(host, c, clock);
    EXPECT_EQ(Names(host.Entries()), (std::vector<std::string>{"Root", "x.cyc", "loopB", "loopA", "y.cyc"}));
    session.Unmask(host);  // the tree count reaches neither
    // The four entries added here come back in the list, while the totals match SetUp's count even
    // though AddTestEntry raised them by four.
    EXPECT_EQ(Names(host.Entries()).size(), fullNames.size() + 4);
    EXPECT_EQ(Totals().entryCount, fullTotals.entryCount);
}

// On NTFS the root has id 5, so entries with parent 5 hang below it; dir is reached through
// f.txt's parent 40 and lands in the tree.
TEST(MaskRunNtfs, RootIdFive) {
    AppState app;
    RecordingHost host(app);
    app.scanner = std::make_unique<test::FakeScanner>(FileSystemKind::Ntfs);
    host.CreateRootEntry();
    test::AddTestEntry(host, 40, 5, u"dir", true);
    test::AddTestEntry(host, 41, 40, u"f.txt", false, true, 5);
    test::AddTestEntry(host, 42, 5, u"g.txt", false, true, 5);
    MaskSession session;
    MaskCriteria c;
    c.maskText = u"*.txt";
    session.ApplyMask(host, c, FixedClock({2026, 1, 1}));
    EXPECT_EQ(Names(host.Entries()), (std::vector<std::string>{"Root", "f.txt", "dir", "g.txt"}));
    EXPECT_EQ(host.Entries().RootId(), 5u);
    EXPECT_TRUE(host.Entries()[2].inTree);
}

}  // namespace
}  // namespace tamsire
