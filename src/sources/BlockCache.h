#pragma once
// A cache of decoded blocks in front of a compressed container (an E01). It
// inflates a whole chunk for every read that touches it, and a scan comes
// back to the same chunks many times: the MFT records of folders during the
// walk, the same records in the second pass, index buffers beside them.
// Keeping the last blocks decoded makes each chunk cost one inflation while
// it stays in the cache.

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "scan/ByteSource.h"

namespace tamsire {

class BlockCacheSource final : public ByteSource {
public:
    // 64 KiB blocks (a whole number of E01 chunks, which are 32 KiB unless
    // made otherwise), 32 MiB in all.
    static constexpr uint32_t kBlockBytes = 64 * 1024;
    static constexpr size_t kMaxBlocks = 512;

    explicit BlockCacheSource(std::unique_ptr<ByteSource> inner) : inner_(std::move(inner)) {}

    bool ReadAt(uint64_t offset, void* buffer, size_t count) override;
    uint64_t Size() const override { return inner_->Size(); }
    uint32_t SectorSize() const override { return inner_->SectorSize(); }
    std::string Kind() const override { return inner_->Kind(); }

private:
    struct Block {
        uint64_t index = 0;
        std::vector<uint8_t> bytes;
    };
    // The block, read and kept when it is not; nullptr when it cannot be
    // read whole (a damaged chunk in it).
    const Block* Fetch(uint64_t index);

    std::unique_ptr<ByteSource> inner_;
    std::list<Block> blocks_;  // most recently used first
    std::unordered_map<uint64_t, std::list<Block>::iterator> byIndex_;
};

}  // namespace tamsire
