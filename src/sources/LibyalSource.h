#pragma once
// What the four libyal container sources share: a handle closed and freed
// on scope exit, and a source that reads through the library's
// read-at-offset call until the request is filled. Each container keeps its
// own opening (parents, segments, encryption), which is where they differ.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SharedLibrary.h"
#include "scan/ByteSource.h"

namespace tamsire {

// One libyal object (handle or file): `close` then `free` on destruction,
// children of a differencing chain before their parents when kept in the
// chain's order. Only `free` when it was never opened (see Opened()). The
// two calls come from the library loaded at run time.
template <typename Object, typename Error>
class LibyalObject {
public:
    using Close = int (*)(Object*, Error**);
    using Free = int (*)(Object**, Error**);

    LibyalObject(Object* object, Close close, Free free) : object_(object), close_(close), free_(free) {}
    ~LibyalObject() {
        if (!object_) return;
        if (opened_) close_(object_, nullptr);
        free_(&object_, nullptr);
    }
    LibyalObject(LibyalObject&& other) noexcept
        : object_(std::exchange(other.object_, nullptr)),
          close_(other.close_),
          free_(other.free_),
          opened_(other.opened_) {}
    LibyalObject(const LibyalObject&) = delete;
    LibyalObject& operator=(const LibyalObject&) = delete;
    LibyalObject& operator=(LibyalObject&&) = delete;

    Object* get() const { return object_; }
    void Opened() { opened_ = true; }

private:
    Object* object_;
    Close close_;
    Free free_;
    bool opened_ = false;
};

// An image and the parents (backing files) it reads through, in that order.
// A child reads through its parent, so it is closed first: front to back,
// explicitly, as a vector promises no order of destruction.
template <typename File>
struct LibyalChain {
    std::vector<std::unique_ptr<File>> files;

    LibyalChain() = default;
    LibyalChain(LibyalChain&&) = default;
    ~LibyalChain() {
        for (auto& file : files) file.reset();
    }
    auto* Front() const { return files.front()->get(); }
    // The file opened right after `child`: its parent. nullptr when none.
    template <typename Raw>
    Raw* ParentOf(Raw* child) const {
        for (size_t i = 0; i + 1 < files.size(); ++i)
            if (files[i]->get() == child) return files[i + 1]->get();
        return nullptr;
    }
};

// A container read through `Read(Owner&, out, count, offset)`, which
// returns the bytes it read (fewer near a boundary of the library's own
// pieces) or -1. `Owner` keeps the library's objects alive.
template <typename Owner, ssize_t (*Read)(Owner&, uint8_t*, size_t, uint64_t)>
class LibyalSource final : public ByteSource {
public:
    LibyalSource(Owner owner, uint64_t size, uint32_t sectorSize, std::string kind)
        : owner_(std::move(owner)), size_(size), sectorSize_(sectorSize), kind_(std::move(kind)) {}

    bool ReadAt(uint64_t offset, void* buffer, size_t count) override {
        if (offset > size_ || count > size_ - offset) return false;
        auto* out = static_cast<uint8_t*>(buffer);
        while (count > 0) {
            // A chunk whose checksum fails comes back as an error: its bytes
            // are not trusted, as a bad sector of a disk would not be.
            const ssize_t got = Read(owner_, out, count, offset);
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
    Owner owner_;
    uint64_t size_;
    uint32_t sectorSize_;
    std::string kind_;
};

// The calls of a container's library, or nullptr with `error` saying it
// could not be loaded.
template <typename Calls>
const Calls* LibraryCalls(const LoadedCalls<Calls>& library, SourceError& error) {
    const Calls* calls = library.Get();
    if (!calls) {
        error.problem = SourceProblem::Unsupported;
        error.detail = library.Problem();
    }
    return calls;
}

// The sector size a container records, when it is one a disk can have.
inline uint32_t PlausibleSectorSize(uint32_t bytes) {
    return bytes >= 512 && bytes <= 65536 && (bytes & (bytes - 1)) == 0 ? bytes : 512;
}

}  // namespace tamsire
