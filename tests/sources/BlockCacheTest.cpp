// The decoded-block cache in front of containers: the bytes it serves are
// the inner source's, a block is decoded once while it is kept, and a
// damaged piece fails only the reads that touch it.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "sources/BlockCache.h"

namespace tamsire {
namespace {

constexpr uint64_t kBlock = BlockCacheSource::kBlockBytes;

// A source over bytes that counts the reads it serves and fails any read
// touching the bytes in [badFrom, badTo).
class CountingSource final : public ByteSource {
public:
    CountingSource(std::string bytes, uint64_t badFrom = 0, uint64_t badTo = 0)
        : bytes_(std::move(bytes)), badFrom_(badFrom), badTo_(badTo) {}
    bool ReadAt(uint64_t offset, void* buffer, size_t count) override {
        ++reads;
        if (offset > bytes_.size() || count > bytes_.size() - offset) return false;
        if (offset < badTo_ && offset + count > badFrom_) return false;
        std::memcpy(buffer, bytes_.data() + offset, count);
        return true;
    }
    uint64_t Size() const override { return bytes_.size(); }
    uint32_t SectorSize() const override { return 512; }
    std::string Kind() const override { return "E01"; }
    int reads = 0;

private:
    std::string bytes_;
    uint64_t badFrom_, badTo_;
};

std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    std::mt19937 random(7);
    for (char& c : bytes) c = char(random());
    return bytes;
}

TEST(BlockCache, ServesTheInnerBytesAcrossBlocksAndAtTheShortLastBlock) {
    const std::string bytes = Pattern(5 * kBlock + 1234);
    auto inner = std::make_unique<CountingSource>(bytes);
    BlockCacheSource cache(std::move(inner));
    EXPECT_EQ(cache.Size(), bytes.size());
    EXPECT_EQ(cache.Kind(), "E01");
    std::mt19937_64 random(11);
    for (int i = 0; i < 500; ++i) {
        const uint64_t offset = random() % bytes.size();
        const size_t count = size_t(random() % std::min<uint64_t>(3 * kBlock, bytes.size() - offset + 1));
        std::string got(count, '\0');
        ASSERT_TRUE(cache.ReadAt(offset, got.data(), count)) << offset << " + " << count;
        ASSERT_EQ(got, bytes.substr(offset, count)) << offset << " + " << count;
    }
    char byte;
    EXPECT_FALSE(cache.ReadAt(bytes.size(), &byte, 1));
    EXPECT_FALSE(cache.ReadAt(bytes.size() - 1, &byte, 2));
    EXPECT_TRUE(cache.ReadAt(bytes.size() - 1, &byte, 1));
}

TEST(BlockCache, EachBlockIsReadOnceWhileItIsKept) {
    auto owned = std::make_unique<CountingSource>(Pattern(8 * kBlock));
    CountingSource& inner = *owned;
    BlockCacheSource cache(std::move(owned));
    std::vector<uint8_t> record(1024);
    // Records of every block, then the same again: eight reads in all.
    for (int pass = 0; pass < 2; ++pass)
        for (uint64_t at = 0; at < 8 * kBlock; at += 1024) ASSERT_TRUE(cache.ReadAt(at, record.data(), record.size()));
    EXPECT_EQ(inner.reads, 8);

    // Past its capacity the least recently used block goes first.
    auto big = std::make_unique<CountingSource>(Pattern((BlockCacheSource::kMaxBlocks + 1) * kBlock));
    CountingSource& bigInner = *big;
    BlockCacheSource bigCache(std::move(big));
    for (uint64_t b = 0; b <= BlockCacheSource::kMaxBlocks; ++b) ASSERT_TRUE(bigCache.ReadAt(b * kBlock, record.data(), 1));
    const int afterFill = bigInner.reads;
    ASSERT_TRUE(bigCache.ReadAt(BlockCacheSource::kMaxBlocks * kBlock, record.data(), 1));  // newest: kept
    EXPECT_EQ(bigInner.reads, afterFill);
    ASSERT_TRUE(bigCache.ReadAt(0, record.data(), 1));  // oldest: gone
    EXPECT_EQ(bigInner.reads, afterFill + 1);
}

TEST(BlockCache, ADamagedPieceFailsOnlyTheReadsThatTouchIt) {
    const std::string bytes = Pattern(4 * kBlock);
    const uint64_t badFrom = kBlock + 4096, badTo = kBlock + 8192;
    BlockCacheSource cache(std::make_unique<CountingSource>(bytes, badFrom, badTo));
    std::string got(512, '\0');
    EXPECT_TRUE(cache.ReadAt(kBlock, got.data(), got.size()));  // same block, before the damage
    EXPECT_EQ(got, bytes.substr(kBlock, 512));
    EXPECT_TRUE(cache.ReadAt(badTo, got.data(), got.size()));  // same block, after it
    EXPECT_EQ(got, bytes.substr(badTo, 512));
    EXPECT_FALSE(cache.ReadAt(badFrom, got.data(), got.size()));
    std::string across(2 * kBlock, '\0');
    EXPECT_FALSE(cache.ReadAt(0, across.data(), across.size()));
    EXPECT_TRUE(cache.ReadAt(2 * kBlock, across.data(), across.size()));
    EXPECT_EQ(across, bytes.substr(2 * kBlock));
}

}  // namespace
}  // namespace tamsire
