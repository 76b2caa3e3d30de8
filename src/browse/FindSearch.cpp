/*
 * Runs Find and Find Next over the entry list, keeping the pattern, a cursor and the last matched
 * name between calls. Find clears the per-search state and searches from the cursor. FindNext
 * continues only after a successful search, locating the last match again by name and searching
 * past it. Both set or clear the application's find-next-available flag to follow the outcome.
 */
#include "FindSearch.h"

namespace tamsire {

namespace {
constexpr uint32_t kIdsNoMatchingEntry = 61222;
constexpr uint32_t kIdsNoMoreEntries = 61219;
}  // namespace

// Resets every member, so the cursor goes back to index 0 and no pattern is held.
void FindSearch::Begin() { *this = FindSearch(); }

FindOutcome FindSearch::Find(AppState& app, const EntryList& entries, std::u16string_view text, bool matchCase) {
    app.m_bFindNextAvailable = 0;
    lastFoundName_.clear();
    foundBefore_ = false;
    lastSucceeded_ = false;
    havePattern_ = false;
    if (text.empty()) return {};

    app.m_bFindNextAvailable = 1;
    pattern_ = ReadFindPattern(text, matchCase);
    havePattern_ = true;
    FindOutcome outcome;
    outcome.index = Search(entries, false);
    if (outcome.Found()) {
        foundBefore_ = true;
        lastSucceeded_ = true;
    } else {
        outcome.messageId = kIdsNoMatchingEntry;
        app.m_bFindNextAvailable = 0;
    }
    return outcome;
}

FindOutcome FindSearch::FindNext(AppState& app, const EntryList& entries) {
    FindOutcome outcome;
    if (lastSucceeded_ && havePattern_) outcome.index = Search(entries, true);
    if (outcome.Found()) return outcome;
    lastFoundName_.clear();
    havePattern_ = false;
    lastSucceeded_ = false;
    outcome.messageId = kIdsNoMoreEntries;
    app.m_bFindNextAvailable = 0;
    return outcome;
}

size_t FindSearch::Search(const EntryList& entries, bool next) {
    const size_t n = entries.Size();
    size_t at = cursor_;
    if (next) {
        // Step past the entry shown last (by its exact name) and go on after it.
        while (at < n && entries[at].name != lastFoundName_) ++at;
        if (at >= n) return EntryList::npos;
        ++at;
    }
    for (; at < n; ++at) {
        if (MatchesFindPattern(pattern_, entries[at].name)) {
            cursor_ = at;
            lastFoundName_ = entries[at].name;
            return at;
        }
    }
    return EntryList::npos;
}

}  // namespace tamsire
