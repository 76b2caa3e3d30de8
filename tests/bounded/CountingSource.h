#pragma once
// An image file read through a source that counts the bytes asked of it,
// so that a test can bound a scan's reads.

#include <cstdint>
#include <memory>
#include <string>

#include "scan/ByteSource.h"

namespace tamsire::test {

class CountingSource : public ByteSource {
public:
    explicit CountingSource(const std::string& path);
    ~CountingSource() override;
    bool ReadAt(uint64_t offset, void* buffer, size_t count) override;
    uint64_t Size() const override { return size_; }
    uint32_t SectorSize() const override { return 512; }
    std::string Kind() const override { return "IMAGE"; }

    uint64_t bytesRead = 0;

private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

// Assigns `image` to drive code 0 through a CountingSource and returns it.
std::shared_ptr<CountingSource> AssignCounted(const std::string& image);

}  // namespace tamsire::test
