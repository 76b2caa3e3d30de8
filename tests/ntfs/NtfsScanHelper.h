#pragma once
// Runs the scan start on an NTFS image with a recording host and answers
// questions about the entry list it built.

#include <memory>
#include <string>
#include <vector>

#include "ntfs/NtfsScanner.h"
#include "scan/AppState.h"
#include "scan/ByteSource.h"
#include "support/RecordingHost.h"

namespace tamsire::test {

class NtfsScan {
public:
    explicit NtfsScan(const std::string& imagePath, int stopAfterPumps = -1);
    // Scans `imagePath` read through `source` instead of the file itself.
    NtfsScan(const std::string& imagePath, std::shared_ptr<ByteSource> source);

    AppState app;
    RecordingHost host{app};
    bool found = false;

    const CNtfsScanner& Scanner() const { return static_cast<const CNtfsScanner&>(*app.scanner); }
    const EntryList& Entries() const { return host.Entries(); }
    // "dir/sub/name" (UTF-8) of every entry, root's empty, in list order.
    std::vector<std::string> Paths() const;
    // Index of the first entry with this path, or npos.
    size_t IndexOf(const std::string& path) const;
    const EntryRecord* ByPath(const std::string& path) const;
    // Number of entries with this id.
    size_t CountId(uint32_t id) const;

private:
    void Run(const std::string& imagePath, std::shared_ptr<ByteSource> source, int stopAfterPumps);
};

}  // namespace tamsire::test
