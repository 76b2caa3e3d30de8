/*
 * Resolves text ids: the overrides that SetLanguageStrings installs win over the built-in English
 * table, and an id found in neither gives one shared empty text.
 */
#include "Strings.h"

namespace tamsire {

namespace {
std::unordered_map<uint32_t, std::u16string>& Overrides() {
    static std::unordered_map<uint32_t, std::u16string> overrides;
    return overrides;
}
}  // namespace

const std::u16string& LoadString(uint32_t id) {
    static const std::u16string empty;
    const auto& overrides = Overrides();
    if (auto it = overrides.find(id); it != overrides.end()) return it->second;
    const auto& english = EnglishStrings();
    if (auto it = english.find(id); it != english.end()) return it->second;
    return empty;
}

void SetLanguageStrings(std::unordered_map<uint32_t, std::u16string> strings) {
    // Replaces the whole map, so any id missing from it falls back to English.
    Overrides() = std::move(strings);
}

}  // namespace tamsire
