#pragma once
// Maps a one-byte drive code to what it names on this machine.
//
// Codes 0 to 127 are rows of a process-wide table: the volumes the drive
// list shows and the image files the user opens, each with a byte offset
// (a partition inside a whole-disk image) and an optional length.
// Codes 128 and up name whole disks.
//
// A row names its source by path, opened (through the installed source
// opener) when it is read; or it holds a source already opened, such as a
// descriptor another process handed over, which is kept for as long as the
// row names it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ByteSource.h"

namespace tamsire {

struct VolumeSource {
    std::string path;          // block device, image file or container (for messages when a source is held)
    uint64_t byteOffset = 0;   // where the volume starts inside the source
    uint64_t byteLength = 0;   // 0: up to the end of the source
};

class VolumeTable {
public:
    static constexpr int kMaxVolumes = 128;

    // Puts `source` into the first free row (or the row that already names the
    // same path and offset) and returns its drive code, or nullopt when full.
    // `held`, when given, is read instead of opening `source.path`.
    static std::optional<uint8_t> Register(const VolumeSource& source, std::shared_ptr<ByteSource> held = nullptr);
    // Puts `source` at a fixed code (tests, and the CLI's single source).
    static void Assign(uint8_t code, const VolumeSource& source, std::shared_ptr<ByteSource> held = nullptr);
    static void Forget(uint8_t code);
    static void Reset();

    // The source a drive code names, or nullopt. Codes 128 and up name whole
    // disks in the order the system lists them (/dev/sda is 128).
    static std::optional<VolumeSource> Lookup(uint8_t code);
    // The path a code names, for messages ("" when unknown).
    static std::string PathOf(uint8_t code);
    // The source a row holds open (nullptr when it names a path only).
    static std::shared_ptr<ByteSource> HeldSource(uint8_t code);
    // Changes whenever a row changes, so a source opened for a code can tell
    // it still names the same thing without comparing paths on every read.
    static uint64_t Generation();
};

}  // namespace tamsire
