#include "SectorReader.h"

#include <algorithm>

#include "VolumeTable.h"

namespace tamsire {

namespace {

// One source stays open while the same volume is read again and again: a
// scan issues many thousands of reads, and reopening a device (or parsing a
// container's tables) for each of them would cost more than the reads.
struct OpenHandle {
    std::shared_ptr<ByteSource> source;
    uint8_t code = 0;
    uint64_t generation = 0;  // of the volume table when it was opened
    VolumeSource where;

    void Close() {
        source.reset();
        generation = 0;
    }
};

OpenHandle& Cached() {
    static OpenHandle handle;
    return handle;
}

// The open source for `driveCode`, reopened when the table changed since;
// nullptr when it cannot be opened.
OpenHandle* HandleFor(uint8_t driveCode) {
    OpenHandle& handle = Cached();
    const uint64_t generation = VolumeTable::Generation();
    if (handle.source && handle.code == driveCode && handle.generation == generation) return &handle;
    handle.Close();
    auto where = VolumeTable::Lookup(driveCode);
    if (!where) return nullptr;
    handle.source = OpenVolume(driveCode);
    if (!handle.source) return nullptr;
    handle.code = driveCode;
    handle.generation = generation;
    handle.where = std::move(*where);
    return &handle;
}

}  // namespace

std::shared_ptr<ByteSource> OpenVolume(uint8_t driveCode) {
    if (auto held = VolumeTable::HeldSource(driveCode)) return held;
    auto where = VolumeTable::Lookup(driveCode);
    if (!where || where->path.empty()) return nullptr;
    return OpenSource(where->path);
}

namespace {
// Where `byteCount` bytes at `byteOffset` of a volume that starts at
// `volumeOffset` of its source and is `volumeLength` long (0: to its end)
// lie in the source; nullopt when they are not all inside the volume.
std::optional<uint64_t> SourceOffset(uint64_t volumeOffset, uint64_t volumeLength, uint64_t byteOffset,
                                     size_t byteCount) {
    if (volumeLength != 0 && (byteOffset > volumeLength || byteCount > volumeLength - byteOffset)) return std::nullopt;
    if (byteOffset > UINT64_MAX - volumeOffset) return std::nullopt;
    const uint64_t offset = volumeOffset + byteOffset;
    if (offset > uint64_t(INT64_MAX) || byteCount > uint64_t(INT64_MAX) - offset) return std::nullopt;
    return offset;
}

// Reads `byteCount` bytes `byteOffset` bytes into such a volume.
bool ReadInVolume(ByteSource& source, uint64_t volumeOffset, uint64_t volumeLength, uint64_t byteOffset, void* buffer,
                  size_t byteCount) {
    if (buffer == nullptr) return false;
    const auto offset = SourceOffset(volumeOffset, volumeLength, byteOffset, byteCount);
    return offset && source.ReadAt(*offset, buffer, byteCount);
}
}  // namespace

bool ReadVolumeBytes(uint8_t driveCode, uint64_t byteOffset, void* buffer, size_t byteCount) {
    if (buffer == nullptr) return false;
    OpenHandle* handle = HandleFor(driveCode);
    if (handle == nullptr) return false;
    const VolumeSource& where = handle->where;
    return ReadInVolume(*handle->source, where.byteOffset, where.byteLength, byteOffset, buffer, byteCount);
}

bool SharedVolume::Read(uint64_t offset, void* buffer, size_t count) const {
    return source && ReadInVolume(*source, byteOffset, byteLength, offset, buffer, count);
}

bool SharedVolume::ReadIfCached(uint64_t offset, void* buffer, size_t count) const {
    if (!source || buffer == nullptr) return false;
    const auto at = SourceOffset(byteOffset, byteLength, offset, count);
    return at && source->ReadIfCached(*at, buffer, count);
}

std::optional<SharedVolume> ShareVolume(uint8_t driveCode) {
    OpenHandle* handle = HandleFor(driveCode);
    if (handle == nullptr || !handle->source->ConcurrentReads()) return std::nullopt;
    return SharedVolume{handle->source, handle->where.byteOffset, handle->where.byteLength};
}

void WillNeedVolumeBytes(uint8_t driveCode, uint64_t byteOffset, uint64_t byteCount, ReadAhead when) {
    OpenHandle* handle = HandleFor(driveCode);
    if (handle == nullptr || byteCount == 0) return;
    const VolumeSource& where = handle->where;
    if (where.byteLength != 0) {
        if (byteOffset >= where.byteLength) return;
        byteCount = std::min(byteCount, where.byteLength - byteOffset);
    }
    if (byteOffset > UINT64_MAX - where.byteOffset) return;
    handle->source->WillNeed(where.byteOffset + byteOffset, byteCount, when);
}

std::optional<uint64_t> VolumeByteSize(uint8_t driveCode) {
    OpenHandle* handle = HandleFor(driveCode);
    if (handle == nullptr) return std::nullopt;
    const uint64_t end = handle->source->Size();
    const VolumeSource& where = handle->where;
    const uint64_t held = end > where.byteOffset ? end - where.byteOffset : 0;
    return where.byteLength != 0 && where.byteLength < held ? where.byteLength : held;
}

std::optional<uint32_t> VolumeSectorSize(uint8_t driveCode) {
    OpenHandle* handle = HandleFor(driveCode);
    if (handle == nullptr) return std::nullopt;
    return handle->source->SectorSize();
}

std::string VolumeSourceKind(uint8_t driveCode) {
    OpenHandle* handle = HandleFor(driveCode);
    return handle ? handle->source->Kind() : std::string();
}

bool ReadSectors(uint8_t driveCode, uint64_t firstSector, void* buffer, size_t byteCount) {
    if (byteCount % kSectorSize != 0) return false;
    // 64-bit offsets throughout: sector numbers past 4 GiB are ordinary.
    if (firstSector > UINT64_MAX / kSectorSize) return false;
    return ReadVolumeBytes(driveCode, firstSector * kSectorSize, buffer, byteCount);
}

void CloseVolumes() { Cached().Close(); }

}  // namespace tamsire
