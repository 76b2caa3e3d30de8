#pragma once
// The entry list of one scan: every record in the order found, root first.
//
// Records are only ever appended. Beside the list we keep indexes so that
// the hot lookups cost O(1) (a record by id, a folder by id) and a folder's
// contents cost O(its children), while keeping the list order and the
// first-match rule of the original linear searches.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "EntryRecord.h"

namespace tamsire {

class EntryList {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    // Starts a new list holding only the root record ("Root", attributes
    // 0x10, parent 0xFFFFFFFF). Any previous content is released.
    EntryRecord& CreateRoot(uint32_t rootId);

    // Appends a copy of `record` named `name`. A folder whose parent folder is
    // already listed (first listed folder with that id) gets a place in the
    // folder tree; otherwise it stays listed but outside the tree.
    // Returns the index of the new record.
    size_t Add(const EntryRecord& record, std::u16string_view name);

    void Clear();

    bool Empty() const { return records_.empty(); }
    size_t Size() const { return records_.size(); }
    const EntryRecord& operator[](size_t index) const { return records_[index]; }
    EntryRecord& operator[](size_t index) { return records_[index]; }
    const std::vector<EntryRecord>& Records() const { return records_; }
    auto begin() const { return records_.begin(); }
    auto end() const { return records_.end(); }

    uint32_t RootId() const { return records_.empty() ? 0 : records_.front().id; }

    // First record (file or folder) with this id, or npos.
    size_t FindById(uint32_t id) const;
    // First folder with this id, or npos. This is the parent search.
    size_t FindFolderById(uint32_t id) const;

    // Every record whose parentId is `folderId`, in list order.
    const std::vector<size_t>& Contents(uint32_t folderId) const;
    // The tree children of the folder at `folderIndex` (folders only, in list order).
    const std::vector<size_t>& TreeChildren(size_t folderIndex) const;
    // Tree parent of the folder at `index`, or npos for the root and for
    // folders outside the tree.
    size_t TreeParent(size_t index) const { return index < treeParent_.size() ? treeParent_[index] : npos; }
    // Every folder added after the root, in list order (the folder index).
    const std::vector<size_t>& Folders() const { return folders_; }

private:
    std::vector<EntryRecord> records_;
    std::vector<size_t> treeParent_;
    // Per folder that has any: most records are files, and an empty list
    // for each of them was megabytes on a large volume.
    std::unordered_map<size_t, std::vector<size_t>> treeChildren_;
    std::vector<size_t> folders_;
    std::unordered_map<uint32_t, size_t> firstById_;
    std::unordered_map<uint32_t, size_t> firstFolderById_;
    std::unordered_map<uint32_t, std::vector<size_t>> contents_;
};

}  // namespace tamsire
