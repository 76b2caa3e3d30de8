// A full FAT scan of a patched small FAT12, FAT16 or FAT32 image (see
// FuzzSupport.h for the input), then the conditions of the deleted files
// and the TSV output, as `tamsire scan --tsv` gives them.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<std::string> bases = {"fat12.img", "fat16.img", "fat32.img", "fat12-fatdiff.img"};
    tamsire::fuzz::ScanPrintAndForget({data, size}, bases);
    return 0;
}
