// E01 images through libewf.
#include <libewf.h>

#include "ContainerSources.h"
#include "LibyalError.h"
#include "LibyalSource.h"

namespace tamsire {

namespace {

std::string TakeError(libewf_error_t*& error) { return TakeLibyalError(error, libewf_error_sprint, libewf_error_free); }

using EwfHandle = LibyalObject<libewf_handle_t, libewf_handle_close, libewf_handle_free>;

ssize_t ReadEwf(EwfHandle& handle, uint8_t* out, size_t count, uint64_t offset) {
    libewf_error_t* error = nullptr;
    const ssize_t got = libewf_handle_read_random(handle.get(), out, count, off64_t(offset), &error);
    if (error) libewf_error_free(&error);
    return got;
}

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
    libewf_handle_t* raw = nullptr;
    if (libewf_handle_initialize(&raw, &libError) != 1) {
        error.problem = SourceProblem::CannotOpen;
        error.detail = TakeError(libError);
        return nullptr;
    }
    EwfHandle handle(raw);
    if (libewf_handle_open(raw, segments.names, segments.count, LIBEWF_OPEN_READ, &libError) != 1) {
        // libewf cannot tell a segment that is absent from one that is cut
        // short; both leave the chain of sections broken.
        error.problem = SourceProblem::Damaged;
        error.detail = TakeError(libError);
        return nullptr;
    }
    handle.Opened();
    // A segment file cut short or with broken sections still opens, and the
    // chunks it lost then read as zeros: that is no image to scan.
    if (libewf_handle_segment_files_corrupted(raw, &libError) == 1) {
        error.problem = SourceProblem::Damaged;
        error.detail = "its segment files are corrupted or incomplete";
        return nullptr;
    }
    TakeError(libError);
    size64_t mediaSize = 0;
    uint32_t bytesPerSector = 0;
    if (libewf_handle_get_media_size(raw, &mediaSize, &libError) != 1) {
        error.problem = SourceProblem::Damaged;
        error.detail = TakeError(libError);
        return nullptr;
    }
    if (libewf_handle_get_bytes_per_sector(raw, &bytesPerSector, &libError) != 1) TakeError(libError);
    return std::make_unique<LibyalSource<EwfHandle, ReadEwf>>(std::move(handle), uint64_t(mediaSize),
                                                              PlausibleSectorSize(bytesPerSector), "E01");
}

}  // namespace tamsire
