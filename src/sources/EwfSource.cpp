// E01 images through libewf, loaded when the first one is opened.
#include <libewf.h>

#include "ContainerSources.h"
#include "LibyalError.h"
#include "LibyalSource.h"

namespace tamsire {

namespace {

// The part of libewf a scan uses.
struct EwfCalls {
    decltype(&libewf_error_sprint) error_sprint;
    decltype(&libewf_error_free) error_free;
    decltype(&libewf_glob) glob;
    decltype(&libewf_glob_free) glob_free;
    decltype(&libewf_handle_initialize) handle_initialize;
    decltype(&libewf_handle_open) handle_open;
    decltype(&libewf_handle_close) handle_close;
    decltype(&libewf_handle_free) handle_free;
    decltype(&libewf_handle_segment_files_corrupted) handle_segment_files_corrupted;
    decltype(&libewf_handle_get_media_size) handle_get_media_size;
    decltype(&libewf_handle_get_bytes_per_sector) handle_get_bytes_per_sector;
    decltype(&libewf_handle_read_random) handle_read_random;
};

bool BindEwf(SharedLibrary& library, EwfCalls& c) {
    return library.Bind(c.error_sprint, "libewf_error_sprint") && library.Bind(c.error_free, "libewf_error_free") &&
           library.Bind(c.glob, "libewf_glob") && library.Bind(c.glob_free, "libewf_glob_free") &&
           library.Bind(c.handle_initialize, "libewf_handle_initialize") &&
           library.Bind(c.handle_open, "libewf_handle_open") && library.Bind(c.handle_close, "libewf_handle_close") &&
           library.Bind(c.handle_free, "libewf_handle_free") &&
           library.Bind(c.handle_segment_files_corrupted, "libewf_handle_segment_files_corrupted") &&
           library.Bind(c.handle_get_media_size, "libewf_handle_get_media_size") &&
           library.Bind(c.handle_get_bytes_per_sector, "libewf_handle_get_bytes_per_sector") &&
           library.Bind(c.handle_read_random, "libewf_handle_read_random");
}

// Loaded when the first E01 is opened.
const LoadedCalls<EwfCalls>& Ewf() {
    static const LoadedCalls<EwfCalls> library(TAMSIRE_LIBEWF_SONAME, BindEwf);
    return library;
}

std::string TakeError(libewf_error_t*& error) {
    const EwfCalls& ewf = *Ewf().Get();
    return TakeLibyalError(error, ewf.error_sprint, ewf.error_free);
}

using EwfHandle = LibyalObject<libewf_handle_t, libewf_error_t>;

ssize_t ReadEwf(EwfHandle& handle, uint8_t* out, size_t count, uint64_t offset) {
    const EwfCalls& ewf = *Ewf().Get();  // loaded: the handle was opened through it
    libewf_error_t* error = nullptr;
    const ssize_t got = ewf.handle_read_random(handle.get(), out, count, off64_t(offset), &error);
    if (error) ewf.error_free(&error);
    return got;
}

// The segment file names libewf finds for `path` (E01, E02...), released on
// scope exit.
struct SegmentNames {
    const EwfCalls& ewf;
    char** names = nullptr;
    int count = 0;
    ~SegmentNames() {
        if (names) ewf.glob_free(names, count, nullptr);
    }
};

}  // namespace

std::unique_ptr<ByteSource> OpenEwfSource(const std::string& path, SourceError& error) {
    const EwfCalls* ewf = LibraryCalls(Ewf(), error);
    if (!ewf) return nullptr;
    libewf_error_t* libError = nullptr;
    SegmentNames segments{*ewf};
    if (ewf->glob(path.c_str(), path.size(), LIBEWF_FORMAT_UNKNOWN, &segments.names, &segments.count, &libError) != 1 ||
        segments.count <= 0) {
        error.problem = SourceProblem::MissingExtent;
        error.detail = TakeError(libError);
        return nullptr;
    }
    libewf_handle_t* raw = nullptr;
    if (ewf->handle_initialize(&raw, &libError) != 1) {
        error.problem = SourceProblem::CannotOpen;
        error.detail = TakeError(libError);
        return nullptr;
    }
    EwfHandle handle(raw, ewf->handle_close, ewf->handle_free);
    if (ewf->handle_open(raw, segments.names, segments.count, LIBEWF_OPEN_READ, &libError) != 1) {
        // libewf cannot tell a segment that is absent from one that is cut
        // short; both leave the chain of sections broken.
        error.problem = SourceProblem::Damaged;
        error.detail = TakeError(libError);
        return nullptr;
    }
    handle.Opened();
    // A segment file cut short or with broken sections still opens, and the
    // chunks it lost then read as zeros: that is no image to scan.
    if (ewf->handle_segment_files_corrupted(raw, &libError) == 1) {
        error.problem = SourceProblem::Damaged;
        error.detail = "its segment files are corrupted or incomplete";
        return nullptr;
    }
    TakeError(libError);
    size64_t mediaSize = 0;
    uint32_t bytesPerSector = 0;
    if (ewf->handle_get_media_size(raw, &mediaSize, &libError) != 1) {
        error.problem = SourceProblem::Damaged;
        error.detail = TakeError(libError);
        return nullptr;
    }
    if (ewf->handle_get_bytes_per_sector(raw, &bytesPerSector, &libError) != 1) TakeError(libError);
    return std::make_unique<LibyalSource<EwfHandle, ReadEwf>>(std::move(handle), uint64_t(mediaSize),
                                                              PlausibleSectorSize(bytesPerSector), "E01");
}

}  // namespace tamsire
