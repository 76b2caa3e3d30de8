// A full exFAT scan of a patched small exFAT image (512-byte sectors, and
// a tree with deleted files and folders) (see
// FuzzSupport.h for the input), then the conditions of the deleted files
// and the TSV output, as `tamsire scan --tsv` gives them.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<std::string> bases = {"exfat-512.img", "exfat-tree.img"};
    tamsire::fuzz::ScanPrintAndForget({data, size}, bases);
    return 0;
}
