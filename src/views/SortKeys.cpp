#include "SortKeys.h"

namespace tamsire::views {

namespace {

// The decimal number starting at `pos`, read up to the first non-digit; 0
// when the text ends before it.
int64_t FieldAt(std::string_view text, size_t pos) {
    int64_t value = 0;
    for (size_t k = pos; k < text.size() && k < pos + 10 && text[k] >= '0' && text[k] <= '9'; ++k)
        value = value * 10 + (text[k] - '0');
    return value;
}

}  // namespace

int64_t DateSortKey(std::string_view text) {
    const int64_t day = FieldAt(text, 0), month = FieldAt(text, 3), year = FieldAt(text, 6);
    const int64_t hour = FieldAt(text, 11), minute = FieldAt(text, 14), second = FieldAt(text, 17);
    // 31 days a month and 12 months a year keep every later date above every
    // earlier one (a 30-day month would put the 31st after the next 1st).
    return ((((year * 12 + month) * 31 + day) * 24 + hour) * 60 + minute) * 60 + second;
}

}  // namespace tamsire::views
