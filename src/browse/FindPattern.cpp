/*
 * Parses a Find pattern into a name part, an optional extension part and a kind chosen by its
 * wildcards, then tests entry names against it. ReadFindPattern decides once whether the extension
 * is compared and whether whole names are used. MatchesFindPattern splits each name at its first
 * dot and dispatches on the kind, sending Star patterns to StarMatches. ExtensionHolds is the
 * shared last step for the extension.
 */
#include "FindPattern.h"

#include "NameCompare.h"

namespace tamsire {

FindPattern ReadFindPattern(std::u16string_view text, bool matchCase) {
    FindPattern p;
    p.matchCase = matchCase;
    const size_t dot = text.find(u'.');
    // A pattern with no dot, or one starting with a dot such as ".txt", keeps all its text as the
    // name part and is compared with the whole name.
    if (dot == std::u16string_view::npos || dot == 0) {
        p.namePart.assign(text);
        p.noDot = true;
    } else {
        p.namePart.assign(text.substr(0, dot));
        p.extensionPart.assign(text.substr(dot + 1));
        p.hasExtension = true;
        // "name.*" and "name.t*" accept any extension.
        if (p.extensionPart == u"*" || p.extensionPart.find(u'*', 1) != std::u16string::npos) {
            p.extensionPart.clear();
            p.hasExtension = false;
        }
    }

    // The kind follows the first wildcard checked: a name part holding both "*" and "?" is Star,
    // and its "?" characters count as literals.
    if (p.namePart.find(u'*') != std::u16string::npos) {
        p.kind = FindKind::Star;
        for (char16_t c : p.namePart)
            if (c != u'*') ++p.literalCount;
    } else if (p.namePart.find(u'?') != std::u16string::npos) {
        p.kind = FindKind::QuestionMarks;
        for (char16_t c : p.namePart)
            if (c != u'?') ++p.literalCount;
    } else {
        p.kind = FindKind::Plain;
        p.literalCount = p.namePart.size();
    }
    return p;
}

namespace {

bool ExtensionHolds(const FindPattern& p, std::u16string_view extension) {
    // With Match Case the comparison is exact; when no extension takes part, both sides are empty,
    // so it holds.
    if (p.matchCase) return extension == p.extensionPart;
    if (!p.hasExtension) return true;
    return TextsMatch(extension, p.extensionPart, false);
}

// A name part with one "*" or more against the entry's base name.
bool StarMatches(const FindPattern& p, std::u16string_view base, std::u16string_view extension) {
    const std::u16string& name = p.namePart;
    // Each star stands for at least one character, so the base must be at least as long as the
    // whole name part, stars included: "a*" needs two characters.
    if (base.size() < name.size()) return false;

    if (p.literalCount == 0) {
        // Only stars: the extension alone decides, exactly and case-sensitively.
        return p.hasExtension && extension == p.extensionPart;
    }

    if (p.literalCount == 1) {
        // The one character (a "?" included, taken literally here).
        size_t pos = 0;
        while (name[pos] == u'*') ++pos;
        const char16_t c = name[pos];
        bool found = false;
        // A character at the front or back of the pattern is tied to that end of the base; one
        // between stars may sit anywhere from position pos on.
        if (pos == 0) {
            found = CharsMatch(base.front(), c, p.matchCase);
        } else if (pos == name.size() - 1) {
            found = CharsMatch(base.back(), c, p.matchCase);
        } else {
            for (size_t i = pos; i < base.size() && !found; ++i) found = CharsMatch(base[i], c, p.matchCase);
        }
        return found && ExtensionHolds(p, extension);
    }

    // A name part that starts and ends with a star and holds two or more other characters finds
    // nothing, whatever the base.
    if (name.front() == u'*' && name.back() == u'*') return false;
    const size_t firstStar = name.find(u'*');
    const size_t lastStar = name.rfind(u'*');
    const std::u16string_view prefix = std::u16string_view(name).substr(0, firstStar);
    const std::u16string_view suffix = std::u16string_view(name).substr(lastStar + 1);

    for (size_t i = 0; i < prefix.size(); ++i)
        if (prefix[i] != u'?' && !CharsMatch(base[i], prefix[i], p.matchCase)) return false;
    // The base is at least as long as the name part, so suffixStart does not underflow and the
    // prefix and suffix do not overlap in the base.
    const size_t suffixStart = base.size() - suffix.size();
    for (size_t i = 0; i < suffix.size(); ++i)
        if (suffix[i] != u'?' && !CharsMatch(base[suffixStart + i], suffix[i], p.matchCase)) return false;

    // The characters between the stars, in order, between the two anchored ends;
    // each is taken at its first occurrence after the previous one.
    size_t at = prefix.size();
    for (size_t i = firstStar + 1; i < lastStar; ++i) {
        const char16_t c = name[i];
        if (c == u'*' || c == u'?') continue;
        while (at < suffixStart && !CharsMatch(base[at], c, p.matchCase)) ++at;
        if (at >= suffixStart) return false;
        ++at;
    }
    return ExtensionHolds(p, extension);
}

}  // namespace

bool MatchesFindPattern(const FindPattern& p, std::u16string_view name) {
    const size_t dot = name.find(u'.');
    const std::u16string_view base =
        (dot == std::u16string_view::npos || p.noDot) ? name : name.substr(0, dot);
    std::u16string_view extension;
    // A name without a dot offers its whole text as the extension.
    if (p.hasExtension) extension = dot == std::u16string_view::npos ? name : name.substr(dot + 1);

    switch (p.kind) {
        case FindKind::Plain:
            return TextsMatch(base, p.namePart, p.matchCase) && ExtensionHolds(p, extension);
        case FindKind::QuestionMarks: {
            // Each "?" stands for exactly one character, so the lengths must agree: "a?c" accepts
            // "abc" but not "ac".
            if (base.size() != p.namePart.size()) return false;
            for (size_t i = 0; i < base.size(); ++i)
                if (p.namePart[i] != u'?' && !CharsMatch(base[i], p.namePart[i], p.matchCase)) return false;
            return ExtensionHolds(p, extension);
        }
        case FindKind::Star:
            return StarMatches(p, base, extension);
    }
    return false;
}

}  // namespace tamsire
