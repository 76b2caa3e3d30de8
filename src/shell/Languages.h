#pragma once
// The interface languages: 0 English (built in), 1 French, 2 German,
// 3 Spanish, 4 Italian (modules loaded at run time), and the help page of
// each.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <set>
#include <string>

namespace tamsire {

inline constexpr uint32_t kLanguageCount = 5;

// The folder the language modules are read from: "lang" beside the
// program, else the installed share/brevano-tamsire/lang. Tests and
// packagers may name another.
QString LanguageFolder();
void SetLanguageFolder(const QString& folder);

// Makes language `index` the source of every text. English (0, and any
// index outside 0-4) always succeeds. A module that cannot be loaded
// leaves English texts in force and gives false.
bool LoadLanguage(uint32_t index);

// A menu text (with its & mnemonic and \t accelerator) of a command or a
// popup in the current language; `english` when the language has none.
std::u16string MenuText(uint32_t id, std::u16string_view english);

// The help page of a language: `folder` (the settings' "Path") followed by
// "/Brevano Tamsire Zediduz Orod Odoridod_ENG.html" and the like. For an
// index outside 0-4 the folder alone.
QString HelpFilePath(const QString& folder, uint32_t language);

// Where help pages are looked for, in this order: the settings' "Path" when
// it is set, "help" beside the program (the build tree), and the installed
// share/brevano-tamsire/help next to the program's bin folder. So neither an
// installation nor a build needs a settings file to find its help.
QStringList HelpFolders(const QString& configuredPath);
// The page of `language` in the first of those folders that has it; when
// none has it, the page in the first folder (named in the message).
QString FindHelpPage(const QString& configuredPath, uint32_t language);

// The ids a language module must carry: every string id and command
// prompt, and every menu text and popup title of the program.
std::set<uint32_t> ProgramStringIds();
std::set<uint32_t> ProgramMenuIds();

}  // namespace tamsire
