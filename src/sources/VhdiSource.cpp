// VHD and VHDX images through libvhdi.
#include <libvhdi.h>

#include <set>
#include <vector>

#include "ContainerSources.h"
#include "LibyalError.h"

namespace tamsire {

namespace {

// A differencing chain deeper than this is taken as a loop or damage.
constexpr int kMaxParents = 16;

std::string TakeError(libvhdi_error_t*& error) { return TakeLibyalError(error, libvhdi_error_sprint, libvhdi_error_free); }

struct VhdiFile {
    libvhdi_file_t* file = nullptr;
    explicit VhdiFile(libvhdi_file_t* f) : file(f) {}
    ~VhdiFile() {
        if (file) {
            libvhdi_file_close(file, nullptr);
            libvhdi_file_free(&file, nullptr);
        }
    }
    VhdiFile(const VhdiFile&) = delete;
    VhdiFile& operator=(const VhdiFile&) = delete;
};

// The image first, then its parents. A child reads through its parent, so
// it is closed first (front to back, explicitly: a vector promises no order).
using Chain = std::vector<std::unique_ptr<VhdiFile>>;

class VhdiSource final : public ByteSource {
public:
    VhdiSource(Chain chain, uint64_t size, uint32_t sectorSize, std::string kind)
        : chain_(std::move(chain)), size_(size), sectorSize_(sectorSize), kind_(std::move(kind)) {}
    ~VhdiSource() override {
        // Children before their parents.
        for (auto& file : chain_) file.reset();
    }

    bool ReadAt(uint64_t offset, void* buffer, size_t count) override {
        if (offset > size_ || count > size_ - offset) return false;
        auto* out = static_cast<uint8_t*>(buffer);
        while (count > 0) {
            libvhdi_error_t* error = nullptr;
            const ssize_t got = libvhdi_file_read_buffer_at_offset(chain_.front()->file, out, count, off64_t(offset), &error);
            if (error) libvhdi_error_free(&error);
            if (got <= 0) return false;
            out += got;
            offset += uint64_t(got);
            count -= size_t(got);
        }
        return true;
    }
    uint64_t Size() const override { return size_; }
    uint32_t SectorSize() const override { return sectorSize_; }
    std::string Kind() const override { return kind_; }

private:
    Chain chain_;
    uint64_t size_;
    uint32_t sectorSize_;
    std::string kind_;
};

std::string KindOf(libvhdi_file_t* file) {
    int type = 0;
    if (libvhdi_file_get_file_type(file, &type, nullptr) == 1 && type == LIBVHDI_FILE_TYPE_VHDX) return "VHDX";
    return "VHD";
}

// Opens `path` and, when it is a differencing image, its parents, appending
// each to `chain`. False with `error` filled.
bool OpenWithParents(const std::string& path, Chain& chain, std::set<std::string>& seen, SourceError& error) {
    libvhdi_error_t* libError = nullptr;
    libvhdi_file_t* raw = nullptr;
    if (libvhdi_file_initialize(&raw, &libError) != 1) {
        error.problem = SourceProblem::CannotOpen;
        error.detail = TakeError(libError);
        return false;
    }
    auto file = std::make_unique<VhdiFile>(raw);
    if (libvhdi_file_open(raw, path.c_str(), LIBVHDI_OPEN_READ, &libError) != 1) {
        libvhdi_file_free(&file->file, nullptr);
        error.problem = SourceProblem::Damaged;
        error.detail = TakeError(libError);
        return false;
    }
    uint32_t diskType = 0;
    if (libvhdi_file_get_disk_type(raw, &diskType, &libError) != 1) TakeError(libError);
    chain.push_back(std::move(file));
    if (diskType != LIBVHDI_DISK_TYPE_DIFFERENTIAL) return true;

    std::string parentName;
    size_t nameSize = 0;
    if (libvhdi_file_get_utf8_parent_filename_size(raw, &nameSize, &libError) == 1 && nameSize > 1 && nameSize < 65536) {
        std::vector<uint8_t> name(nameSize);
        if (libvhdi_file_get_utf8_parent_filename(raw, name.data(), name.size(), &libError) == 1)
            parentName.assign(reinterpret_cast<const char*>(name.data()));
    }
    TakeError(libError);
    const std::string parentPath = FindParentImage(path, parentName);
    if (parentPath.empty() || chain.size() > kMaxParents || !seen.insert(parentPath).second) {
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
    libvhdi_file_t* parent = nullptr;
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        if (chain[i]->file == raw) parent = chain[i + 1]->file;
    if (parent == nullptr || libvhdi_file_set_parent_file(raw, parent, &libError) != 1) {
        error.problem = SourceProblem::WrongParent;
        error.detail = parentPath;
        TakeError(libError);
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<ByteSource> OpenVhdiSource(const std::string& path, SourceError& error) {
    Chain chain;
    std::set<std::string> seen{path};
    if (!OpenWithParents(path, chain, seen, error)) {
        while (!chain.empty()) chain.erase(chain.begin());  // children first
        return nullptr;
    }
    libvhdi_error_t* libError = nullptr;
    size64_t mediaSize = 0;
    if (libvhdi_file_get_media_size(chain.front()->file, &mediaSize, &libError) != 1) {
        error.problem = SourceProblem::Damaged;
        error.detail = TakeError(libError);
        while (!chain.empty()) chain.erase(chain.begin());
        return nullptr;
    }
    uint32_t bytesPerSector = 512;
    if (libvhdi_file_get_bytes_per_sector(chain.front()->file, &bytesPerSector, &libError) != 1) TakeError(libError);
    if (bytesPerSector < 512 || bytesPerSector > 65536 || (bytesPerSector & (bytesPerSector - 1)) != 0) bytesPerSector = 512;
    const std::string kind = KindOf(chain.front()->file);
    return std::make_unique<VhdiSource>(std::move(chain), uint64_t(mediaSize), bytesPerSector, kind);
}

}  // namespace tamsire
