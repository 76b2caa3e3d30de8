// QCOW images through libqcow, loaded when the first one is opened.
#include <libqcow.h>

#include <set>
#include <vector>

#include "ContainerSources.h"
#include "LibyalError.h"
#include "LibyalSource.h"
#include "SourceSignature.h"

namespace tamsire {

namespace {

// Caps the backing chain: once the chain holds more than this many files, a further backing file
// is refused with MissingParent.
constexpr int kMaxBackingFiles = 16;

// The part of libqcow a scan uses.
struct QcowCalls {
    decltype(&libqcow_error_sprint) error_sprint;
    decltype(&libqcow_error_free) error_free;
    decltype(&libqcow_file_initialize) file_initialize;
    decltype(&libqcow_file_open) file_open;
    decltype(&libqcow_file_close) file_close;
    decltype(&libqcow_file_free) file_free;
    decltype(&libqcow_file_get_encryption_method) file_get_encryption_method;
    decltype(&libqcow_file_get_utf8_backing_filename_size) file_get_utf8_backing_filename_size;
    decltype(&libqcow_file_get_utf8_backing_filename) file_get_utf8_backing_filename;
    decltype(&libqcow_file_set_parent_file) file_set_parent_file;
    decltype(&libqcow_file_get_media_size) file_get_media_size;
    decltype(&libqcow_file_read_buffer_at_offset) file_read_buffer_at_offset;
};

// The && chain stops at the first symbol the library lacks and returns false, so the calls are
// bound all together or not at all.
bool BindQcow(SharedLibrary& library, QcowCalls& c) {
    return library.Bind(c.error_sprint, "libqcow_error_sprint") &&
           library.Bind(c.error_free, "libqcow_error_free") &&
           library.Bind(c.file_initialize, "libqcow_file_initialize") &&
           library.Bind(c.file_open, "libqcow_file_open") &&
           library.Bind(c.file_close, "libqcow_file_close") &&
           library.Bind(c.file_free, "libqcow_file_free") &&
           library.Bind(c.file_get_encryption_method, "libqcow_file_get_encryption_method") &&
           library.Bind(c.file_get_utf8_backing_filename_size, "libqcow_file_get_utf8_backing_filename_size") &&
           library.Bind(c.file_get_utf8_backing_filename, "libqcow_file_get_utf8_backing_filename") &&
           library.Bind(c.file_set_parent_file, "libqcow_file_set_parent_file") &&
           library.Bind(c.file_get_media_size, "libqcow_file_get_media_size") &&
           library.Bind(c.file_read_buffer_at_offset, "libqcow_file_read_buffer_at_offset");
}

// Loaded when the first QCOW image is opened.
const LoadedCalls<QcowCalls>& Qcow() {
    // A function-local static, so the library is loaded on the first call and shared by every
    // later one.
    static const LoadedCalls<QcowCalls> library(TAMSIRE_LIBQCOW_SONAME, BindQcow);
    return library;
}

// Dereferences Get() without a check, so it runs only once the library has loaded; a null error
// gives an empty string.
std::string TakeError(libqcow_error_t*& error) {
    const QcowCalls& qcow = *Qcow().Get();
    return TakeLibyalError(error, qcow.error_sprint, qcow.error_free);
}

using QcowFile = LibyalObject<libqcow_file_t, libqcow_error_t>;
using Chain = LibyalChain<QcowFile>;

// Reads through the front file of the chain, the image that was named first; the error text is
// dropped, as a result of zero or below already tells LibyalSource the read failed.
ssize_t ReadQcow(Chain& chain, uint8_t* out, size_t count, uint64_t offset) {
    const QcowCalls& qcow = *Qcow().Get();
    libqcow_error_t* error = nullptr;
    const ssize_t got = qcow.file_read_buffer_at_offset(chain.Front(), out, count, off64_t(offset), &error);
    if (error) qcow.error_free(&error);
    return got;
}

// Opens `path`, appends it to `chain`, then recurses into its backing file, so the chain ends up
// in child-to-parent order. Each parent is attached only after everything beyond it has opened. On
// failure `error` is filled and the files opened so far stay in `chain`, freed with it.
bool OpenWithBacking(const std::string& path, Chain& chain, std::set<std::string>& seen, SourceError& error) {
    const QcowCalls& qcow = *Qcow().Get();
    // Encryption is told from the header before the library is asked: a
    // LUKS-encrypted image is one the library may not open at all, and the
    // user should hear "encrypted", not "damaged".
    if (QcowIsEncrypted(path)) {
        error.problem = SourceProblem::Encrypted;
        error.detail = path;
        return false;
    }
    libqcow_error_t* libError = nullptr;
    libqcow_file_t* raw = nullptr;
    if (qcow.file_initialize(&raw, &libError) != 1) {
        error.problem = SourceProblem::CannotOpen;
        error.detail = TakeError(libError);
        return false;
    }
    // Owned from here on, so each early return frees it; Opened() is marked only after file_open
    // succeeds, so a failed open is freed without a close.
    auto file = std::make_unique<QcowFile>(raw, qcow.file_close, qcow.file_free);
    if (qcow.file_open(raw, path.c_str(), LIBQCOW_OPEN_READ, &libError) != 1) {
        error.problem = SourceProblem::Damaged;
        error.detail = TakeError(libError);
        return false;
    }
    file->Opened();
    // Starts as NONE, so a failed query counts as unencrypted and the file is kept.
    uint32_t method = LIBQCOW_ENCRYPTION_METHOD_NONE;
    if (qcow.file_get_encryption_method(raw, &method, &libError) != 1) TakeError(libError);
    if (method != LIBQCOW_ENCRYPTION_METHOD_NONE) {
        error.problem = SourceProblem::Encrypted;
        error.detail = path;
        return false;
    }
    // Pushed before the backing file is opened, so the parent becomes the very next entry, where
    // ParentOf looks.
    chain.files.push_back(std::move(file));

    std::string backingName;
    size_t nameSize = 0;
    // A size of 0 or 1 leaves no name to read, and sizes of 64 KiB or more are not read; assign
    // stops at the first zero byte.
    if (qcow.file_get_utf8_backing_filename_size(raw, &nameSize, &libError) == 1 && nameSize > 1 && nameSize < 65536) {
        std::vector<uint8_t> name(nameSize);
        if (qcow.file_get_utf8_backing_filename(raw, name.data(), name.size(), &libError) == 1)
            backingName.assign(reinterpret_cast<const char*>(name.data()));
    }
    // Releases any error from either query; a name that could not be read counts as no backing
    // file.
    TakeError(libError);
    if (backingName.empty()) return true;

    const std::string backingPath = FindParentImage(path, backingName);
    // Three cases share MissingParent: no file found, a chain already too long, or a path already
    // in it. When a.qcow2 names b.qcow2 and b.qcow2 names a.qcow2 again, the second insert fails
    // as long as both paths come out as the same string.
    if (backingPath.empty() || chain.files.size() > kMaxBackingFiles || !seen.insert(backingPath).second) {
        error.problem = SourceProblem::MissingParent;
        error.detail = backingName;
        return false;
    }
    if (DetectContainer(backingPath) != ContainerKind::Qcow) {
        // qemu also layers QCOW2 over raw and other formats; libqcow only
        // reads through a QCOW parent.
        error.problem = SourceProblem::Unsupported;
        error.detail = "its backing file " + backingPath + " is not a QCOW image";
        return false;
    }
    if (!OpenWithBacking(backingPath, chain, seen, error)) {
        // Adds the backing path so the user sees which image failed; MissingParent keeps its
        // detail, the name that was looked for.
        if (error.problem != SourceProblem::MissingParent) error.detail = backingPath + ": " + error.detail;
        return false;
    }
    // Looked up only after the recursion, which pushed the parent right after this file.
    libqcow_file_t* parent = chain.ParentOf(raw);
    if (parent == nullptr || qcow.file_set_parent_file(raw, parent, &libError) != 1) {
        error.problem = SourceProblem::WrongParent;
        error.detail = backingPath;
        TakeError(libError);
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<ByteSource> OpenQcowSource(const std::string& path, SourceError& error) {
    const QcowCalls* loaded = LibraryCalls(Qcow(), error);
    if (!loaded) return nullptr;
    const QcowCalls& qcow = *loaded;
    Chain chain;
    // Seeds `seen` with the named image, so a backing file pointing back to it is refused.
    std::set<std::string> seen{path};
    if (!OpenWithBacking(path, chain, seen, error)) return nullptr;
    libqcow_error_t* libError = nullptr;
    size64_t mediaSize = 0;
    if (qcow.file_get_media_size(chain.Front(), &mediaSize, &libError) != 1) {
        error.problem = SourceProblem::Damaged;
        error.detail = TakeError(libError);
        return nullptr;
    }
    // The sector size is fixed at 512, as no libqcow call for it is bound.
    return std::make_unique<LibyalSource<Chain, ReadQcow>>(std::move(chain), uint64_t(mediaSize), 512, "QCOW2");
}

}  // namespace tamsire
