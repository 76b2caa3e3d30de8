#pragma once
// Character comparison of names. Without match case only the ASCII letters
// fold (A-Z against a-z): names are compared as the user typed them, not by
// any locale's idea of case.

#include <string_view>

namespace tamsire {

inline char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

inline bool CharsMatch(char16_t a, char16_t b, bool matchCase) {
    return a == b || (!matchCase && AsciiLower(a) == AsciiLower(b));
}

inline bool TextsMatch(std::u16string_view a, std::u16string_view b, bool matchCase) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!CharsMatch(a[i], b[i], matchCase)) return false;
    return true;
}

}  // namespace tamsire
