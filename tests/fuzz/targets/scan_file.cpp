// Loading scan information files of every layout (FAT, NTFS, exFAT; with
// and without the trailer that names the volume) as Open Using Scan
// Information does, then the loaded list as `tamsire open --tsv` prints it.
// The input is the whole file.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "recover/FileConditions.h"
#include "scanfile/ScanInfo.h"

using namespace tamsire;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The loader reads a file by its path: one file per process, rewritten.
    static const fuzz::TempFolder folder;
    static const std::string path = folder.Path() + "/input.DAT";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0) std::abort();

    AppState app;
    fuzz::QuietHost host(app);
    MarkedTotals marked;
    if (OpenScanInfo(host, path, &marked) == OpenScanResult::Loaded) {
        MarkConditionsUnknown(host.Entries());
        fuzz::PrintEntries(app, host.Entries());
    }
    return 0;
}
