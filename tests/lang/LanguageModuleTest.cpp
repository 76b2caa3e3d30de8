// The language module format: what it accepts and what it refuses.
#include <gtest/gtest.h>

#include "scan/LanguageModule.h"
#include "scan/LocalizedText.h"
#include "scan/Strings.h"
#include "scan/TextArgs.h"

namespace tamsire {
namespace {

TEST(LanguageModule, ReadsSectionsEscapesAndLineEnds) {
    // In C++ source "\\n" is a backslash followed by n in the module text. The parser turns it
    // into a real line break.
    const std::string text =
        "\xEF\xBB\xBF# comment\r\n"
        "\n"
        "[strings]\r\n"
        "61241\tActivit\xC3\xA9\r\n"
        "61229\tStop ?\\n(A\\\\B)\\tC\n"
        "[menu]\n"
        "32772\t&S\xC3\xA9lection\\tCtrl+O";  // no line break at the end
    std::string error;
    const auto module = ParseLanguageModule(text, &error);
    ASSERT_TRUE(module) << error;
    EXPECT_EQ(module->strings.at(61241), u"Activit\u00e9");
    EXPECT_EQ(module->strings.at(61229), u"Stop ?\n(A\\B)\tC");
    EXPECT_EQ(module->menu.at(32772), u"&S\u00e9lection\tCtrl+O");
    // The comment, the blank line and the section headers add no entries.
    EXPECT_EQ(module->strings.size(), 2u);
    EXPECT_EQ(module->menu.size(), 1u);
}

// Each error is "line N: reason", N counting from 1 and including header lines. Ids must be plain
// non-negative decimals small enough to fit. 99999999999 is too large and is refused like a
// non-number. A lone trailing backslash counts as an unknown escape. A repeated id is reported at
// its second line.
TEST(LanguageModule, RefusesMalformedLinesNamingTheLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"61241\tActivity\n", "line 1: text before [strings] or [menu]"},
        {"[strings]\n61241 Activity\n", "line 2: no tab after the id"},
        {"[strings]\n6x241\tActivity\n", "line 2: the id is not a number"},
        {"[strings]\n\tActivity\n", "line 2: the id is not a number"},
        {"[strings]\n-1\tActivity\n", "line 2: the id is not a number"},
        {"[strings]\n99999999999\tActivity\n", "line 2: the id is not a number"},
        {"[strings]\n61241\tA\\x\n", "line 2: unknown escape after a backslash"},
        {"[strings]\n61241\tA\\\n", "line 2: unknown escape after a backslash"},
        {"[strings]\n61241\tA\xC3\n", "line 2: the text is not valid UTF-8"},
        {"[strings]\n61241\tA\n61241\tB\n", "line 3: id 61241 appears twice"},
        {"[dialogs]\n", "line 1: unknown section"},
    };
    for (const auto& c : cases) {
        std::string error;
        // A refused module gives an empty result and only the message in error.
        EXPECT_FALSE(ParseLanguageModule(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// strings and menu are separate maps, so duplicates are checked within a section only.
TEST(LanguageModule, SameIdMayAppearOnceInEachSection) {
    const auto module = ParseLanguageModule("[strings]\n32772\tPrompt\n[menu]\n32772\t&Menu\n");
    ASSERT_TRUE(module);
    EXPECT_EQ(module->strings.at(32772), u"Prompt");
    EXPECT_EQ(module->menu.at(32772), u"&Menu");
}

// InstallLanguageModule replaces process-wide texts, so this test installs an empty module at its
// end to give the tests that follow English again.
TEST(LanguageModule, InstalledModuleReplacesTextsAndEmptyOneRestoresEnglish) {
    auto module = ParseLanguageModule("[strings]\n61241\tAktivit\xC3\xA4t\n[menu]\n32772\t&Laufwerk\n");
    ASSERT_TRUE(module);
    InstallLanguageModule(std::move(*module));
    EXPECT_EQ(LoadString(61241), u"Aktivit\u00e4t");
    // Ids the module lacks fall back to English.
    EXPECT_EQ(LoadString(61242), u"Text");
    // Menu lookups return a pointer. Null means the module has no text, and the caller keeps its
    // own English label.
    ASSERT_NE(LanguageMenuText(32772), nullptr);
    EXPECT_EQ(*LanguageMenuText(32772), u"&Laufwerk");
    InstallLanguageModule({});
    EXPECT_EQ(LoadString(61241), u"Activity");
    EXPECT_EQ(LanguageMenuText(32772), nullptr);
}

TEST(LanguageModule, MissingFileGivesNothing) {
    std::string error;
    // A file that cannot be opened gives no module, with an error naming the path.
    EXPECT_FALSE(LoadLanguageModuleFile("/nonexistent/French.lang", &error));
    EXPECT_EQ(error, "cannot open /nonexistent/French.lang");
}

TEST(LanguageModule, FileNamesByIndex) {
    // Index 0, English, has no file, and so has an index past the known languages, such as 7.
    EXPECT_EQ(LanguageFileName(0), "");
    EXPECT_EQ(LanguageFileName(1), "French.lang");
    EXPECT_EQ(LanguageFileName(2), "German.lang");
    EXPECT_EQ(LanguageFileName(3), "Spanish.lang");
    EXPECT_EQ(LanguageFileName(4), "Italian.lang");
    EXPECT_EQ(LanguageFileName(7), "");
}

TEST(TextArgs, FillsNumberedPlacesInAnyOrder) {
    // %N takes the Nth argument, counting from 1, wherever it stands in the text.
    EXPECT_EQ(FillText(u"%1 has no partition %2.", {u"disk.img", u"3"}), u"disk.img has no partition 3.");
    EXPECT_EQ(FillText(u"%2 / %1", {u"a", u"b"}), u"b / a");
    // Places without an argument, a lone % and 100% stay as written.
    EXPECT_EQ(FillText(u"%1 %3 % 100%", {u"x"}), u"x %3 % 100%");
    // Inserted arguments are not scanned again, so an argument "%2" stays as written.
    EXPECT_EQ(FillText(u"%1", {u"%2"}), u"%2");
}

// A LocalizedText holds only an id and looks its text up each time it is read. A constexpr object
// made before the module is installed therefore shows the new language afterwards.
TEST(LocalizedText, ReadsInTheLanguageInForceWhenUsed) {
    constexpr LocalizedText activity{61241};
    auto module = ParseLanguageModule("[strings]\n61241\tAttivit\xC3\xA0\n");
    ASSERT_TRUE(module);
    EXPECT_EQ(std::u16string_view(activity), u"Activity");
    InstallLanguageModule(std::move(*module));
    EXPECT_EQ(std::u16string_view(activity), u"Attivit\u00e0");
    // Concatenation, conversion, binding to a const reference and comparison all read the text in
    // force at that moment.
    EXPECT_EQ(std::u16string(u"3 ") + activity, u"3 Attivit\u00e0");
    EXPECT_EQ(activity + u"!", u"Attivit\u00e0!");
    EXPECT_EQ(std::u16string(activity), u"Attivit\u00e0");
    const std::u16string& asReference = activity;
    EXPECT_EQ(asReference, u"Attivit\u00e0");
    EXPECT_TRUE(std::u16string(u"Attivit\u00e0") == activity);
    // Restores English for later tests in the same process, and checks that Text() follows too.
    InstallLanguageModule({});
    EXPECT_EQ(activity.Text(), u"Activity");
}

}  // namespace
}  // namespace tamsire
