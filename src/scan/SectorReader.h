#pragma once
// The only disk access of the scanners: bytes at 64-bit offsets of a
// volume, and (for code that still counts in them) 512-byte units.
// Every read goes through the source the volume table names for the drive
// code (a device, an image file, a container; see ByteSource.h), opened
// read-only. A volume's own sector size is a property of its boot sector,
// not of this reader.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ByteSource.h"

namespace tamsire {

inline constexpr uint32_t kSectorSize = 512;

// Opens the whole source named by `driveCode` (not cut to its volume), or
// nullptr. A source the table holds is shared, not reopened.
std::shared_ptr<ByteSource> OpenVolume(uint8_t driveCode);

// Reads `byteCount` bytes starting `byteOffset` bytes into the volume named
// by `driveCode`. Returns false when the volume cannot be opened, the
// request runs past the volume's end, or fewer bytes arrive than asked for.
// On failure the buffer's content is undefined.
bool ReadVolumeBytes(uint8_t driveCode, uint64_t byteOffset, void* buffer, size_t byteCount);

// Tells the volume's source that `byteCount` bytes from `byteOffset` will be
// read (ByteSource::WillNeed); the part past the volume's end is left out.
// Reads nothing and reports nothing: a hint.
void WillNeedVolumeBytes(uint8_t driveCode, uint64_t byteOffset, uint64_t byteCount,
                         ReadAhead when = ReadAhead::Soon);

// A volume for reads from a thread of their own: the source, shared, and
// where the volume lies in it. Read() checks bounds as ReadVolumeBytes does.
struct SharedVolume {
    std::shared_ptr<ByteSource> source;
    uint64_t byteOffset = 0;
    uint64_t byteLength = 0;  // 0: up to the end of the source

    bool Read(uint64_t offset, void* buffer, size_t count) const;
    // ByteSource::ReadIfCached, with the same checks.
    bool ReadIfCached(uint64_t offset, void* buffer, size_t count) const;
};

// The volume named by `driveCode` when its source can be read from two
// threads at once (ByteSource::ConcurrentReads); nullopt otherwise, and
// when it cannot be opened.
std::optional<SharedVolume> ShareVolume(uint8_t driveCode);

// How many bytes of the volume can be read: its given length, or what its
// source holds past the volume's start. nullopt when it cannot be opened.
std::optional<uint64_t> VolumeByteSize(uint8_t driveCode);

// The logical sector size of the device or container holding the volume
// (512 for plain image files); nullopt when it cannot be opened.
std::optional<uint32_t> VolumeSectorSize(uint8_t driveCode);

// What the volume's source is (ByteSource::Kind); "" when it cannot be opened.
std::string VolumeSourceKind(uint8_t driveCode);

// Reads `byteCount` bytes (a multiple of 512) starting at 512-byte unit
// `firstSector` of the volume. Returns false when the volume cannot be
// opened, the request runs past the volume's end, or fewer bytes arrive
// than asked for. On failure the buffer's content is undefined.
bool ReadSectors(uint8_t driveCode, uint64_t firstSector, void* buffer, size_t byteCount);

// Lets go of any source opened by path for the duration of a process (a
// source the volume table holds stays open).
void CloseVolumes();

}  // namespace tamsire
