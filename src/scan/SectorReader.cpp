#include "SectorReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "VolumeTable.h"

namespace tamsire {

namespace {

// One handle stays open while the same source is read again and again: a
// scan issues many thousands of reads, and reopening a device for each of
// them costs a system call pair per read and nothing else.
struct OpenHandle {
    int fd = -1;
    uint8_t code = 0;
    VolumeSource source;

    ~OpenHandle() { Close(); }
    void Close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

OpenHandle& Cached() {
    static OpenHandle handle;
    return handle;
}

bool SameSource(const VolumeSource& a, const VolumeSource& b) {
    return a.path == b.path && a.byteOffset == b.byteOffset && a.byteLength == b.byteLength;
}

}  // namespace

int OpenVolume(uint8_t driveCode) {
    auto source = VolumeTable::Lookup(driveCode);
    if (!source || source->path.empty()) return -1;
    return ::open(source->path.c_str(), O_RDONLY | O_CLOEXEC);
}

bool ReadSectors(uint8_t driveCode, uint64_t firstSector, void* buffer, size_t byteCount) {
    if (byteCount % kSectorSize != 0 || buffer == nullptr) return false;
    auto source = VolumeTable::Lookup(driveCode);
    if (!source) return false;

    OpenHandle& handle = Cached();
    if (handle.fd < 0 || handle.code != driveCode || !SameSource(handle.source, *source)) {
        handle.Close();
        handle.fd = OpenVolume(driveCode);
        if (handle.fd < 0) return false;
        handle.code = driveCode;
        handle.source = *source;
    }

    // 64-bit offsets throughout: sector numbers past 4 GiB are ordinary.
    if (firstSector > (UINT64_MAX - source->byteOffset) / kSectorSize) return false;
    const uint64_t relative = firstSector * kSectorSize;
    if (source->byteLength != 0 &&
        (relative > source->byteLength || byteCount > source->byteLength - relative))
        return false;
    uint64_t offset = source->byteOffset + relative;
    if (offset > uint64_t(INT64_MAX)) return false;

    auto* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < byteCount) {
        const ssize_t got = ::pread(handle.fd, out + done, byteCount - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;  // error, or the end came before the request was met
        done += static_cast<size_t>(got);
    }
    return true;
}

void CloseVolumes() { Cached().Close(); }

}  // namespace tamsire
