/*
 * Keeps the filter's texts and decides whether a name is selected by a whole-name wildcard match.
 * Selects applies Include or Exclude to whether any text matches.
 */
#include "FileFilter.h"

#include "NameCompare.h"

namespace tamsire {

bool FileFilter::Add(std::u16string_view text) {
    if (text.empty() || texts_.size() >= kMaxTexts) return false;
    // A longer text is cut, not refused: a 20-character text keeps its first 15.
    texts_.emplace_back(text.substr(0, kMaxTextLength));
    return true;
}

bool FileFilter::Selects(std::u16string_view name) const {
    if (texts_.empty()) return true;
    bool any = false;
    for (const auto& text : texts_) {
        if (WildcardMatches(text, name)) {
            any = true;
            break;
        }
    }
    return mode_ == FilterMode::Include ? any : !any;
}

bool WildcardMatches(std::u16string_view pattern, std::u16string_view name) {
    // Linear-time glob: on a mismatch, let the last "*" take one more character.
    size_t p = 0, n = 0;
    size_t starAt = std::u16string_view::npos, resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || CharsMatch(pattern[p], name[n], false))) {
            ++p;
            ++n;
        } else if (starAt != std::u16string_view::npos) {
            p = starAt + 1;
            // Example: "*b" against "aab": the star first takes nothing, "b" fails on "a" twice,
            // so resumeAt goes to 1 and then 2, where "b" matches.
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    // Trailing stars may match nothing, so "a*" accepts "a".
    return p == pattern.size();
}

}  // namespace tamsire
