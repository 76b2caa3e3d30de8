#pragma once
// Language modules: data files that carry the program's texts in another
// language under the same ids as the built-in English ones.
//
// A module is UTF-8 text. Lines starting with '#' and empty lines are
// skipped; "[strings]" starts the string table (texts by string id, and the
// status-bar prompts by command id), "[menu]" starts the menu texts (by
// command id, and the popup titles by the ids of StringIds.h). Every other
// line is an id, one tab and the text, in which "\n", "\t" and "\\" stand
// for a line break, a tab and a backslash.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tamsire {

struct LanguageModule {
    std::unordered_map<uint32_t, std::u16string> strings;
    std::unordered_map<uint32_t, std::u16string> menu;
};

// Reads a module's text. On a malformed line gives nullopt and, when
// `error` is given, says which line and why.
std::optional<LanguageModule> ParseLanguageModule(std::string_view utf8, std::string* error = nullptr);
// Reads a module file; a missing or unreadable file gives nullopt.
std::optional<LanguageModule> LoadLanguageModuleFile(const std::string& path, std::string* error = nullptr);

// Makes `module` the source of every text: LoadString and MenuText take its
// texts first. An empty module brings English back.
void InstallLanguageModule(LanguageModule module);
// The current module's menu text for `id`, or nullptr when it has none.
const std::u16string* LanguageMenuText(uint32_t id);

// The file name of language index 1-4 ("French.lang" ...); empty for
// English and for indexes outside 0-4.
std::string LanguageFileName(uint32_t language);

}  // namespace tamsire
