#pragma once
// Plain image files and block devices, read with pread on a descriptor
// opened read-only.

#include <memory>
#include <string>

#include "ReadAheadWorker.h"
#include "scan/ByteSource.h"

namespace tamsire {

class FileSource final : public ByteSource {
public:
    // Takes ownership of `fd` (closed with the source).
    explicit FileSource(int fd);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    bool ReadAt(uint64_t offset, void* buffer, size_t count) override;
    uint64_t Size() const override { return size_; }
    uint32_t SectorSize() const override { return sectorSize_; }
    std::string Kind() const override { return device_ ? "DEVICE" : "IMAGE"; }
    void WillNeed(uint64_t offset, uint64_t count, ReadAhead when) override;
    bool ConcurrentReads() const override { return true; }  // pread keeps no state
    bool ReadIfCached(uint64_t offset, void* buffer, size_t count) override;
    int Descriptor() const { return fd_; }

private:
    int fd_ = -1;
    uint64_t size_ = 0;
    uint32_t sectorSize_ = 512;
    bool device_ = false;
    std::unique_ptr<ReadAheadWorker> readAhead_;  // started by the first hint; uses fd_
};

// Opens `path` with O_RDONLY | O_CLOEXEC; nullptr with the system's reason.
std::unique_ptr<FileSource> OpenFileSource(const std::string& path, SourceError& error);

// A source on a descriptor another process opened for us (UDisks2 hands
// one over for a device the user may not open directly). The descriptor is
// duplicated: the caller keeps, and closes, its own. nullptr when it is not
// open for reading.
std::unique_ptr<FileSource> DescriptorSource(int fd, SourceError& error);

}  // namespace tamsire
