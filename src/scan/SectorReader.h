#pragma once
// The only disk access of the scanners: whole 512-byte sectors by number.
// The volume is always opened read-only.

#include <cstddef>
#include <cstdint>

namespace tamsire {

inline constexpr uint32_t kSectorSize = 512;

// Opens the volume named by `driveCode` read-only. Returns a file descriptor
// (owned by the caller) or -1.
int OpenVolume(uint8_t driveCode);

// Reads `byteCount` bytes (a multiple of 512) starting at sector
// `firstSector` of the volume. Returns false when the volume cannot be
// opened, the request runs past the volume's end, or fewer bytes arrive
// than asked for. On failure the buffer's content is undefined.
bool ReadSectors(uint8_t driveCode, uint64_t firstSector, void* buffer, size_t byteCount);

// Closes any handle kept open for the duration of a process.
void CloseVolumes();

}  // namespace tamsire
