#pragma once
// What a volume is read from: a disk, a partition, an image file, a disk
// image container (E01, VHD, VMDK, QCOW2...) or a descriptor another process
// handed over. The scanners never learn which: they read bytes at offsets.
//
// The sources themselves live outside the scanning core (src/sources); the
// core only keeps the opener the host installs at start-up.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tamsire {

// How soon hinted bytes will be read. Soon: the very next reads (a folder
// about to be walked). Background: later in the scan (the rest of a table);
// fetched only while nothing sooner waits, so that it never delays the reads
// the scan is waiting on, and at a pace that leaves the disk to them.
enum class ReadAhead { Soon, Background };

class ByteSource {
public:
    virtual ~ByteSource() = default;

    // Reads exactly `count` bytes at byte `offset`. False when any of them
    // cannot be read, including a request past Size(); the buffer's content
    // is then undefined.
    virtual bool ReadAt(uint64_t offset, void* buffer, size_t count) = 0;
    // How many bytes can be read: a device's or file's length, a container's
    // media size.
    virtual uint64_t Size() const = 0;
    // The logical sector size of the device (512 for image files unless the
    // container records another).
    virtual uint32_t SectorSize() const = 0;
    // What the source is, for the log and messages: "IMAGE", "DEVICE", "E01",
    // "VHD", "VHDX", "VMDK", "QCOW2".
    virtual std::string Kind() const = 0;
    // Says that the `count` bytes at `offset` will be read, so that a source
    // able to fetch ahead (the page cache of a file or device) can start on
    // them while the caller parses what it has. Only a hint: it reads
    // nothing into the caller's hands and may be ignored.
    virtual void WillNeed(uint64_t /*offset*/, uint64_t /*count*/, ReadAhead /*when*/) {}
    // True when ReadAt may be called from several threads at once (a
    // descriptor read with pread, bytes in memory); a container library
    // keeps state between reads and may not.
    virtual bool ConcurrentReads() const { return false; }
    // Reads as ReadAt does, but only when every byte is in memory already
    // (in the page cache): never waits on the disk, and asks it for
    // nothing. False when some byte is not, or the source cannot tell.
    virtual bool ReadIfCached(uint64_t /*offset*/, void* /*buffer*/, size_t /*count*/) { return false; }
};

// True for a container's kinds: its offsets are inside the disk it holds,
// not inside its file.
inline bool IsContainerKind(const std::string& kind) { return kind != "IMAGE" && kind != "DEVICE"; }

// Why a path could not be opened as a source.
enum class SourceProblem {
    None,
    CannotOpen,     // the system refused (detail: its reason)
    Damaged,        // a container whose structures cannot be read (detail: what the library said)
    Encrypted,      // a container whose data is encrypted
    MissingParent,  // a differencing or snapshot image whose parent cannot be found (detail: the parent's name)
    WrongParent,    // the parent found is not the image the child was made from (detail: its path)
    MissingExtent,  // a container whose data files (segments, extents) are not all there
    Unsupported,    // a container of a kind that is not read (detail: which)
};

struct SourceError {
    SourceProblem problem = SourceProblem::None;
    std::string format;  // "E01", "VHD"... for a container; empty for plain files and devices
    std::string detail;
};

// Opens `path` read-only as a source; nullptr with `error` filled on failure.
using SourceOpener = std::function<std::unique_ptr<ByteSource>(const std::string& path, SourceError& error)>;

// Installs the opener every path-named volume is read through (the hosts
// link src/sources, which installs its own at start-up).
void SetSourceOpener(SourceOpener opener);
std::unique_ptr<ByteSource> OpenSource(const std::string& path, SourceError& error);
std::unique_ptr<ByteSource> OpenSource(const std::string& path);

// A source held in memory (tests, fuzzing).
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string bytes, uint32_t sectorSize = 512)
        : bytes_(std::move(bytes)), sectorSize_(sectorSize) {}
    bool ReadAt(uint64_t offset, void* buffer, size_t count) override;
    uint64_t Size() const override { return bytes_.size(); }
    uint32_t SectorSize() const override { return sectorSize_; }
    std::string Kind() const override { return "IMAGE"; }
    bool ConcurrentReads() const override { return true; }
    bool ReadIfCached(uint64_t offset, void* buffer, size_t count) override { return ReadAt(offset, buffer, count); }

private:
    std::string bytes_;
    uint32_t sectorSize_;
};

}  // namespace tamsire
