#pragma once
// Fills "%1" ... "%9" in a translated text. Translations may reorder the
// arguments, which printf-style formats cannot do safely.

#include <initializer_list>
#include <string>
#include <string_view>

namespace tamsire {

inline std::u16string FillText(std::u16string_view pattern, std::initializer_list<std::u16string_view> args) {
    std::u16string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char16_t c = pattern[i];
        if (c == u'%' && i + 1 < pattern.size() && pattern[i + 1] >= u'1' && pattern[i + 1] <= u'9') {
            const size_t n = size_t(pattern[i + 1] - u'1');
            if (n < args.size()) {
                out += *(args.begin() + n);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace tamsire
