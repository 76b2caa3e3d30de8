#pragma once
// A text of the program named by its string id. It reads as the current
// language's text wherever a text is taken, so the scanners' tables of log
// texts can name ids and still be used like the words they stand for.

#include <cstdint>
#include <string>
#include <string_view>

#include "Strings.h"

namespace tamsire {

struct LocalizedText {
    uint32_t id;

    // NOLINTBEGIN: it reads as the text itself
    operator std::u16string_view() const { return LoadString(id); }
    operator const std::u16string&() const { return LoadString(id); }
    // NOLINTEND
    std::u16string Text() const { return LoadString(id); }
};

inline bool operator==(LocalizedText text, std::u16string_view other) { return LoadString(text.id) == other; }

inline std::u16string operator+(std::u16string head, LocalizedText tail) {
    head += LoadString(tail.id);
    return head;
}
inline std::u16string operator+(LocalizedText head, std::u16string_view tail) {
    std::u16string text = LoadString(head.id);
    text += tail;
    return text;
}

}  // namespace tamsire
