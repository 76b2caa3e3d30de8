/*
 * Runs FindSearch over the small fixture tree plus a second a.doc. It checks that Find and
 * FindNext walk the entry list in order, that app.m_bFindNextAvailable shows whether another
 * FindNext can succeed, and which message id each outcome carries. Each search starts with Begin.
 */
#include <gtest/gtest.h>

#include "BrowseFixture.h"
#include "browse/FindSearch.h"
#include "support/RecordingHost.h"

namespace tamsire {
namespace {

using test::AddTestEntry;
using test::RecordingHost;

class FindSearchTest : public ::testing::Test {
protected:
    // Entry 12 is appended after the whole tree, so it follows entry 3 in list order.
    void SetUp() override {
        test::BuildSmallTree(host);
        // A second "a.doc" elsewhere, later in the list.
        AddTestEntry(host, 12, 7, u"a.doc", false, true, 10);
    }
    AppState app;
    RecordingHost host{app};
    FindSearch search;
};

TEST_F(FindSearchTest, FindThenFindNextWalkTheListInOrder) {
    search.Begin();
    FindOutcome found = search.Find(app, host.Entries(), u"A.DOC", false);
    ASSERT_TRUE(found.Found());
    EXPECT_EQ(host.Entries()[found.index].id, 3u);
    EXPECT_EQ(found.messageId, 0u);
    EXPECT_EQ(app.m_bFindNextAvailable, 1);
    EXPECT_TRUE(search.FoundBefore());

    found = search.FindNext(app, host.Entries());
    ASSERT_TRUE(found.Found());
    EXPECT_EQ(host.Entries()[found.index].id, 12u);
    EXPECT_EQ(app.m_bFindNextAvailable, 1);

    // A third call finds nothing, clears the flag and empties the last found name; 61219 is the id
    // given whenever nothing further remains.
    found = search.FindNext(app, host.Entries());
    EXPECT_FALSE(found.Found());
    EXPECT_EQ(found.messageId, 61219u);
    EXPECT_EQ(app.m_bFindNextAvailable, 0);
    EXPECT_TRUE(search.LastFoundName().empty());
    // Still nothing after running out.
    EXPECT_EQ(search.FindNext(app, host.Entries()).messageId, 61219u);
}

TEST_F(FindSearchTest, FoldersAndTheRootAreFoundToo) {
    search.Begin();
    // The root entry can be found too; without Match Case, "root" matches it at index 0.
    FindOutcome found = search.Find(app, host.Entries(), u"root", false);
    ASSERT_TRUE(found.Found());
    EXPECT_EQ(found.index, 0u);
    found = search.FindNext(app, host.Entries());
    EXPECT_FALSE(found.Found());

    search.Begin();
    found = search.Find(app, host.Entries(), u"d*p", false);
    ASSERT_TRUE(found.Found());
    EXPECT_EQ(host.Entries()[found.index].name, u"deep");
}

TEST_F(FindSearchTest, NothingFoundAndEmptyPattern) {
    search.Begin();
    // A lone star finds nothing and reports a different id from the one given on running out.
    FindOutcome found = search.Find(app, host.Entries(), u"*", false);
    EXPECT_FALSE(found.Found());
    EXPECT_EQ(found.messageId, 61222u);
    EXPECT_EQ(app.m_bFindNextAvailable, 0);

    // The flag is set by hand so that the check shows an empty pattern clearing it, with no
    // message id.
    app.m_bFindNextAvailable = 1;
    search.Begin();
    found = search.Find(app, host.Entries(), u"", false);
    EXPECT_FALSE(found.Found());
    EXPECT_EQ(found.messageId, 0u);
    EXPECT_EQ(app.m_bFindNextAvailable, 0);
}

TEST_F(FindSearchTest, FindNextAfterACancelledFindReportsNoMore) {
    search.Begin();
    const FindOutcome found = search.FindNext(app, host.Entries());
    EXPECT_FALSE(found.Found());
    EXPECT_EQ(found.messageId, 61219u);
}

// The search remembers a position in the full list; FindNext on a list that holds only a root must
// report not found instead of reading past its end.
TEST_F(FindSearchTest, AReplacedShorterListIsNoHazard) {
    search.Begin();
    ASSERT_TRUE(search.Find(app, host.Entries(), u"a.doc", false).Found());
    EntryList small;
    small.CreateRoot(0);
    app.m_bFindNextAvailable = 1;
    EXPECT_FALSE(search.FindNext(app, small).Found());
}

}  // namespace
}  // namespace tamsire
