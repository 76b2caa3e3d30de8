#pragma once
// The program's texts by string id. English is built in; a language module
// (a data file carrying the same ids) may replace any of them at run time.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tamsire {

// Ids used by the scanning core; the table holds every id of the program.
enum StringId : uint32_t {
    IDS_INVALID_DRIVE = 61226,
    IDS_ACTIVITY = 61241,
    IDS_TEXT = 61242,
    IDS_STATUS = 61243,
    IDS_STARTED_ON = 61252,
    IDS_COMPLETED_ON = 61253,
    IDS_ABORTED_ON = 61254,
    IDS_PROCESS_STARTED = 61255,
    IDS_PROCESS_COMPLETED = 61257,
    IDS_PROCESS_ABORTED = 61258,
    IDS_READING = 61262,
    IDS_FILES_RECOVERED = 61284,
    IDS_ENTRIES_FOUND = 61285,
};

// The English text of `id`, or the loaded language's text when it has one.
// Unknown ids give an empty text.
const std::u16string& LoadString(uint32_t id);

// The built-in English table.
const std::unordered_map<uint32_t, std::u16string>& EnglishStrings();

// Replaces texts by id (a language module); an empty map restores English.
void SetLanguageStrings(std::unordered_map<uint32_t, std::u16string> strings);

}  // namespace tamsire
