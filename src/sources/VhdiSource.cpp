// VHD and VHDX images through libvhdi, loaded when the first one is opened.
#include <libvhdi.h>

#include <set>
#include <vector>

#include "ContainerSources.h"
#include "LibyalError.h"
#include "LibyalSource.h"

namespace tamsire {

namespace {

// A differencing chain deeper than this is taken as a loop or damage.
constexpr int kMaxParents = 16;

// The part of libvhdi a scan uses.
struct VhdiCalls {
    // Each member has the type of the libvhdi function of the same name, so BindVhdi can store the
    // address the loader finds.
    decltype(&libvhdi_error_sprint) error_sprint;
    decltype(&libvhdi_error_free) error_free;
    decltype(&libvhdi_file_initialize) file_initialize;
    decltype(&libvhdi_file_open) file_open;
    decltype(&libvhdi_file_close) file_close;
    decltype(&libvhdi_file_free) file_free;
    decltype(&libvhdi_file_get_disk_type) file_get_disk_type;
    decltype(&libvhdi_file_get_file_type) file_get_file_type;
    decltype(&libvhdi_file_get_utf8_parent_filename_size) file_get_utf8_parent_filename_size;
    decltype(&libvhdi_file_get_utf8_parent_filename) file_get_utf8_parent_filename;
    decltype(&libvhdi_file_set_parent_file) file_set_parent_file;
    decltype(&libvhdi_file_get_media_size) file_get_media_size;
    decltype(&libvhdi_file_get_bytes_per_sector) file_get_bytes_per_sector;
    decltype(&libvhdi_file_read_buffer_at_offset) file_read_buffer_at_offset;
};

// Binds in order and stops at the first symbol not found, leaving the rest null. LoadedCalls then
// offers no calls at all, and Problem names that symbol.
bool BindVhdi(SharedLibrary& library, VhdiCalls& c) {
    return library.Bind(c.error_sprint, "libvhdi_error_sprint") &&
           library.Bind(c.error_free, "libvhdi_error_free") &&
           library.Bind(c.file_initialize, "libvhdi_file_initialize") &&
           library.Bind(c.file_open, "libvhdi_file_open") &&
           library.Bind(c.file_close, "libvhdi_file_close") &&
           library.Bind(c.file_free, "libvhdi_file_free") &&
           library.Bind(c.file_get_disk_type, "libvhdi_file_get_disk_type") &&
           library.Bind(c.file_get_file_type, "libvhdi_file_get_file_type") &&
           library.Bind(c.file_get_utf8_parent_filename_size, "libvhdi_file_get_utf8_parent_filename_size") &&
           library.Bind(c.file_get_utf8_parent_filename, "libvhdi_file_get_utf8_parent_filename") &&
           library.Bind(c.file_set_parent_file, "libvhdi_file_set_parent_file") &&
           library.Bind(c.file_get_media_size, "libvhdi_file_get_media_size") &&
           library.Bind(c.file_get_bytes_per_sector, "libvhdi_file_get_bytes_per_sector") &&
           library.Bind(c.file_read_buffer_at_offset, "libvhdi_file_read_buffer_at_offset");
}

// Loaded when the first VHD or VHDX image is opened.
const LoadedCalls<VhdiCalls>& Vhdi() {
    // A function-local static is built on the first call only, so libvhdi loads when a VHD or VHDX
    // is first opened; later calls reuse that outcome, success or not.
    static const LoadedCalls<VhdiCalls> library(TAMSIRE_LIBVHDI_SONAME, BindVhdi);
    return library;
}

// Get() is nullptr unless every call was bound, so this may run only after the library has been
// found complete.
std::string TakeError(libvhdi_error_t*& error) {
    const VhdiCalls& vhdi = *Vhdi().Get();
    return TakeLibyalError(error, vhdi.error_sprint, vhdi.error_free);
}

using VhdiFile = LibyalObject<libvhdi_file_t, libvhdi_error_t>;

using Chain = LibyalChain<VhdiFile>;

// Reads through the first file of the chain, the image the user named. An error object, if any, is
// freed unread, and only the count is returned.
ssize_t ReadVhdi(Chain& chain, uint8_t* out, size_t count, uint64_t offset) {
    const VhdiCalls& vhdi = *Vhdi().Get();  // loaded: the chain was opened through it
    libvhdi_error_t* error = nullptr;
    const ssize_t got = vhdi.file_read_buffer_at_offset(chain.Front(), out, count, off64_t(offset), &error);
    if (error) vhdi.error_free(&error);
    return got;
}

// Anything but a readable VHDX type, including a failed query, is named VHD.
std::string KindOf(libvhdi_file_t* file) {
    const VhdiCalls& vhdi = *Vhdi().Get();
    int type = 0;
    if (vhdi.file_get_file_type(file, &type, nullptr) == 1 && type == LIBVHDI_FILE_TYPE_VHDX) return "VHDX";
    return "VHD";
}

// Opens `path` and, when it is a differencing image, its parents, appending
// each to `chain`. False with `error` filled.
bool OpenWithParents(const std::string& path, Chain& chain, std::set<std::string>& seen, SourceError& error) {
    const VhdiCalls& vhdi = *Vhdi().Get();
    libvhdi_error_t* libError = nullptr;
    libvhdi_file_t* raw = nullptr;
    if (vhdi.file_initialize(&raw, &libError) != 1) {
        error.problem = SourceProblem::CannotOpen;
        error.detail = TakeError(libError);
        return false;
    }
    auto file = std::make_unique<VhdiFile>(raw, vhdi.file_close, vhdi.file_free);
    if (vhdi.file_open(raw, path.c_str(), LIBVHDI_OPEN_READ, &libError) != 1) {
        error.problem = SourceProblem::Damaged;
        error.detail = TakeError(libError);
        return false;
    }
    file->Opened();
    uint32_t diskType = 0;
    // Failing to read the disk type is not fatal: the error text is dropped and diskType stays 0.
    if (vhdi.file_get_disk_type(raw, &diskType, &libError) != 1) TakeError(libError);
    // Each file is appended before its parents are opened, so the chain runs from the named image
    // down to its oldest parent.
    chain.files.push_back(std::move(file));
    if (diskType != LIBVHDI_DISK_TYPE_DIFFERENTIAL) return true;

    std::string parentName;
    size_t nameSize = 0;
    // A size of 1 or less holds no name, and 64 KiB or more is refused; the name is then read up
    // to its terminating zero.
    if (vhdi.file_get_utf8_parent_filename_size(raw, &nameSize, &libError) == 1 && nameSize > 1 && nameSize < 65536) {
        std::vector<uint8_t> name(nameSize);
        if (vhdi.file_get_utf8_parent_filename(raw, name.data(), name.size(), &libError) == 1)
            parentName.assign(reinterpret_cast<const char*>(name.data()));
    }
    // Clears any error left by the two name calls; an unreadable name leaves parentName empty.
    TakeError(libError);
    const std::string parentPath = FindParentImage(path, parentName);
    // No parent found, a chain already longer than kMaxParents, or a parent path already in seen
    // (a loop) all end as MissingParent.
    if (parentPath.empty() || chain.files.size() > kMaxParents || !seen.insert(parentPath).second) {
        error.problem = SourceProblem::MissingParent;
        error.detail = parentName.empty() ? "(no name recorded)" : parentName;
        return false;
    }
    if (!OpenWithParents(parentPath, chain, seen, error)) {
        // A parent that is there but unreadable is named, whatever its fault.
        if (error.problem != SourceProblem::MissingParent) error.detail = parentPath + ": " + error.detail;
        return false;
    }
    // The parent opened above sits right after this image in the chain.
    libvhdi_file_t* parent = chain.ParentOf(raw);
    // Parents are attached as the recursion unwinds, so each is complete with its own parents
    // before its child takes it.
    if (parent == nullptr || vhdi.file_set_parent_file(raw, parent, &libError) != 1) {
        error.problem = SourceProblem::WrongParent;
        error.detail = parentPath;
        TakeError(libError);
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<ByteSource> OpenVhdiSource(const std::string& path, SourceError& error) {
    const VhdiCalls* loaded = LibraryCalls(Vhdi(), error);
    if (!loaded) return nullptr;
    const VhdiCalls& vhdi = *loaded;
    Chain chain;
    // seen starts with the named path, so a parent that points back at the image itself is
    // refused.
    std::set<std::string> seen{path};
    if (!OpenWithParents(path, chain, seen, error)) return nullptr;
    libvhdi_error_t* libError = nullptr;
    size64_t mediaSize = 0;
    if (vhdi.file_get_media_size(chain.Front(), &mediaSize, &libError) != 1) {
        error.problem = SourceProblem::Damaged;
        error.detail = TakeError(libError);
        return nullptr;
    }
    // 512 stays when the sector size cannot be read; PlausibleSectorSize then screens whatever
    // value is passed.
    uint32_t bytesPerSector = 512;
    if (vhdi.file_get_bytes_per_sector(chain.Front(), &bytesPerSector, &libError) != 1) TakeError(libError);
    const std::string kind = KindOf(chain.Front());
    return std::make_unique<LibyalSource<Chain, ReadVhdi>>(std::move(chain), uint64_t(mediaSize),
                                                           PlausibleSectorSize(bytesPerSector), kind);
}

}  // namespace tamsire
