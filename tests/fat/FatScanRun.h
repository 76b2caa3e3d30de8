#pragma once
// Runs a FAT scan of an image file the way the scan start does, with a
// recording host, and offers the result as comparable text rows.

#include <string>
#include <vector>

#include "fat/FatScanner.h"
#include "support/RecordingHost.h"

namespace tamsire::test {

struct FatScanRun {
    AppState app;
    RecordingHost host{app};
    bool found = false;

    // Scans `image` (press Stop after `stopAfterPumps` pumps when >= 0).
    explicit FatScanRun(const std::string& image, int stopAfterPumps = -1);

    const CFatScanner& Scanner() const { return static_cast<const CFatScanner&>(*app.scanner); }
    // One row per entry: "id parent type deleted size cluster path".
    std::vector<std::string> Rows() const;
    // The path of every entry, in list order, and the index of a path (npos when absent).
    std::vector<std::string> Paths() const;
    size_t Find(const std::string& path) const;
    // The statuses and texts of the log rows, as UTF-8 "activity|text|status|code".
    std::vector<std::string> LogRows() const;
};

// Copies an image to a temporary file so a test may damage it.
std::string CopyImage(const std::string& image);
// Overwrites `bytes` at `offset` of a file.
void PatchFile(const std::string& path, uint64_t offset, const std::vector<uint8_t>& bytes);

}  // namespace tamsire::test
