#pragma once
// Sector ranges already walked in one scan, merged as they grow, so that
// a walk asked to cover them again steps over each in one go.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>

namespace tamsire::ntfs {

class SectorRanges {
public:
    // The end (exclusive) of the walked range that holds `sector`, or
    // `sector` itself when it has not been walked.
    uint64_t WalkedEnd(uint64_t sector) const {
        auto it = ranges_.upper_bound(sector);
        if (it == ranges_.begin()) return sector;
        --it;
        return it->second > sector ? it->second : sector;
    }

    // Adds sectors [first, first + count); ranges that meet or overlap
    // become one, so there are never more ranges than gaps between them.
    void Add(uint64_t first, uint64_t count) {
        if (count == 0) return;
        uint64_t end = first + std::min(count, UINT64_MAX - first);
        auto it = ranges_.upper_bound(first);
        if (it != ranges_.begin()) {
            auto before = std::prev(it);
            if (before->second >= first) {
                first = before->first;
                end = std::max(end, before->second);
                ranges_.erase(before);
            }
        }
        while (it != ranges_.end() && it->first <= end) {
            end = std::max(end, it->second);
            it = ranges_.erase(it);
        }
        ranges_.emplace(first, end);
    }

    void Clear() { ranges_.clear(); }
    size_t Count() const { return ranges_.size(); }

private:
    std::map<uint64_t, uint64_t> ranges_;  // first sector -> end, disjoint and apart
};

}  // namespace tamsire::ntfs
