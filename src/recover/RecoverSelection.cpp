#include "RecoverSelection.h"

#include <unordered_set>

namespace tamsire {

size_t FolderChain::ParentOf(size_t index) const {
    if (index == 0 || index >= entries_.Size()) return 0;
    const size_t parent = entries_.FindFolderById(entries_[index].parentId);
    return parent == EntryList::npos || parent == index ? 0 : parent;
}

std::vector<size_t> FolderChain::PathTo(size_t folderIndex) const {
    std::vector<size_t> path;
    std::unordered_set<size_t> seen;
    for (size_t i = folderIndex; i != 0 && i < entries_.Size(); i = ParentOf(i)) {
        if (!seen.insert(i).second) {
            // A loop: cut it where it closes, so the path still ends at the root.
            path.clear();
            path.push_back(folderIndex);
            break;
        }
        path.push_back(i);
    }
    return {path.rbegin(), path.rend()};
}

bool FolderChain::ReachesRoot(size_t folderIndex) const {
    if (folderIndex == 0 || folderIndex >= entries_.Size()) return true;
    if (reaches_.size() != entries_.Size()) reaches_.assign(entries_.Size(), -1);
    std::vector<size_t> climb;
    int8_t verdict = 1;
    for (size_t i = folderIndex; i != 0 && i < entries_.Size(); i = ParentOf(i)) {
        if (reaches_[i] >= 0) {
            verdict = reaches_[i];
            break;
        }
        if (reaches_[i] == -2) {  // met again on this walk: a loop
            verdict = 0;
            break;
        }
        reaches_[i] = -2;
        climb.push_back(i);
    }
    for (size_t i : climb) reaches_[i] = verdict;
    return reaches_[folderIndex] == 1;
}

RecoverySet SelectForRecovery(const EntryList& entries, RecoverScope scope, const FileFilter* filter) {
    std::vector<bool> chosen(entries.Size(), scope == RecoverScope::All);
    if (scope == RecoverScope::Selected) {
        // A marked folder brings its whole subtree.
        std::vector<size_t> stack;
        std::unordered_set<uint32_t> walked;
        for (size_t i = 0; i < entries.Size(); ++i) {
            if (entries[i].markState != kMarked) continue;
            chosen[i] = true;
            if (entries[i].IsFolder()) stack.push_back(i);
        }
        while (!stack.empty()) {
            const size_t folder = stack.back();
            stack.pop_back();
            if (!walked.insert(entries[folder].id).second) continue;
            for (size_t child : entries.Contents(entries[folder].id)) {
                // A folder's contents are the records naming its id as
                // parent; when two folders share an id, only the first
                // listed one owns them.
                if (entries.FindFolderById(entries[child].parentId) != folder) continue;
                chosen[child] = true;
                if (entries[child].IsFolder()) stack.push_back(child);
            }
        }
    }

    RecoverySet set;
    const bool filtering = filter && !filter->Empty();
    for (size_t i = 1; i < entries.Size(); ++i) {
        if (!chosen[i]) continue;
        const EntryRecord& r = entries[i];
        if (r.IsFolder()) {
            if (!filtering) set.folders.push_back(i);
        } else if (!filtering || filter->Selects(r.name)) {
            set.files.push_back(i);
        }
    }
    if (filtering) {
        // Only the folders on the paths of the kept files.
        FolderChain chain(entries);
        std::vector<bool> needed(entries.Size(), false);
        for (size_t file : set.files) {
            const size_t parent = chain.ParentOf(file);
            if (!chain.ReachesRoot(parent)) {
                needed[parent] = true;  // all that PathTo gives for a looping chain
                continue;
            }
            // Up to the first folder already needed: those above it are too.
            for (size_t folder = parent; folder != 0 && !needed[folder]; folder = chain.ParentOf(folder))
                needed[folder] = true;
        }
        for (size_t i = 1; i < entries.Size(); ++i)
            if (needed[i]) set.folders.push_back(i);
    }
    return set;
}

}  // namespace tamsire
