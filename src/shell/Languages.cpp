/*
 * Finds language modules and help pages on disk and installs the chosen language. LoadLanguage
 * gets the file name for an index and reads it from LanguageFolder. It installs that module, or an
 * empty one when reading fails, together with Qt's own translation for the same index. For help,
 * HelpFolders lists the candidate folders in order, HelpFilePath builds the page name in one of
 * them, and FindHelpPage takes the first that exists. ProgramStringIds and ProgramMenuIds collect
 * the ids a module is expected to carry, from the string table and the menu layout.
 */
#include "Languages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "CommandTable.h"
#include "scan/LanguageModule.h"
#include "scan/Strings.h"

namespace tamsire {

namespace {

// SetLanguageFolder writes this and LanguageFolder reads it; empty means no override.
QString& FolderOverride() {
    static QString folder;
    return folder;
}

// Commands by their ids, popups by minus theirs (CommandTable.h).
void CollectMenuIds(const std::vector<MenuNode>& nodes, std::set<uint32_t>& commands, std::set<uint32_t>& popups) {
    // Recurses to any depth. Ids of zero (separators) go into neither set, but their children are
    // still walked.
    for (const MenuNode& node : nodes) {
        if (node.id > 0) commands.insert(uint32_t(node.id));
        if (node.id < 0) popups.insert(uint32_t(-node.id));
        CollectMenuIds(node.items, commands, popups);
    }
}

// Qt's own words (Yes and No of message boxes, the file dialogs) in the same
// language, when the system has Qt's translations.
void InstallQtTranslation(uint32_t index) {
    // The installed translator is kept so the next call can remove it first. QCoreApplication does
    // not take ownership, so the unique_ptr owns it. kCodes is indexed by language, and entry 0 is
    // never loaded.
    static std::unique_ptr<QTranslator> current;
    static const char* const kCodes[] = {"", "fr", "de", "es", "it"};
    if (current) QCoreApplication::removeTranslator(current.get());
    current.reset();
    // For English, an index of kLanguageCount or more, or no application object, the old
    // translator is gone and none replaces it.
    if (index == 0 || index >= kLanguageCount || !QCoreApplication::instance()) return;
    auto translator = std::make_unique<QTranslator>();
    // Index 2, for example, loads "qtbase_de" from Qt's translations folder. If loading fails, no
    // Qt translation stays installed.
    if (!translator->load(QStringLiteral("qtbase_") + QLatin1String(kCodes[index]),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    QCoreApplication::installTranslator(translator.get());
    current = std::move(translator);
}

}  // namespace

QString LanguageFolder() {
    if (!FolderOverride().isEmpty()) return FolderOverride();
    const QString program = QCoreApplication::applicationDirPath();
    const QString beside = program + QStringLiteral("/lang");
    // The "lang" folder beside the program wins when it exists. Otherwise cleanPath resolves the
    // "/.." so that the share folder beside the program's parent folder is named.
    if (QDir(beside).exists()) return beside;
    return QDir::cleanPath(program + QStringLiteral("/../share/brevano-tamsire/lang"));
}

void SetLanguageFolder(const QString& folder) { FolderOverride() = folder; }

bool LoadLanguage(uint32_t index) {
    const std::string name = LanguageFileName(index);
    // An empty file name installs an empty module and removes Qt's translation, and always reports
    // success.
    if (name.empty()) {
        InstallLanguageModule({});
        InstallQtTranslation(0);
        return true;
    }
    const QString path = LanguageFolder() + QLatin1Char('/') + QString::fromStdString(name);
    auto module = LoadLanguageModuleFile(QFile::encodeName(path).toStdString());
    // A missing or damaged module: the program's own texts serve.
    const bool loaded = module.has_value();
    // On failure an empty module still replaces the old one, so the previous language's texts do
    // not linger.
    InstallLanguageModule(loaded ? std::move(*module) : LanguageModule{});
    InstallQtTranslation(loaded ? index : 0);
    return loaded;
}

std::u16string MenuText(uint32_t id, std::u16string_view english) {
    if (const std::u16string* text = LanguageMenuText(id)) return *text;
    return std::u16string(english);
}

QString HelpFilePath(const QString& folder, uint32_t language) {
    static const char* const kSuffixes[] = {"_ENG", "_FRN", "_GER", "_SPN", "_ITA"};
    // An index of kLanguageCount or more returns the folder unchanged.
    if (language >= kLanguageCount) return folder;
    return folder + QStringLiteral("/Brevano Tamsire Zediduz Orod Odoridod%1.html").arg(QLatin1String(kSuffixes[language]));
}

QStringList HelpFolders(const QString& configuredPath) {
    QStringList folders;
    if (!configuredPath.isEmpty()) folders << configuredPath;
    const QString program = QCoreApplication::applicationDirPath();
    folders << program + QStringLiteral("/help")
            << QDir::cleanPath(program + QStringLiteral("/../share/brevano-tamsire/help"));
    return folders;
}

QString FindHelpPage(const QString& configuredPath, uint32_t language) {
    const QStringList folders = HelpFolders(configuredPath);
    for (const QString& folder : folders) {
        const QString page = HelpFilePath(folder, language);
        if (QFileInfo::exists(page)) return page;
    }
    // HelpFolders always adds the two program folders, so front() exists. When no folder has the
    // page, this returns the page path in the first folder: the settings' Path when it is set.
    return HelpFilePath(folders.front(), language);
}

std::set<uint32_t> ProgramStringIds() {
    std::set<uint32_t> result;
    for (const auto& [id, text] : EnglishStrings()) result.insert(id);
    std::set<uint32_t> commands, popups;
    CollectMenuIds(MainMenuLayout(), commands, popups);
    // The prompts live in the string table under the command ids.
    result.insert(commands.begin(), commands.end());
    return result;
}

std::set<uint32_t> ProgramMenuIds() {
    std::set<uint32_t> commands, popups;
    CollectMenuIds(MainMenuLayout(), commands, popups);
    // The result is the union of command ids and popup ids.
    commands.insert(popups.begin(), popups.end());
    return commands;
}

}  // namespace tamsire
