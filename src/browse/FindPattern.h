#pragma once
// The name pattern of Find: a name part and an optional extension part with
// the wildcards "?" and "*", and the test of one entry name against it.
//
// The rules are deliberately narrow and keep their known oddities, because
// users of the program rely on what Find has always found:
//  - a pattern without a dot, or with a dot as its first character, is
//    compared with the whole entry name;
//  - "*" and "*.*" find nothing; "*.txt" compares the extension exactly,
//    whatever Match Case says;
//  - each "*" stands for at least one character.

#include <cstddef>
#include <string>
#include <string_view>

namespace tamsire {

enum class FindKind { Plain, QuestionMarks, Star };

struct FindPattern {
    std::u16string namePart;       // text before the first "." (or the whole pattern)
    std::u16string extensionPart;  // text after the first "."; empty when dropped
    bool hasExtension = false;     // the extension takes part in the comparison
    bool noDot = false;            // the pattern is compared with whole names
    bool matchCase = false;
    FindKind kind = FindKind::Plain;
    size_t literalCount = 0;       // characters of the name part other than "*"
                                   // (QuestionMarks: other than "?")
};

// Reads a non-empty pattern as the Find dialog's OK does.
FindPattern ReadFindPattern(std::u16string_view text, bool matchCase);

// True when an entry named `name` matches.
bool MatchesFindPattern(const FindPattern& pattern, std::u16string_view name);

}  // namespace tamsire
