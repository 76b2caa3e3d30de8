#pragma once
// The file filter: an ordered list of short filter texts and whether they
// include or exclude. The user keeps it in the Add FileFilter dialog; the
// browsing views do not apply it. Matches() is how a consumer (recovery)
// selects files with it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tamsire {

enum class FilterMode { Include = 0, Exclude = 1 };

class FileFilter {
public:
    static constexpr size_t kMaxTextLength = 15;  // the dialog's edit limit
    static constexpr size_t kMaxTexts = 255;      // the dialog counts in 8 bits

    // Appends a text (cut to 15 characters). Refuses an empty text and a
    // full list.
    bool Add(std::u16string_view text);
    // Remove File Filter.
    void Clear() { texts_.clear(); }

    bool Empty() const { return texts_.empty(); }
    const std::vector<std::u16string>& Texts() const { return texts_; }
    FilterMode Mode() const { return mode_; }
    void SetMode(FilterMode mode) { mode_ = mode; }

    // True when a file of this name is selected: with Include, some text
    // matches it; with Exclude, none does. An empty list selects every file.
    // A text is a wildcard pattern over the whole name ("*" any run of
    // characters, "?" one character), ASCII letters compared without case.
    bool Selects(std::u16string_view name) const;

    bool operator==(const FileFilter&) const = default;

private:
    std::vector<std::u16string> texts_;
    FilterMode mode_ = FilterMode::Include;
};

// Whole-name wildcard match ("*" any run, "?" one character), ASCII case folded.
bool WildcardMatches(std::u16string_view pattern, std::u16string_view name);

}  // namespace tamsire
