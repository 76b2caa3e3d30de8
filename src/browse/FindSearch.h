#pragma once
// Find and Find Next over the entry list: the search state that lives from
// one Find to the next, so Find Next can go on where the last match was.
//
// The search runs over the list in the order the scan found the entries
// (files and folders alike), not in the order of the tree. The caller shows
// a match by selecting the record's parent folder and highlighting its row,
// and shows the message when one is returned.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FindPattern.h"
#include "scan/AppState.h"
#include "scan/EntryList.h"

namespace tamsire {

struct FindOutcome {
    size_t index = EntryList::npos;  // the record to show, or npos
    uint32_t messageId = 0;          // a text to show (61222, 61219), or 0
    bool Found() const { return index != EntryList::npos; }
};

class FindSearch {
public:
    // The Find command: the search starts again at the first record ("Root").
    // Called before the dialog runs; a cancelled dialog leaves the state empty.
    void Begin();

    // The dialog's OK: reads the pattern and shows the first match from the
    // cursor. Sets or clears the application's find-next-available flag.
    // An empty pattern searches nothing and shows no message.
    FindOutcome Find(AppState& app, const EntryList& entries, std::u16string_view pattern, bool matchCase);

    // Find Next: the next match after the last one shown. When there is none
    // (or the last search found nothing) the state is cleared, the flag goes
    // off and the "No more entries" text is returned.
    FindOutcome FindNext(AppState& app, const EntryList& entries);

    const std::u16string& LastFoundName() const { return lastFoundName_; }
    bool FoundBefore() const { return foundBefore_; }
    bool LastSucceeded() const { return lastSucceeded_; }
    const FindPattern& Pattern() const { return pattern_; }

private:
    size_t Search(const EntryList& entries, bool next);

    FindPattern pattern_;
    bool havePattern_ = false;
    std::u16string lastFoundName_;
    size_t cursor_ = 0;
    bool foundBefore_ = false;
    bool lastSucceeded_ = false;
};

}  // namespace tamsire
