#pragma once
// Applying and removing a file mask, and Hide Empty Folders: processes that
// replace the entry list of the host.
//
// A mask keeps the files that pass its criteria and, for each, the folders
// on its path (each folder once, inserted outermost first right after the
// first file that needs it), in the order of the full list. The full list
// is set aside so that Unmask can bring it back unchanged. Records are
// copied whole, so marks survive a mask.
//
// Each run is a process: the host's busy and stop flags, a progress bar,
// the entry counter and the totals pane behave as in a scan, and Stop
// leaves what was built so far.

#include <cstdint>
#include <optional>

#include "Clock.h"
#include "MaskCriteria.h"
#include "scan/ProcessHost.h"

namespace tamsire {

class MaskSession {
public:
    // File Mask OK: brings back the full list when a mask is in force, then
    // masks it with `criteria`. Dates are judged against `clock`'s today.
    void ApplyMask(ProcessHost& host, const MaskCriteria& criteria, const Clock& clock);

    // Brings back the full list (when one is set aside) and counts the
    // totals again from the tree, breadth-first from the root.
    void Unmask(ProcessHost& host);

    // Keeps only deleted files and the folders on their paths, for good: the
    // full list is dropped, so Unmask has nothing to bring back.
    void HideEmptyFolders(ProcessHost& host);

    // A new scan or scan file: forget the mask and the list set aside.
    void Reset();

    // Unmask is offered exactly while a full list is set aside.
    bool CanUnmask() const { return saved_.has_value(); }
    bool MaskInForce() const { return maskInForce_; }
    const EntryList* SavedList() const { return saved_ ? &*saved_ : nullptr; }

private:
    std::optional<EntryList> saved_;
    bool maskInForce_ = false;
    uint32_t maskEntryCount_ = 0;  // entries of the full scan, the Unmask bar's maximum
};

// One mask run: the host's current list is replaced by the masked copy of
// `full`. Returned for callers that keep the full list themselves.
void RunMask(ProcessHost& host, const MaskTest& test, const EntryList& full);

}  // namespace tamsire
