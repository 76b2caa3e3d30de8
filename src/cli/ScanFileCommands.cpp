/*
 * Links the command line to scan information files. It detects a scan file by its header and loads
 * it into a console host. It can attach the device or image the scan came from at drive code 0.
 * Deleted files' conditions are worked out only when that source is attached. The caller's print
 * callback runs last, once conditions are settled.
 */
#include "ScanFileCommands.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>

#include "ConsoleHost.h"
#include "PartitionOption.h"
#include "recover/FileConditions.h"
#include "scan/SectorReader.h"
#include "scanfile/ScanFileLayout.h"
#include "scanfile/ScanInfo.h"

namespace tamsire {

bool SaveScanFileCommand(ProcessHost& host, const std::string& path) {
    // The file was named on the command line: an existing one is replaced
    // (safely: the old file stays until the new one is complete).
    return SaveScanInfo(host, path);
}

// Reads exactly one header's worth of bytes; a file that is shorter than that, or cannot be
// opened, is not a scan file.
bool IsScanFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    ScanHeaderBytes header{};
    if (!in.read(reinterpret_cast<char*>(header.data()), std::streamsize(header.size()))) return false;
    return DetectScanFileKind(header) != ScanFileKind::None;
}

// Unlike the recover path, this one does not pass the opened source on to the volume table.
bool AttachScanSource(AppState& app, const std::string& path, int partition) {
    if (::access(path.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "tamsire: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    VolumeSource volume;
    uint64_t bytes = 0;
    if (std::string error; !ResolveScanSource(path, partition, volume, bytes, error)) {
        std::fprintf(stderr, "tamsire: %s", error.c_str());
        return false;
    }
    VolumeTable::Assign(0, volume);
    if (app.scanner) {
        app.scanner->driveCode = 0;
        // A sector count already held by the loaded scan is kept; only a zero count is filled in,
        // from the resolved byte size divided by kSectorSize.
        if (app.scanner->totalSectors == 0) app.scanner->totalSectors = bytes / kSectorSize;
    }
    return true;
}

int OpenScanFileCommand(const std::string& path, const std::string& source, int partition, bool conditions,
                        const std::function<void(ProcessHost&, AppState&)>& print) {
    AppState app;
    ConsoleHost host(app, ::isatty(STDERR_FILENO) != 0);
    ConsoleHost::InstallStopHandler();
    // CannotOpen maps to 1 and Invalid to 2, the same codes the recover command uses.
    switch (OpenScanInfo(host, path)) {
        case OpenScanResult::CannotOpen: return 1;
        case OpenScanResult::Invalid: return 2;
        case OpenScanResult::Loaded: break;
    }
    if (!source.empty()) {
        if (!AttachScanSource(app, source, partition)) return 1;
        // Conditions are computed only with both a source and conditions requested; otherwise
        // every entry is marked unknown.
        if (conditions) ComputeConditions(app, host.Entries());
        else MarkConditionsUnknown(host.Entries());
    } else {
        // Without its source the allocation data cannot be read.
        MarkConditionsUnknown(host.Entries());
    }
    print(host, app);
    return 0;
}

}  // namespace tamsire
