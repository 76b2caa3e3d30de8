// VMDK images through libvmdk.
#include <libvmdk.h>

#include "ContainerSources.h"
#include "LibyalError.h"

namespace tamsire {

namespace {

// A content identifier of all ones: the disk has no parent.
constexpr uint32_t kNoParent = 0xFFFFFFFFu;

std::string TakeError(libvmdk_error_t*& error) { return TakeLibyalError(error, libvmdk_error_sprint, libvmdk_error_free); }

class VmdkSource final : public ByteSource {
public:
    VmdkSource(libvmdk_handle_t* handle, uint64_t size) : handle_(handle), size_(size) {}
    ~VmdkSource() override {
        libvmdk_handle_close(handle_, nullptr);
        libvmdk_handle_free(&handle_, nullptr);
    }
    VmdkSource(const VmdkSource&) = delete;
    VmdkSource& operator=(const VmdkSource&) = delete;

    bool ReadAt(uint64_t offset, void* buffer, size_t count) override {
        if (offset > size_ || count > size_ - offset) return false;
        auto* out = static_cast<uint8_t*>(buffer);
        while (count > 0) {
            libvmdk_error_t* error = nullptr;
            const ssize_t got = libvmdk_handle_read_buffer_at_offset(handle_, out, count, off64_t(offset), &error);
            if (error) libvmdk_error_free(&error);
            if (got <= 0) return false;
            out += got;
            offset += uint64_t(got);
            count -= size_t(got);
        }
        return true;
    }
    uint64_t Size() const override { return size_; }
    uint32_t SectorSize() const override { return 512; }
    std::string Kind() const override { return "VMDK"; }

private:
    libvmdk_handle_t* handle_;
    uint64_t size_;
};

}  // namespace

std::unique_ptr<ByteSource> OpenVmdkSource(const std::string& path, SourceError& error) {
    libvmdk_error_t* libError = nullptr;
    libvmdk_handle_t* handle = nullptr;
    if (libvmdk_handle_initialize(&handle, &libError) != 1) {
        error.problem = SourceProblem::CannotOpen;
        error.detail = TakeError(libError);
        return nullptr;
    }
    auto fail = [&](SourceProblem problem, std::string detail) -> std::unique_ptr<ByteSource> {
        libvmdk_handle_close(handle, nullptr);
        libvmdk_handle_free(&handle, nullptr);
        error.problem = problem;
        error.detail = std::move(detail);
        return nullptr;
    };
    if (libvmdk_handle_open(handle, path.c_str(), LIBVMDK_OPEN_READ, &libError) != 1) {
        libvmdk_handle_free(&handle, nullptr);
        error.problem = SourceProblem::Damaged;
        error.detail = TakeError(libError);
        return nullptr;
    }
    // A snapshot (delta) disk holds only what changed since its parent.
    uint32_t parent = kNoParent;
    if (libvmdk_handle_get_parent_content_identifier(handle, &parent, &libError) != 1) TakeError(libError);
    if (parent != kNoParent && parent != 0) return fail(SourceProblem::MissingParent, "");
    if (libvmdk_handle_open_extent_data_files(handle, &libError) != 1)
        return fail(SourceProblem::MissingExtent, TakeError(libError));
    size64_t mediaSize = 0;
    if (libvmdk_handle_get_media_size(handle, &mediaSize, &libError) != 1)
        return fail(SourceProblem::Damaged, TakeError(libError));
    return std::make_unique<VmdkSource>(handle, uint64_t(mediaSize));
}

}  // namespace tamsire
