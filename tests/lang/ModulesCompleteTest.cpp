// Every language module carries exactly the program's ids, keeps what the
// program relies on (places for numbers and names, prompt and accelerator
// parts), and gives each menu item a mnemonic of its own.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <functional>
#include <map>
#include <set>

#include "CommandTable.h"
#include "Languages.h"
#include "scan/LanguageModule.h"
#include "scan/StringIds.h"
#include "scan/Strings.h"

namespace tamsire {
namespace {

// The four module files that every test here loads by name from TAMSIRE_LANG_DIR, and each one is
// checked on its own.
const char* const kModules[] = {"French.lang", "German.lang", "Spanish.lang", "Italian.lang"};

// Joins the test's language folder and the file name, then loads that file. On failure it records
// a non-fatal failure carrying the loader's error text and returns an empty module, so the calling
// test keeps running. With an empty module, ExpectSameIds then reports each program id as missing.
LanguageModule LoadModule(const std::string& name) {
    std::string error;
    auto module = LoadLanguageModuleFile(std::string(TAMSIRE_LANG_DIR) + "/" + name, &error);
    EXPECT_TRUE(module) << name << ": " << error;
    return module ? std::move(*module) : LanguageModule{};
}

// Checks both ways, with each gap reported as its own failure tagged with `what`. Every program id
// must have a text, and every id in the module must be one the program knows. Map needs contains()
// and iteration that yields (id, text) pairs.
template <typename Map>
void ExpectSameIds(const Map& texts, const std::set<uint32_t>& program, const std::string& what) {
    for (uint32_t id : program) EXPECT_TRUE(texts.contains(id)) << what << " lacks id " << id;
    for (const auto& [id, text] : texts) EXPECT_TRUE(program.contains(id)) << what << " has unknown id " << id;
}

// Collects each "%" followed by a digit from 1 to 9 as a two-character token. Because the result
// is a multiset, counts matter but order does not: "%2 of %1, %1" gives {%1, %1, %2}. "%0" is not
// counted, and "%%1" yields one %1 from its second "%". The bound i + 1 < size keeps a trailing
// "%" from reading past the end.
std::multiset<std::u16string> Places(const std::u16string& text) {
    std::multiset<std::u16string> places;
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == u'%' && text[i + 1] >= u'1' && text[i + 1] <= u'9') places.insert(text.substr(i, 2));
    return places;
}

size_t Count(const std::u16string& text, char16_t c) { return size_t(std::count(text.begin(), text.end(), c)); }

// The mnemonic letter of a menu text, folded to lower case; 0 when none.
char16_t Mnemonic(const std::u16string& text) {
    // "&&" is a literal ampersand, so the pair is skipped as a whole: "R&&D &Tools" yields 't'. A
    // lone "&" as the last character yields 0 because the loop stops before it.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&') continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        // Folding to lower case makes "&File" and "&find" count as the same mnemonic in the
        // uniqueness test.
        return QChar(text[i + 1]).toLower().unicode();
    }
    return 0;
}

// Returns an empty text for an id without a command entry. find('\t') on it then gives npos, so
// such a translation must not carry an accelerator either.
std::u16string EnglishMenuText(uint32_t id) {
    const CommandText* command = FindCommandText(int(id));
    return command ? std::u16string(command->menuText) : std::u16string();
}

TEST(LanguageModules, CarryExactlyTheProgramsIds) {
    const std::set<uint32_t> strings = ProgramStringIds();
    const std::set<uint32_t> menu = ProgramMenuIds();
    // The program's own sets are sound: English texts and prompts for all.
    for (uint32_t id : strings) EXPECT_TRUE(!LoadString(id).empty() || FindCommandText(int(id))) << id;
    // A raw id and two named ids must be present, which keeps an empty or cut-short menu set from
    // letting a module with no menu texts pass.
    EXPECT_TRUE(menu.contains(32772) && menu.contains(uint32_t(ids::kMenuHelp)) &&
                menu.contains(uint32_t(ids::kMenuArrange)));
    for (const char* name : kModules) {
        const LanguageModule module = LoadModule(name);
        ExpectSameIds(module.strings, strings, std::string(name) + " [strings]");
        ExpectSameIds(module.menu, menu, std::string(name) + " [menu]");
    }
}

TEST(LanguageModules, KeepPlacesLineBreaksAndAccelerators) {
    for (const char* name : kModules) {
        const LanguageModule module = LoadModule(name);
        for (const auto& [id, text] : module.strings) {
            SCOPED_TRACE(std::string(name) + " string " + std::to_string(id));
            EXPECT_FALSE(text.empty());
            const CommandText* command = FindCommandText(int(id));
            // A prompt is a status text and a tool tip, split at the line break.
            const std::u16string english = command ? std::u16string(command->prompt) : LoadString(id);
            // A translation may reorder %1 and %2, but it may not drop, add or repeat one.
            EXPECT_EQ(Places(text), Places(english));
            // Equal counts of '\n' keep the prompt's status and tool tip halves split in the same
            // place.
            EXPECT_EQ(Count(text, u'\n'), Count(english, u'\n'));
        }
        // The tree's top is compared by its text; it is never translated.
        EXPECT_EQ(module.strings.at(61314), u"Root");
        for (const auto& [id, text] : module.menu) {
            SCOPED_TRACE(std::string(name) + " menu " + std::to_string(id));
            // Every translated menu text must have a mnemonic, which also keeps 0 from ever
            // colliding in the uniqueness test.
            EXPECT_NE(Mnemonic(text), 0);
            const std::u16string english = EnglishMenuText(id);
            // The accelerator is everything from the tab onward, tab included. If the English text
            // is "&Open\tCtrl+O", the translation must end in exactly "\tCtrl+O", and it must add
            // no tab where the English has none.
            const size_t tab = english.find(u'\t');
            const size_t ownTab = text.find(u'\t');
            if (tab == std::u16string::npos) EXPECT_EQ(ownTab, std::u16string::npos);
            else if (ownTab == std::u16string::npos) ADD_FAILURE() << "the accelerator is missing";
            else EXPECT_EQ(text.substr(ownTab), english.substr(tab));
        }
    }
}

TEST(LanguageModules, MnemonicsAreUniqueWithinEachMenu) {
    for (const char* name : kModules) {
        const LanguageModule module = LoadModule(name);
        // Walks a menu level: items and popup titles share its mnemonics.
        std::function<void(const std::vector<MenuNode>&, const std::string&)> check =
            [&](const std::vector<MenuNode>& level, const std::string& where) {
                std::map<char16_t, int> seen;
                for (const MenuNode& node : level) {
                    // Nodes with id 0 are skipped, so any number of them may sit on one level.
                    if (node.id == 0) continue;
                    // A negative id is a popup, and its title is looked up by the positive id.
                    const auto text = module.menu.find(uint32_t(node.id > 0 ? node.id : -node.id));
                    // This fatal assertion returns only from the lambda, so it ends the walk of
                    // this level while the caller's loop goes on.
                    ASSERT_NE(text, module.menu.end()) << name << " " << node.id;
                    // The map keeps the first id seen for each letter. On a repeat, emplace fails
                    // and it->second names the earlier holder.
                    const auto [it, fresh] = seen.emplace(Mnemonic(text->second), node.id);
                    EXPECT_TRUE(fresh) << name << " " << where << ": " << it->second << " and " << node.id
                                       << " share a mnemonic";
                    // Each recursive call gets its own `seen` map, so a letter may repeat between
                    // a popup and its parent level.
                    if (node.id < 0) check(node.items, "popup " + std::to_string(-node.id));
                }
            };
        check(MainMenuLayout(), "menu bar");
    }
}

TEST(LanguageModules, LoadLanguageFallsBackToEnglishWithoutItsModule) {
    SetLanguageFolder(TAMSIRE_LANG_DIR);
    // Language 2 is the German module, as the texts below show.
    EXPECT_TRUE(LoadLanguage(2));
    EXPECT_EQ(LoadString(61241), u"Aktivit\u00e4t");
    EXPECT_EQ(MenuText(ids::kMenuDrive, u"&Drive"), u"&Laufwerk");
    // Language 0 needs no module and restores the English texts.
    EXPECT_TRUE(LoadLanguage(0));
    EXPECT_EQ(LoadString(61241), u"Activity");
    EXPECT_EQ(MenuText(ids::kMenuDrive, u"&Drive"), u"&Drive");
    // With no module to find, LoadLanguage fails and the English texts stay in force.
    SetLanguageFolder(QStringLiteral("/nonexistent"));
    EXPECT_FALSE(LoadLanguage(1));
    EXPECT_EQ(LoadString(61241), u"Activity");
    EXPECT_TRUE(LoadLanguage(7));  // outside 0-4: English
    // Clears the folder so later tests do not inherit this one.
    SetLanguageFolder(QString());
}

TEST(HelpPages, OnePerLanguageByTheFileNameRule) {
    EXPECT_EQ(HelpFilePath(QStringLiteral("/opt/bt"), 0), QStringLiteral("/opt/bt/Brevano Tamsire Zediduz Orod Odoridod_ENG.html"));
    EXPECT_EQ(HelpFilePath(QStringLiteral("/opt/bt"), 4), QStringLiteral("/opt/bt/Brevano Tamsire Zediduz Orod Odoridod_ITA.html"));
    // Outside 0-4 only the folder is left.
    EXPECT_EQ(HelpFilePath(QStringLiteral("/opt/bt"), 7), QStringLiteral("/opt/bt"));
    // Each language index below kLanguageCount must have its help page on disk.
    for (uint32_t language = 0; language < kLanguageCount; ++language) {
        const QString page = HelpFilePath(QStringLiteral(TAMSIRE_HELP_DIR), language);
        EXPECT_TRUE(QFileInfo(page).isFile()) << page.toStdString();
    }
}

}  // namespace
}  // namespace tamsire
