#include "EntryList.h"

namespace tamsire {

namespace {
const std::vector<size_t> kNoChildren;
}

void EntryList::Clear() {
    records_.clear();
    treeParent_.clear();
    treeChildren_.clear();
    folders_.clear();
    firstById_.clear();
    firstFolderById_.clear();
    contents_.clear();
}

EntryRecord& EntryList::CreateRoot(uint32_t rootId) {
    Clear();
    EntryRecord root;
    root.name = u"Root";
    root.id = rootId;
    root.attributes = kAttrFolder;
    root.parentId = kNoParentId;
    root.inTree = true;
    records_.push_back(std::move(root));
    treeParent_.push_back(npos);
    firstById_.emplace(rootId, 0);
    firstFolderById_.emplace(rootId, 0);
    contents_[kNoParentId].push_back(0);
    return records_.front();
}

size_t EntryList::Add(const EntryRecord& record, std::u16string_view name) {
    const size_t index = records_.size();
    size_t treeParent = npos;
    if (record.IsFolder() && !records_.empty()) {
        const size_t parent = FindFolderById(record.parentId);
        // A folder can only hang below a folder that is itself in the tree.
        if (parent != npos && records_[parent].inTree) treeParent = parent;
    }

    EntryRecord copy = record;
    copy.name.assign(name.begin(), name.end());
    copy.inTree = treeParent != npos;
    records_.push_back(std::move(copy));
    treeParent_.push_back(treeParent);
    if (treeParent != npos) treeChildren_[treeParent].push_back(index);

    firstById_.try_emplace(record.id, index);
    if (record.IsFolder()) {
        firstFolderById_.try_emplace(record.id, index);
        folders_.push_back(index);
    }
    contents_[record.parentId].push_back(index);
    return index;
}

size_t EntryList::FindById(uint32_t id) const {
    auto it = firstById_.find(id);
    return it == firstById_.end() ? npos : it->second;
}

size_t EntryList::FindFolderById(uint32_t id) const {
    auto it = firstFolderById_.find(id);
    return it == firstFolderById_.end() ? npos : it->second;
}

const std::vector<size_t>& EntryList::Contents(uint32_t folderId) const {
    auto it = contents_.find(folderId);
    return it == contents_.end() ? kNoChildren : it->second;
}

const std::vector<size_t>& EntryList::TreeChildren(size_t folderIndex) const {
    const auto it = treeChildren_.find(folderIndex);
    return it != treeChildren_.end() ? it->second : kNoChildren;
}

}  // namespace tamsire
