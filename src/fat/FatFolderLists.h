#pragma once
// The two folder lists of a FAT tree walk, each indexed by first cluster so
// that every test and removal costs O(1) however many folders a volume has.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace tamsire {

// Folders already added to the tree. A folder met again under the same
// first cluster (a cross-linked or looping directory) is not walked twice.
class VisitedFolders {
public:
    bool Contains(uint32_t cluster) const { return idByCluster_.count(cluster) != 0; }
    // Keeps the first id recorded for a cluster.
    void Add(uint32_t cluster, uint32_t id) { idByCluster_.emplace(cluster, id); }
    size_t Size() const { return idByCluster_.size(); }
    void Clear() { idByCluster_.clear(); }

private:
    std::unordered_map<uint32_t, uint32_t> idByCluster_;
};

// A deleted folder met during the first pass, with what it takes to read its
// directory entry again in the second pass.
struct DeferredFolder {
    uint32_t cluster = 0;          // first cluster of the deleted folder
    uint32_t entryOffset = 0;      // of its 32-byte entry in the data that held it
    uint32_t previousCluster = 0;  // cluster before the holding one (long names that begin there)
    uint32_t holdingCluster = 0;   // 0: the FAT12/16 fixed root area
    uint32_t parentId = 0;
    bool dropped = false;          // turned out to be an existing folder
};

// Deleted folders waiting for the second pass, in the order met. Nodes are
// never erased, only marked dropped, so a pass that walks the list by index
// also reaches the nodes appended while it runs.
class DeferredFolders {
public:
    bool Contains(uint32_t cluster) const { return liveByCluster_.count(cluster) != 0; }
    void Append(const DeferredFolder& node) {
        liveByCluster_.emplace(node.cluster, nodes_.size());
        nodes_.push_back(node);
    }
    void Remove(uint32_t cluster) {
        auto it = liveByCluster_.find(cluster);
        if (it == liveByCluster_.end()) return;
        nodes_[it->second].dropped = true;
        liveByCluster_.erase(it);
    }
    size_t Size() const { return nodes_.size(); }
    const DeferredFolder& At(size_t index) const { return nodes_[index]; }
    void Clear() {
        nodes_.clear();
        liveByCluster_.clear();
    }

private:
    std::vector<DeferredFolder> nodes_;
    std::unordered_map<uint32_t, size_t> liveByCluster_;
};

}  // namespace tamsire
