// VMDK images through libvmdk.
#include <libvmdk.h>

#include "ContainerSources.h"
#include "LibyalError.h"
#include "LibyalSource.h"

namespace tamsire {

namespace {

// A content identifier of all ones: the disk has no parent.
constexpr uint32_t kNoParent = 0xFFFFFFFFu;

std::string TakeError(libvmdk_error_t*& error) { return TakeLibyalError(error, libvmdk_error_sprint, libvmdk_error_free); }

using VmdkHandle = LibyalObject<libvmdk_handle_t, libvmdk_handle_close, libvmdk_handle_free>;

ssize_t ReadVmdk(VmdkHandle& handle, uint8_t* out, size_t count, uint64_t offset) {
    libvmdk_error_t* error = nullptr;
    const ssize_t got = libvmdk_handle_read_buffer_at_offset(handle.get(), out, count, off64_t(offset), &error);
    if (error) libvmdk_error_free(&error);
    return got;
}

}  // namespace

std::unique_ptr<ByteSource> OpenVmdkSource(const std::string& path, SourceError& error) {
    libvmdk_error_t* libError = nullptr;
    libvmdk_handle_t* raw = nullptr;
    if (libvmdk_handle_initialize(&raw, &libError) != 1) {
        error.problem = SourceProblem::CannotOpen;
        error.detail = TakeError(libError);
        return nullptr;
    }
    VmdkHandle handle(raw);
    auto fail = [&](SourceProblem problem, std::string detail) -> std::unique_ptr<ByteSource> {
        error.problem = problem;
        error.detail = std::move(detail);
        return nullptr;
    };
    if (libvmdk_handle_open(raw, path.c_str(), LIBVMDK_OPEN_READ, &libError) != 1)
        return fail(SourceProblem::Damaged, TakeError(libError));
    handle.Opened();
    // A snapshot (delta) disk holds only what changed since its parent.
    uint32_t parent = kNoParent;
    if (libvmdk_handle_get_parent_content_identifier(raw, &parent, &libError) != 1) TakeError(libError);
    if (parent != kNoParent && parent != 0) return fail(SourceProblem::MissingParent, "");
    if (libvmdk_handle_open_extent_data_files(raw, &libError) != 1)
        return fail(SourceProblem::MissingExtent, TakeError(libError));
    size64_t mediaSize = 0;
    if (libvmdk_handle_get_media_size(raw, &mediaSize, &libError) != 1)
        return fail(SourceProblem::Damaged, TakeError(libError));
    return std::make_unique<LibyalSource<VmdkHandle, ReadVmdk>>(std::move(handle), uint64_t(mediaSize), 512, "VMDK");
}

}  // namespace tamsire
