#pragma once
// Which entries a recovery writes: the marked ones (Recover Selected) or
// every entry of the current list (Recover All), narrowed by the file
// filter when one is given.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "browse/FileFilter.h"
#include "scan/EntryList.h"

namespace tamsire {

enum class RecoverScope { Selected, All };

struct RecoverySet {
    std::vector<size_t> folders;  // list indexes, in list order (the root never)
    std::vector<size_t> files;
};

// Selected: every marked record, and everything inside a marked folder.
// All: every record. The filter (when not empty) keeps only the files it
// selects; folders are then kept only where a kept file needs them, so an
// Include filter does not recreate the whole empty tree.
RecoverySet SelectForRecovery(const EntryList& entries, RecoverScope scope, const FileFilter* filter);

// The folder a record is written in: the list index of its parent folder,
// or 0 (the root) when the parent is not listed. A parent chain that loops
// back on itself also ends at the root.
class FolderChain {
public:
    explicit FolderChain(const EntryList& entries) : entries_(entries) {}
    size_t ParentOf(size_t index) const;
    // The folders from below the root down to `folderIndex` itself.
    std::vector<size_t> PathTo(size_t folderIndex) const;
    // Whether the parents of `folderIndex` lead to the root without looping
    // back (PathTo then gives them all; otherwise only `folderIndex`).
    // Worked out once per folder, so a walk up that stops at a folder
    // already handled may trust what lies above it.
    bool ReachesRoot(size_t folderIndex) const;

private:
    const EntryList& entries_;
    mutable std::vector<int8_t> reaches_;  // per index: -1 unknown, -2 on the walk under way, 0 no, 1 yes
};

}  // namespace tamsire
