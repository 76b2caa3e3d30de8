#pragma once
// The first bytes of a found file for the preview: read through the same
// readers recovery uses, never more than a limit, stopped at once when the
// caller cancels, and with the parts that could not be read pointed out.

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "EntryReader.h"

namespace tamsire {

struct PreviewData {
    std::vector<uint8_t> bytes;  // the file's first bytes, at most the limit
    uint64_t size = 0;           // the file's size as listed
    // Ranges of `bytes` (offset, length) that are zeros standing for sectors
    // that could not be read.
    std::vector<std::pair<uint64_t, uint64_t>> unreadable;
    // Bytes of `bytes` that are zeros for want of data: unreadable sectors,
    // and parts outside the volume (those have no place to point at).
    uint64_t missing = 0;
    std::u16string failure;  // nothing could be read, and why
    bool cancelled = false;
};

inline constexpr size_t kPreviewLimit = 4u << 20;

// Reads the first `limit` bytes of `entry`. Checks `cancel` after every
// piece the reader hands over (at most 1 MiB).
PreviewData ReadPreview(EntryReader& reader, const EntryRecord& entry, const std::atomic<bool>& cancel,
                        size_t limit = kPreviewLimit);

}  // namespace tamsire
