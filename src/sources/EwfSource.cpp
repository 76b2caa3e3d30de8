// E01 images through libewf.
#include <libewf.h>

#include <cstring>

#include "ContainerSources.h"
#include "LibyalError.h"

namespace tamsire {

namespace {

std::string TakeError(libewf_error_t*& error) { return TakeLibyalError(error, libewf_error_sprint, libewf_error_free); }

class EwfSource final : public ByteSource {
public:
    EwfSource(libewf_handle_t* handle, uint64_t size, uint32_t sectorSize)
        : handle_(handle), size_(size), sectorSize_(sectorSize) {}
    ~EwfSource() override {
        libewf_handle_close(handle_, nullptr);
        libewf_handle_free(&handle_, nullptr);
    }
    EwfSource(const EwfSource&) = delete;
    EwfSource& operator=(const EwfSource&) = delete;

    bool ReadAt(uint64_t offset, void* buffer, size_t count) override {
        if (offset > size_ || count > size_ - offset) return false;
        auto* out = static_cast<uint8_t*>(buffer);
        while (count > 0) {
            libewf_error_t* error = nullptr;
            const ssize_t got = libewf_handle_read_random(handle_, out, count, off64_t(offset), &error);
            if (error) libewf_error_free(&error);
            // A chunk whose checksum fails comes back as an error: the bytes
            // are not trusted, as a bad sector of a disk would not be.
            if (got <= 0) return false;
            out += got;
            offset += uint64_t(got);
            count -= size_t(got);
        }
        return true;
    }
    uint64_t Size() const override { return size_; }
    uint32_t SectorSize() const override { return sectorSize_; }
    std::string Kind() const override { return "E01"; }

private:
    libewf_handle_t* handle_;
    uint64_t size_;
    uint32_t sectorSize_;
};

// The segment file names libewf finds for `path` (E01, E02...), released on
// scope exit.
struct SegmentNames {
    char** names = nullptr;
    int count = 0;
    ~SegmentNames() {
        if (names) libewf_glob_free(names, count, nullptr);
    }
};

}  // namespace

std::unique_ptr<ByteSource> OpenEwfSource(const std::string& path, SourceError& error) {
    libewf_error_t* libError = nullptr;
    SegmentNames segments;
    if (libewf_glob(path.c_str(), path.size(), LIBEWF_FORMAT_UNKNOWN, &segments.names, &segments.count, &libError) != 1 ||
        segments.count <= 0) {
        error.problem = SourceProblem::MissingExtent;
        error.detail = TakeError(libError);
        return nullptr;
    }
    libewf_handle_t* handle = nullptr;
    if (libewf_handle_initialize(&handle, &libError) != 1) {
        error.problem = SourceProblem::CannotOpen;
        error.detail = TakeError(libError);
        return nullptr;
    }
    if (libewf_handle_open(handle, segments.names, segments.count, LIBEWF_OPEN_READ, &libError) != 1) {
        // libewf cannot tell a segment that is absent from one that is cut
        // short; both leave the chain of sections broken.
        error.problem = SourceProblem::Damaged;
        error.detail = TakeError(libError);
        libewf_handle_free(&handle, nullptr);
        return nullptr;
    }
    // A segment file cut short or with broken sections still opens, and the
    // chunks it lost then read as zeros: that is no image to scan.
    if (libewf_handle_segment_files_corrupted(handle, &libError) == 1) {
        error.problem = SourceProblem::Damaged;
        error.detail = "its segment files are corrupted or incomplete";
        libewf_handle_close(handle, nullptr);
        libewf_handle_free(&handle, nullptr);
        return nullptr;
    }
    TakeError(libError);
    size64_t mediaSize = 0;
    uint32_t bytesPerSector = 0;
    if (libewf_handle_get_media_size(handle, &mediaSize, &libError) != 1) {
        error.problem = SourceProblem::Damaged;
        error.detail = TakeError(libError);
        libewf_handle_close(handle, nullptr);
        libewf_handle_free(&handle, nullptr);
        return nullptr;
    }
    if (libewf_handle_get_bytes_per_sector(handle, &bytesPerSector, &libError) != 1) TakeError(libError);
    if (bytesPerSector < 512 || bytesPerSector > 65536 || (bytesPerSector & (bytesPerSector - 1)) != 0) bytesPerSector = 512;
    return std::make_unique<EwfSource>(handle, uint64_t(mediaSize), bytesPerSector);
}

}  // namespace tamsire
