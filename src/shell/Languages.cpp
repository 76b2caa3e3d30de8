#include "Languages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "CommandTable.h"
#include "scan/LanguageModule.h"
#include "scan/StringIds.h"
#include "scan/Strings.h"

namespace tamsire {

namespace {

QString& FolderOverride() {
    static QString folder;
    return folder;
}

void CollectMenuIds(const std::vector<MenuNode>& nodes, std::set<uint32_t>& commands, std::set<uint32_t>& popups) {
    for (const MenuNode& node : nodes) {
        if (node.id > 0) commands.insert(uint32_t(node.id));
        if (!node.items.empty()) CollectMenuIds(node.items, commands, popups);
    }
}

}  // namespace

QString LanguageFolder() {
    if (!FolderOverride().isEmpty()) return FolderOverride();
    const QString program = QCoreApplication::applicationDirPath();
    const QString beside = program + QStringLiteral("/lang");
    if (QDir(beside).exists()) return beside;
    return QDir::cleanPath(program + QStringLiteral("/../share/brevano-tamsire/lang"));
}

void SetLanguageFolder(const QString& folder) { FolderOverride() = folder; }

bool LoadLanguage(uint32_t index) {
    const std::string name = LanguageFileName(index);
    if (name.empty()) {
        InstallLanguageModule({});
        return true;
    }
    const QString path = LanguageFolder() + QLatin1Char('/') + QString::fromStdString(name);
    auto module = LoadLanguageModuleFile(QFile::encodeName(path).toStdString());
    // A missing or damaged module: the program's own texts serve.
    InstallLanguageModule(module ? std::move(*module) : LanguageModule{});
    return module.has_value();
}

std::u16string MenuText(uint32_t id, std::u16string_view english) {
    if (const std::u16string* text = LanguageMenuText(id)) return *text;
    return std::u16string(english);
}

QString HelpFilePath(const QString& folder, uint32_t language) {
    static const char* const kSuffixes[] = {"_ENG", "_FRN", "_GER", "_SPN", "_ITA"};
    if (language >= kLanguageCount) return folder;
    return folder + QStringLiteral("/Brevano Tamsire Zediduz Orod Odoridod%1.html").arg(QLatin1String(kSuffixes[language]));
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
    for (int id : {ids::kMenuDrive, ids::kMenuFile, ids::kMenuTools, ids::kMenuView, ids::kMenuArrange,
                   ids::kMenuLanguage, ids::kMenuHelp})
        commands.insert(uint32_t(id));
    return commands;
}

}  // namespace tamsire
