// A full exFAT scan of a patched small exFAT image (512-byte sectors, and
// a tree with deleted files and folders) (see
// FuzzSupport.h for the input), then the conditions of the deleted files
// and the TSV output, as `tamsire scan --tsv` gives them.

#include "FuzzSupport.h"
#include "recover/FileConditions.h"
#include "scan/VolumeTable.h"

using namespace tamsire;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<std::string> bases = {"exfat-512.img", "exfat-tree.img"};
    AppState app;
    fuzz::QuietHost host(app);
    if (fuzz::ScanSource(host, fuzz::PatchedImage({data, size}, bases))) {
        ComputeConditions(app, host.Entries());
        fuzz::PrintEntries(app, host.Entries());
    }
    VolumeTable::Forget(0);
    return 0;
}
