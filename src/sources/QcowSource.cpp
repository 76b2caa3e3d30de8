// QCOW images through libqcow.
#include <libqcow.h>

#include <set>
#include <vector>

#include "ContainerSources.h"
#include "LibyalError.h"
#include "LibyalSource.h"
#include "SourceSignature.h"

namespace tamsire {

namespace {

constexpr int kMaxBackingFiles = 16;

std::string TakeError(libqcow_error_t*& error) { return TakeLibyalError(error, libqcow_error_sprint, libqcow_error_free); }

using QcowFile = LibyalObject<libqcow_file_t, libqcow_file_close, libqcow_file_free>;
using Chain = LibyalChain<QcowFile>;

ssize_t ReadQcow(Chain& chain, uint8_t* out, size_t count, uint64_t offset) {
    libqcow_error_t* error = nullptr;
    const ssize_t got = libqcow_file_read_buffer_at_offset(chain.Front(), out, count, off64_t(offset), &error);
    if (error) libqcow_error_free(&error);
    return got;
}

bool OpenWithBacking(const std::string& path, Chain& chain, std::set<std::string>& seen, SourceError& error) {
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
    if (libqcow_file_initialize(&raw, &libError) != 1) {
        error.problem = SourceProblem::CannotOpen;
        error.detail = TakeError(libError);
        return false;
    }
    auto file = std::make_unique<QcowFile>(raw);
    if (libqcow_file_open(raw, path.c_str(), LIBQCOW_OPEN_READ, &libError) != 1) {
        error.problem = SourceProblem::Damaged;
        error.detail = TakeError(libError);
        return false;
    }
    file->Opened();
    uint32_t method = LIBQCOW_ENCRYPTION_METHOD_NONE;
    if (libqcow_file_get_encryption_method(raw, &method, &libError) != 1) TakeError(libError);
    if (method != LIBQCOW_ENCRYPTION_METHOD_NONE) {
        error.problem = SourceProblem::Encrypted;
        error.detail = path;
        return false;
    }
    chain.files.push_back(std::move(file));

    std::string backingName;
    size_t nameSize = 0;
    if (libqcow_file_get_utf8_backing_filename_size(raw, &nameSize, &libError) == 1 && nameSize > 1 && nameSize < 65536) {
        std::vector<uint8_t> name(nameSize);
        if (libqcow_file_get_utf8_backing_filename(raw, name.data(), name.size(), &libError) == 1)
            backingName.assign(reinterpret_cast<const char*>(name.data()));
    }
    TakeError(libError);
    if (backingName.empty()) return true;

    const std::string backingPath = FindParentImage(path, backingName);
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
        if (error.problem != SourceProblem::MissingParent) error.detail = backingPath + ": " + error.detail;
        return false;
    }
    libqcow_file_t* parent = chain.ParentOf(raw);
    if (parent == nullptr || libqcow_file_set_parent_file(raw, parent, &libError) != 1) {
        error.problem = SourceProblem::WrongParent;
        error.detail = backingPath;
        TakeError(libError);
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<ByteSource> OpenQcowSource(const std::string& path, SourceError& error) {
    Chain chain;
    std::set<std::string> seen{path};
    if (!OpenWithBacking(path, chain, seen, error)) return nullptr;
    libqcow_error_t* libError = nullptr;
    size64_t mediaSize = 0;
    if (libqcow_file_get_media_size(chain.Front(), &mediaSize, &libError) != 1) {
        error.problem = SourceProblem::Damaged;
        error.detail = TakeError(libError);
        return nullptr;
    }
    return std::make_unique<LibyalSource<Chain, ReadQcow>>(std::move(chain), uint64_t(mediaSize), 512, "QCOW2");
}

}  // namespace tamsire
