#pragma once
// Maps a one-byte drive code to what it names on this machine.
//
// Codes 0 to 127 are rows of a process-wide table: the volumes the drive
// list shows and the image files the user opens, each with a byte offset
// (a partition inside a whole-disk image) and an optional length.
// Codes 128 and up name whole disks.

#include <cstdint>
#include <optional>
#include <string>

namespace tamsire {

struct VolumeSource {
    std::string path;          // block device or image file
    uint64_t byteOffset = 0;   // where the volume starts inside `path`
    uint64_t byteLength = 0;   // 0: up to the end of `path`
};

class VolumeTable {
public:
    static constexpr int kMaxVolumes = 128;

    // Puts `source` into the first free row (or the row that already names the
    // same path and offset) and returns its drive code, or nullopt when full.
    static std::optional<uint8_t> Register(const VolumeSource& source);
    // Puts `source` at a fixed code (tests, and the CLI's single source).
    static void Assign(uint8_t code, const VolumeSource& source);
    static void Forget(uint8_t code);
    static void Reset();

    // The source a drive code names, or nullopt. Codes 128 and up name whole
    // disks in the order the system lists them (/dev/sda is 128).
    static std::optional<VolumeSource> Lookup(uint8_t code);
    // The path a code names, for messages ("" when unknown).
    static std::string PathOf(uint8_t code);
};

}  // namespace tamsire
