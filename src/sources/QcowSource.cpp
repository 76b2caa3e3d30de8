// QCOW images through libqcow.
#include <libqcow.h>

#include <set>
#include <vector>

#include "ContainerSources.h"
#include "LibyalError.h"
#include "SourceSignature.h"

namespace tamsire {

namespace {

constexpr int kMaxBackingFiles = 16;

std::string TakeError(libqcow_error_t*& error) { return TakeLibyalError(error, libqcow_error_sprint, libqcow_error_free); }

struct QcowFile {
    libqcow_file_t* file = nullptr;
    explicit QcowFile(libqcow_file_t* f) : file(f) {}
    ~QcowFile() {
        if (file) {
            libqcow_file_close(file, nullptr);
            libqcow_file_free(&file, nullptr);
        }
    }
    QcowFile(const QcowFile&) = delete;
    QcowFile& operator=(const QcowFile&) = delete;
};

// The image first, then its backing files; closed front to back, children
// before the files they read through.
using Chain = std::vector<std::unique_ptr<QcowFile>>;

void CloseChain(Chain& chain) {
    for (auto& file : chain) file.reset();
    chain.clear();
}

class QcowSource final : public ByteSource {
public:
    QcowSource(Chain chain, uint64_t size) : chain_(std::move(chain)), size_(size) {}
    ~QcowSource() override { CloseChain(chain_); }

    bool ReadAt(uint64_t offset, void* buffer, size_t count) override {
        if (offset > size_ || count > size_ - offset) return false;
        auto* out = static_cast<uint8_t*>(buffer);
        while (count > 0) {
            libqcow_error_t* error = nullptr;
            const ssize_t got = libqcow_file_read_buffer_at_offset(chain_.front()->file, out, count, off64_t(offset), &error);
            if (error) libqcow_error_free(&error);
            if (got <= 0) return false;
            out += got;
            offset += uint64_t(got);
            count -= size_t(got);
        }
        return true;
    }
    uint64_t Size() const override { return size_; }
    uint32_t SectorSize() const override { return 512; }
    std::string Kind() const override { return "QCOW2"; }

private:
    Chain chain_;
    uint64_t size_;
};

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
        libqcow_file_free(&file->file, nullptr);
        error.problem = SourceProblem::Damaged;
        error.detail = TakeError(libError);
        return false;
    }
    uint32_t method = LIBQCOW_ENCRYPTION_METHOD_NONE;
    if (libqcow_file_get_encryption_method(raw, &method, &libError) != 1) TakeError(libError);
    if (method != LIBQCOW_ENCRYPTION_METHOD_NONE) {
        error.problem = SourceProblem::Encrypted;
        error.detail = path;
        return false;
    }
    chain.push_back(std::move(file));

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
    if (backingPath.empty() || chain.size() > kMaxBackingFiles || !seen.insert(backingPath).second) {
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
    libqcow_file_t* parent = nullptr;
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        if (chain[i]->file == raw) parent = chain[i + 1]->file;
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
    if (!OpenWithBacking(path, chain, seen, error)) {
        CloseChain(chain);
        return nullptr;
    }
    libqcow_error_t* libError = nullptr;
    size64_t mediaSize = 0;
    if (libqcow_file_get_media_size(chain.front()->file, &mediaSize, &libError) != 1) {
        error.problem = SourceProblem::Damaged;
        error.detail = TakeError(libError);
        CloseChain(chain);
        return nullptr;
    }
    return std::make_unique<QcowSource>(std::move(chain), uint64_t(mediaSize));
}

}  // namespace tamsire
