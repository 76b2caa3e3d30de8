#pragma once
// Sort keys of the file list, read from the texts its cells show (or from
// the values those texts are made of), taken once per row before a sort so
// that comparing two rows is comparing two integers.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamsire::views {

// The key of a date cell: "dd-mm-yyyy hh:mm:ss" or "dd-mm-yyyy" read field by
// field; "--------" (no date) gives 0. Later dates give larger keys.
int64_t DateSortKey(std::string_view text);

// `text` case-folded as QString::toCaseFolded folds it, appended to `out`.
// Names are mostly ASCII, where folding is A-Z to a-z; only others go
// through Qt.
void AppendCaseFolded(std::u16string_view text, std::u16string& out);

// Keys of a sort by text that ignores case, one per text: FoldedKeyLess(a, b)
// exactly when a's case-folded text orders before b's (code unit by code
// unit, as QString compares), and two keys are equal exactly when their
// texts are. The texts are folded once here instead of at every comparison.
std::vector<uint64_t> FoldedTextKeys(const std::vector<std::u16string_view>& texts);
inline bool FoldedKeyLess(uint64_t a, uint64_t b) { return (a >> 32) < (b >> 32); }

}  // namespace tamsire::views
