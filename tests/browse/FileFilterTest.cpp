/*
 * Checks FileFilter's include and exclude selection over wildcard texts, its limits on text length
 * and on the number of texts, restoring a filter by copying, and the free WildcardMatches
 * function.
 */
#include <gtest/gtest.h>

#include "browse/FileFilter.h"

namespace tamsire {
namespace {

TEST(FileFilter, IncludeAndExclude) {
    FileFilter filter;
    // A filter with no texts selects every name.
    EXPECT_TRUE(filter.Selects(u"anything"));
    EXPECT_TRUE(filter.Add(u"*.doc"));
    EXPECT_TRUE(filter.Add(u"report?.txt"));
    EXPECT_FALSE(filter.Add(u""));
    EXPECT_TRUE(filter.Selects(u"A.DOC"));
    EXPECT_TRUE(filter.Selects(u"report1.txt"));
    // "?" stands for exactly one character, so the name with two digits fails.
    EXPECT_FALSE(filter.Selects(u"report12.txt"));
    filter.SetMode(FilterMode::Exclude);
    EXPECT_FALSE(filter.Selects(u"a.doc"));
    EXPECT_TRUE(filter.Selects(u"a.pdf"));
    filter.Clear();
    EXPECT_TRUE(filter.Empty());
}

TEST(FileFilter, LimitsAndCancel) {
    FileFilter filter;
    EXPECT_TRUE(filter.Add(u"0123456789abcdefgh"));
    // A text longer than fifteen characters is kept as its first fifteen.
    EXPECT_EQ(filter.Texts().back(), u"0123456789abcde");
    while (filter.Texts().size() < FileFilter::kMaxTexts) ASSERT_TRUE(filter.Add(u"x"));
    EXPECT_FALSE(filter.Add(u"y"));

    // Cancel in the dialog restores the list it opened with.
    FileFilter empty;
    const FileFilter before = empty;
    empty.Add(u"*.tmp");
    empty = before;
    EXPECT_TRUE(empty.Empty());
}

TEST(FileFilter, Wildcards) {
    EXPECT_TRUE(WildcardMatches(u"*", u""));
    EXPECT_TRUE(WildcardMatches(u"a*b*c", u"aXbYbc"));
    EXPECT_FALSE(WildcardMatches(u"a*b*c", u"aXbYbd"));
    EXPECT_TRUE(WildcardMatches(u"*.*", u"x.y"));
    EXPECT_FALSE(WildcardMatches(u"*.*", u"xy"));
    EXPECT_TRUE(WildcardMatches(u"*x", u"a*x"));
    // Only ASCII letters fold, so é and É differ.
    EXPECT_FALSE(WildcardMatches(u"é*", u"É1"));
}

}  // namespace
}  // namespace tamsire
