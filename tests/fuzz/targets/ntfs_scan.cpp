// A full NTFS scan of a patched small NTFS image (512-byte clusters with
// fragmented index allocations; 4096-byte sectors and records) (see
// FuzzSupport.h for the input), then the conditions of the deleted files
// and the TSV output, as `tamsire scan --tsv` gives them.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<std::string> bases = {"ntfs-small.img", "ntfs-4k.img"};
    tamsire::fuzz::ScanPrintAndForget({data, size}, bases);
    return 0;
}
