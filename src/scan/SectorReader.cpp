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

namespace {

// The open handle for `driveCode`, reopened when the code now names another
// source; nullptr when it cannot be opened.
OpenHandle* HandleFor(uint8_t driveCode) {
    auto source = VolumeTable::Lookup(driveCode);
    if (!source) return nullptr;
    OpenHandle& handle = Cached();
    if (handle.fd < 0 || handle.code != driveCode || !SameSource(handle.source, *source)) {
        handle.Close();
        handle.fd = OpenVolume(driveCode);
        if (handle.fd < 0) return nullptr;
        handle.code = driveCode;
        handle.source = *source;
    }
    return &handle;
}

}  // namespace

bool ReadVolumeBytes(uint8_t driveCode, uint64_t byteOffset, void* buffer, size_t byteCount) {
    if (buffer == nullptr) return false;
    OpenHandle* handle = HandleFor(driveCode);
    if (handle == nullptr) return false;
    const VolumeSource& source = handle->source;

    if (source.byteLength != 0 &&
        (byteOffset > source.byteLength || byteCount > source.byteLength - byteOffset))
        return false;
    if (byteOffset > UINT64_MAX - source.byteOffset) return false;
    const uint64_t offset = source.byteOffset + byteOffset;
    if (offset > uint64_t(INT64_MAX) || byteCount > uint64_t(INT64_MAX) - offset) return false;

    auto* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < byteCount) {
        const ssize_t got = ::pread(handle->fd, out + done, byteCount - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;  // error, or the end came before the request was met
        done += static_cast<size_t>(got);
    }
    return true;
}

std::optional<uint64_t> VolumeByteSize(uint8_t driveCode) {
    OpenHandle* handle = HandleFor(driveCode);
    if (handle == nullptr) return std::nullopt;
    struct stat st {};
    if (::fstat(handle->fd, &st) != 0) return std::nullopt;
    uint64_t end = 0;
    if (S_ISBLK(st.st_mode)) {
        const off_t size = ::lseek(handle->fd, 0, SEEK_END);
        if (size < 0) return std::nullopt;
        end = uint64_t(size);
    } else {
        end = uint64_t(st.st_size);
    }
    const VolumeSource& source = handle->source;
    const uint64_t held = end > source.byteOffset ? end - source.byteOffset : 0;
    return source.byteLength != 0 && source.byteLength < held ? source.byteLength : held;
}

bool ReadSectors(uint8_t driveCode, uint64_t firstSector, void* buffer, size_t byteCount) {
    if (byteCount % kSectorSize != 0) return false;
    // 64-bit offsets throughout: sector numbers past 4 GiB are ordinary.
    if (firstSector > UINT64_MAX / kSectorSize) return false;
    return ReadVolumeBytes(driveCode, firstSector * kSectorSize, buffer, byteCount);
}

void CloseVolumes() { Cached().Close(); }

}  // namespace tamsire
