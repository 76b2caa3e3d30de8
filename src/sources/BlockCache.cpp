#include "BlockCache.h"

#include <algorithm>
#include <cstring>

namespace tamsire {

const BlockCacheSource::Block* BlockCacheSource::Fetch(uint64_t index) {
    if (auto it = byIndex_.find(index); it != byIndex_.end()) {
        blocks_.splice(blocks_.begin(), blocks_, it->second);
        return &blocks_.front();
    }
    const uint64_t start = index * kBlockBytes;
    const size_t length = size_t(std::min<uint64_t>(kBlockBytes, Size() - start));
    // The least recently used block is reused in place: no allocation per
    // miss once the cache is full.
    if (blocks_.size() >= kMaxBlocks) {
        byIndex_.erase(blocks_.back().index);
        blocks_.splice(blocks_.begin(), blocks_, std::prev(blocks_.end()));
    } else {
        blocks_.emplace_front();
    }
    Block& block = blocks_.front();
    block.bytes.resize(length);
    if (!inner_->ReadAt(start, block.bytes.data(), length)) {
        blocks_.pop_front();
        return nullptr;
    }
    block.index = index;
    byIndex_[index] = blocks_.begin();
    return &block;
}

bool BlockCacheSource::ReadAt(uint64_t offset, void* buffer, size_t count) {
    if (offset > Size() || count > Size() - offset) return false;
    auto* out = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        const uint64_t index = offset / kBlockBytes;
        const size_t within = size_t(offset % kBlockBytes);
        const Block* block = Fetch(index);
        const size_t take = block ? std::min(count, block->bytes.size() - within)
                                  : std::min<size_t>(count, kBlockBytes - within);
        // A block that cannot be read whole may still hold the bytes asked
        // for: only they decide whether this read fails.
        if (block) std::memcpy(out, block->bytes.data() + within, take);
        else if (!inner_->ReadAt(offset, out, take)) return false;
        out += take;
        offset += take;
        count -= take;
    }
    return true;
}

}  // namespace tamsire
