/*
 * Parses a language module's text line by line into two id-to-text tables, loads that text from a
 * file, and installs a parsed module. Parsing stops at the first faulty line and gives nullopt,
 * with "line N: why" in `error` when one is given. Installing hands the string table to
 * SetLanguageStrings and keeps the menu table in a function-local module that LanguageMenuText
 * reads.
 */
#include "LanguageModule.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "Strings.h"
#include "TextUtil.h"

namespace tamsire {

namespace {

// Made on first use; until a module is installed its menu table is empty, so LanguageMenuText
// gives nullptr for every id.
LanguageModule& InstalledModule() {
    static LanguageModule module;
    return module;
}

// Returns nullopt so that a parse can end with return Fail(...); the message is only built when
// `error` is given.
std::nullopt_t Fail(std::string* error, size_t line, const std::string& why) {
    if (error) *error = "line " + std::to_string(line) + ": " + why;
    return std::nullopt;
}

// Undoes the \n, \t and \\ escapes; any other backslash is a fault, so a
// typo cannot pass unseen into a translation.
bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash as the last character has nothing to escape and fails.
        if (++i == text.size()) return false;
        switch (text[i]) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case '\\': out += '\\'; break;
        default: return false;
        }
    }
    return true;
}

}  // namespace

std::optional<LanguageModule> ParseLanguageModule(std::string_view utf8, std::string* error) {
    LanguageModule module;
    // Null until the first section line, so any id line before it fails.
    std::unordered_map<uint32_t, std::u16string>* section = nullptr;
    size_t lineNumber = 0;
    size_t start = 0;
    // A byte-order mark some editors add is not part of the first line.
    if (utf8.starts_with("\xEF\xBB\xBF")) start = 3;
    while (start < utf8.size()) {
        size_t end = utf8.find('\n', start);
        if (end == std::string_view::npos) end = utf8.size();
        std::string_view line = utf8.substr(start, end - start);
        // After the last line end equals the size and start passes it, so a final line break adds
        // no empty line.
        start = end + 1;
        // Skipped lines are counted too and the byte-order mark is not, so errors name the line as
        // an editor shows it.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (line == "[strings]") {
            section = &module.strings;
            continue;
        }
        if (line == "[menu]") {
            section = &module.menu;
            continue;
        }
        if (line.front() == '[') return Fail(error, lineNumber, "unknown section");
        if (!section) return Fail(error, lineNumber, "text before [strings] or [menu]");
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos) return Fail(error, lineNumber, "no tab after the id");
        uint32_t id = 0;
        const auto [ptr, ec] = std::from_chars(line.data(), line.data() + tab, id);
        // The ptr check refuses trailing characters such as "12x"; an id above the uint32_t range
        // fails through ec.
        if (ec != std::errc() || ptr != line.data() + tab || tab == 0)
            return Fail(error, lineNumber, "the id is not a number");
        std::string text;
        if (!Unescape(line.substr(tab + 1), text))
            return Fail(error, lineNumber, "unknown escape after a backslash");
        std::u16string decoded = FromUtf8(text);
        // Any U+FFFD in the result is taken as bad input, so a text that really holds that
        // character is refused as well.
        if (decoded.find(u'\uFFFD') != std::u16string::npos)
            return Fail(error, lineNumber, "the text is not valid UTF-8");
        // Ids must be unique within a section; the same id may appear in both sections, and a
        // repeated section line adds to the same table.
        if (!section->emplace(id, std::move(decoded)).second)
            return Fail(error, lineNumber, "id " + std::to_string(id) + " appears twice");
    }
    return module;
}

std::optional<LanguageModule> LoadLanguageModuleFile(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error) *error = "cannot open " + path;
        return std::nullopt;
    }
    std::ostringstream content;
    content << file.rdbuf();
    // Only a hard read error fails here; an empty file parses to an empty module.
    if (file.bad()) {
        if (error) *error = "cannot read " + path;
        return std::nullopt;
    }
    return ParseLanguageModule(content.str(), error);
}

void InstallLanguageModule(LanguageModule module) {
    SetLanguageStrings(std::move(module.strings));
    InstalledModule().menu = std::move(module.menu);
}

const std::u16string* LanguageMenuText(uint32_t id) {
    const auto& menu = InstalledModule().menu;
    const auto it = menu.find(id);
    return it == menu.end() ? nullptr : &it->second;
}

std::string LanguageFileName(uint32_t language) {
    static const char* const kNames[] = {"", "French.lang", "German.lang", "Spanish.lang", "Italian.lang"};
    // Index 0 gives an empty name, the same as an index outside 0-4.
    return language < 5 ? kNames[language] : std::string();
}

}  // namespace tamsire
