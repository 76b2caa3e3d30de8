// VMDK images through libvmdk, loaded when the first one is opened.
#include <libvmdk.h>

#include "ContainerSources.h"
#include "LibyalError.h"
#include "LibyalSource.h"

namespace tamsire {

namespace {

// A content identifier of all ones: the disk has no parent.
constexpr uint32_t kNoParent = 0xFFFFFFFFu;

// The part of libvmdk a scan uses.
struct VmdkCalls {
    // Each member has the type of the libvmdk function of the same name, filled by BindVmdk from
    // the loaded library.
    decltype(&libvmdk_error_sprint) error_sprint;
    decltype(&libvmdk_error_free) error_free;
    decltype(&libvmdk_handle_initialize) handle_initialize;
    decltype(&libvmdk_handle_open) handle_open;
    decltype(&libvmdk_handle_close) handle_close;
    decltype(&libvmdk_handle_free) handle_free;
    decltype(&libvmdk_handle_get_parent_content_identifier) handle_get_parent_content_identifier;
    decltype(&libvmdk_handle_open_extent_data_files) handle_open_extent_data_files;
    decltype(&libvmdk_handle_get_media_size) handle_get_media_size;
    decltype(&libvmdk_handle_read_buffer_at_offset) handle_read_buffer_at_offset;
};

// Stops at the first symbol not found; the LoadedCalls holding these calls then offers none at
// all.
bool BindVmdk(SharedLibrary& library, VmdkCalls& c) {
    return library.Bind(c.error_sprint, "libvmdk_error_sprint") &&
           library.Bind(c.error_free, "libvmdk_error_free") &&
           library.Bind(c.handle_initialize, "libvmdk_handle_initialize") &&
           library.Bind(c.handle_open, "libvmdk_handle_open") &&
           library.Bind(c.handle_close, "libvmdk_handle_close") &&
           library.Bind(c.handle_free, "libvmdk_handle_free") &&
           library.Bind(c.handle_get_parent_content_identifier, "libvmdk_handle_get_parent_content_identifier") &&
           library.Bind(c.handle_open_extent_data_files, "libvmdk_handle_open_extent_data_files") &&
           library.Bind(c.handle_get_media_size, "libvmdk_handle_get_media_size") &&
           library.Bind(c.handle_read_buffer_at_offset, "libvmdk_handle_read_buffer_at_offset");
}

// Loaded when the first VMDK image is opened.
const LoadedCalls<VmdkCalls>& Vmdk() {
    // Built on the first call and kept for the process, so libvmdk loads only once a VMDK is
    // opened.
    static const LoadedCalls<VmdkCalls> library(TAMSIRE_LIBVMDK_SONAME, BindVmdk);
    return library;
}

// Valid only once Vmdk() holds bound calls, because Get() is nullptr otherwise.
std::string TakeError(libvmdk_error_t*& error) {
    const VmdkCalls& vmdk = *Vmdk().Get();
    return TakeLibyalError(error, vmdk.error_sprint, vmdk.error_free);
}

using VmdkHandle = LibyalObject<libvmdk_handle_t, libvmdk_error_t>;

// Returns the library's count as it is; an error object is freed without reading its text.
ssize_t ReadVmdk(VmdkHandle& handle, uint8_t* out, size_t count, uint64_t offset) {
    const VmdkCalls& vmdk = *Vmdk().Get();
    libvmdk_error_t* error = nullptr;
    const ssize_t got = vmdk.handle_read_buffer_at_offset(handle.get(), out, count, off64_t(offset), &error);
    if (error) vmdk.error_free(&error);
    return got;
}

}  // namespace

std::unique_ptr<ByteSource> OpenVmdkSource(const std::string& path, SourceError& error) {
    const VmdkCalls* loaded = LibraryCalls(Vmdk(), error);
    if (!loaded) return nullptr;
    const VmdkCalls& vmdk = *loaded;
    libvmdk_error_t* libError = nullptr;
    libvmdk_handle_t* raw = nullptr;
    if (vmdk.handle_initialize(&raw, &libError) != 1) {
        error.problem = SourceProblem::CannotOpen;
        error.detail = TakeError(libError);
        return nullptr;
    }
    // From here handle owns raw, along with the library's close and free calls.
    VmdkHandle handle(raw, vmdk.handle_close, vmdk.handle_free);
    // Records the problem and detail in error and yields nullptr, so each check below is a single
    // return.
    auto fail = [&](SourceProblem problem, std::string detail) -> std::unique_ptr<ByteSource> {
        error.problem = problem;
        error.detail = std::move(detail);
        return nullptr;
    };
    if (vmdk.handle_open(raw, path.c_str(), LIBVMDK_OPEN_READ, &libError) != 1)
        return fail(SourceProblem::Damaged, TakeError(libError));
    handle.Opened();
    // A snapshot (delta) disk holds only what changed since its parent.
    uint32_t parent = kNoParent;
    // A failed lookup is not fatal: parent keeps kNoParent and the disk counts as having none.
    if (vmdk.handle_get_parent_content_identifier(raw, &parent, &libError) != 1) TakeError(libError);
    // All ones and zero both mean no parent. Any other identifier marks a delta disk, refused with
    // no detail because its parent is never looked for.
    if (parent != kNoParent && parent != 0) return fail(SourceProblem::MissingParent, "");
    // Extent data files are opened only after the parent check, so a delta disk is reported as
    // MissingParent, not as a missing extent.
    if (vmdk.handle_open_extent_data_files(raw, &libError) != 1)
        return fail(SourceProblem::MissingExtent, TakeError(libError));
    size64_t mediaSize = 0;
    if (vmdk.handle_get_media_size(raw, &mediaSize, &libError) != 1)
        return fail(SourceProblem::Damaged, TakeError(libError));
    // The sector size is fixed at 512 here, whereas the VHD path asks the image for its own value.
    return std::make_unique<LibyalSource<VmdkHandle, ReadVmdk>>(std::move(handle), uint64_t(mediaSize), 512, "VMDK");
}

}  // namespace tamsire
