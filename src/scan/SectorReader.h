#pragma once
// The only disk access of the scanners: bytes at 64-bit offsets of a
// volume, and (for code that still counts in them) 512-byte units.
// The volume is always opened read-only. A volume's own sector size is a
// property of its boot sector, not of this reader.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tamsire {

inline constexpr uint32_t kSectorSize = 512;

// Opens the volume named by `driveCode` read-only. Returns a file descriptor
// (owned by the caller) or -1.
int OpenVolume(uint8_t driveCode);

// Reads `byteCount` bytes starting `byteOffset` bytes into the volume named
// by `driveCode`. Returns false when the volume cannot be opened, the
// request runs past the volume's end, or fewer bytes arrive than asked for.
// On failure the buffer's content is undefined.
bool ReadVolumeBytes(uint8_t driveCode, uint64_t byteOffset, void* buffer, size_t byteCount);

// How many bytes of the volume can be read: its given length, or what its
// source holds past the volume's start. nullopt when it cannot be opened.
std::optional<uint64_t> VolumeByteSize(uint8_t driveCode);

// Reads `byteCount` bytes (a multiple of 512) starting at 512-byte unit
// `firstSector` of the volume. Returns false when the volume cannot be
// opened, the request runs past the volume's end, or fewer bytes arrive
// than asked for. On failure the buffer's content is undefined.
bool ReadSectors(uint8_t driveCode, uint64_t firstSector, void* buffer, size_t byteCount);

// Closes any handle kept open for the duration of a process.
void CloseVolumes();

}  // namespace tamsire
