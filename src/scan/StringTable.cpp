// The English string table: every text id of the program and its text.
#include "Strings.h"

namespace tamsire {

const std::unordered_map<uint32_t, std::u16string>& EnglishStrings() {
    static const std::unordered_map<uint32_t, std::u16string> table = {
        {61226, u"Not a valid logical drive, or critical data structure are badly corrupted for this drive."},
        {61241, u"Activity"},
        {61242, u"Text"},
        {61243, u"Status"},
        {61252, u"Started on"},
        {61253, u"Completed on"},
        {61254, u"Aborted on"},
        {61255, u"Process started"},
        {61257, u"Process completed"},
        {61258, u"Process aborted, user intervention"},
        {61262, u"Reading.."},
        {61284, u"Files Recovered"},
        {61285, u"Entries Found"},
    };
    return table;
}

}  // namespace tamsire
