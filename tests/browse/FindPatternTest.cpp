#include <gtest/gtest.h>

#include "browse/FindPattern.h"
#include "scan/TextUtil.h"

namespace tamsire {
namespace {

struct FindCase {
    const char* pattern;
    const char* name;
    bool withoutCase;  // expected result without Match Case
    bool withCase;     // expected result with Match Case
};

std::ostream& operator<<(std::ostream& os, const FindCase& c) {
    return os << '"' << c.pattern << "\" against \"" << c.name << '"';
}

class FindPatternTable : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindPatternTable, MatchesAsFindDoes) {
    const FindCase& c = GetParam();
    const std::u16string pattern = FromUtf8(c.pattern);
    const std::u16string name = FromUtf8(c.name);
    EXPECT_EQ(MatchesFindPattern(ReadFindPattern(pattern, false), name), c.withoutCase) << "without Match Case";
    EXPECT_EQ(MatchesFindPattern(ReadFindPattern(pattern, true), name), c.withCase) << "with Match Case";
}

INSTANTIATE_TEST_SUITE_P(
    Examples, FindPatternTable,
    ::testing::Values(
        // A pattern without a dot is compared with the whole name.
        FindCase{"readme", "README", true, false}, FindCase{"readme", "readme", true, true},
        FindCase{"readme", "readme.txt", false, false}, FindCase{"Root", "Root", true, true},
        // Question marks stand for one character each; the extension has the same length.
        FindCase{"read?e.txt", "readme.txt", true, true}, FindCase{"read?e.txt", "readMe.TXT", true, false},
        FindCase{"read?e.txt", "readme.txt.bak", false, false}, FindCase{"read?e.txt", "reade.txt", false, false},
        FindCase{"r??d", "read", true, true}, FindCase{"R??D", "read", true, false},
        FindCase{"r??d", "reads", false, false},
        // A dot as the first character: the pattern is a whole name.
        FindCase{".txt", ".txt", true, true}, FindCase{".txt", ".TXT", true, false},
        FindCase{".txt", "a.txt", false, false},
        // Star-dot-extension compares the extension exactly, whatever Match Case says.
        FindCase{"*.txt", "a.txt", true, true}, FindCase{"*.txt", "a.TXT", false, false},
        FindCase{"*.txt", "a.txt.bak", false, false}, FindCase{"**.txt", "ab.txt", true, true},
        FindCase{"**.txt", "a.txt", false, false},
        // A lone star and star-dot-star find nothing.
        FindCase{"*", "a", false, false}, FindCase{"*", "a.txt", false, false}, FindCase{"*.*", "a.txt", false, false},
        FindCase{"*.*", "*.*", false, false},
        // "name.*" and "name.t*" take any extension.
        FindCase{"read.*", "read.doc", true, true}, FindCase{"read.t*", "read.doc", true, true},
        FindCase{"read.*", "READ.doc", true, false},
        // A trailing dot asks for an empty extension.
        FindCase{"abc.", "abc.", true, true}, FindCase{"abc.", "abc", false, false},
        // Only A-Z and a-z fold; other letters must be equal.
        FindCase{"ÄBC", "äbc", false, false}, FindCase{"äbc", "äbc", true, true},
        FindCase{"straße", "STRASSE", false, false}, FindCase{"Résumé.doc", "rÉsumé.doc", false, false},
        FindCase{"Résumé.doc", "résumé.DOC", true, false}, FindCase{"ü*", "übung", true, true},
        FindCase{"ü*", "Übung", false, false}));

INSTANTIATE_TEST_SUITE_P(
    StarWithOneCharacter, FindPatternTable,
    ::testing::Values(
        // First character: the name's first character.
        FindCase{"a*", "abc", true, true}, FindCase{"a*", "ABC", true, false}, FindCase{"a*", "bac", false, false},
        FindCase{"a*", "a", false, false},  // each star needs a character
        // Last character: the name's last character.
        FindCase{"*c", "abc", true, true}, FindCase{"*c", "abd", false, false},
        // Between stars: anywhere at or after its own position.
        FindCase{"*b*", "abc", true, true}, FindCase{"*b*", "aab", true, true}, FindCase{"*b*", "bac", false, false},
        FindCase{"*b*", "ab", false, false},
        // A lone "?" among stars is a literal question mark.
        FindCase{"?*", "abc", false, false}, FindCase{"?*", "?bc", true, true},
        // With an extension the extension condition holds as well.
        FindCase{"a*.txt", "abc.txt", true, true}, FindCase{"a*.txt", "abc.TXT", true, false},
        FindCase{"a*.txt", "abc.doc", false, false}, FindCase{"a*", "abc.doc", true, true}));

INSTANTIATE_TEST_SUITE_P(
    StarWithSeveralCharacters, FindPatternTable,
    ::testing::Values(
        FindCase{"a*c", "abc", true, true}, FindCase{"a*c", "abbbc", true, true}, FindCase{"a*c", "ABBBC", true, false},
        FindCase{"a*c", "ac", false, false}, FindCase{"a*c", "abd", false, false},
        FindCase{"ab*yz", "abxyz", true, true}, FindCase{"ab*yz", "abyz", false, false},
        // Characters between the stars are found in order between the anchored ends.
        FindCase{"a*b*c", "axbxc", true, true}, FindCase{"a*b*c", "aXBYc", true, false},
        FindCase{"a*b*c", "axxxc", false, false}, FindCase{"a*x*y*z", "a1x2y3z", true, true},
        FindCase{"a*x*y*z", "a1y2x3z", false, false},
        FindCase{"*a*b", "xyab", true, true}, FindCase{"*a*b", "xab", false, false}, FindCase{"*a*b", "bbbb", false, false},
        // A name part that begins and ends with a star matches nothing.
        FindCase{"*ab*", "xaby", false, false},
        // "?" before the first star or after the last takes any character; between them it is skipped.
        FindCase{"a?*c", "abxc", true, true}, FindCase{"a?*c", "bbxc", false, false},
        FindCase{"a*?*c", "axyzc", true, true}, FindCase{"abc*", "abcd", true, true},
        FindCase{"abc*", "abxd", false, false}));

TEST(FindPattern, ReadsTheParts) {
    const FindPattern p = ReadFindPattern(u"a.b.c", false);
    EXPECT_EQ(p.namePart, u"a");
    EXPECT_EQ(p.extensionPart, u"b.c");
    EXPECT_TRUE(p.hasExtension);
    EXPECT_FALSE(p.noDot);
    EXPECT_EQ(p.kind, FindKind::Plain);
    EXPECT_TRUE(MatchesFindPattern(p, u"a.b.c"));

    const FindPattern star = ReadFindPattern(u"*x?*.t*", false);
    EXPECT_EQ(star.kind, FindKind::Star);
    EXPECT_EQ(star.literalCount, 2u);
    EXPECT_FALSE(star.hasExtension);
    EXPECT_TRUE(star.extensionPart.empty());

    const FindPattern q = ReadFindPattern(u"r??d", false);
    EXPECT_EQ(q.kind, FindKind::QuestionMarks);
    EXPECT_EQ(q.literalCount, 2u);
    EXPECT_TRUE(q.noDot);
}

}  // namespace
}  // namespace tamsire
