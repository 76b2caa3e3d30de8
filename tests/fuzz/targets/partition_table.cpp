// Partition tables of whole-disk images: MBR with its chain of extended
// boot records, and GPT (at byte 512 and at 4096), read in 512- and
// 4096-byte sectors, with the probes that decide between them.
//
// Input: byte 0 bit 7 clear: a patched real disk (an MBR disk with a
// logical partition, or a GPT disk; see FuzzSupport.h, byte 0 bit 0 picks
// which). Bit 7 set: the rest of the input is the whole disk. Bit 6 says
// the disk reports 4096-byte sectors.

#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "drives/PartitionTable.h"

using namespace tamsire;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const std::vector<std::string> bases = {"disk-mbr.img", "disk-gpt.img"};
    const uint32_t sectorSize = (data[0] & 0x40) ? 4096 : 512;
    std::shared_ptr<ByteSource> disk;
    if (data[0] & 0x80)
        disk = std::make_shared<MemorySource>(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    else
        disk = fuzz::PatchedImage({data, size}, bases);
    const DiskReader read = [&](uint64_t offset, void* buffer, size_t count) {
        return disk->ReadAt(offset, buffer, count);
    };
    for (const PartitionEntry& p : ReadPartitionTable(read, disk->Size(), sectorSize)) {
        if (p.byteOffset > disk->Size() || p.byteLength > disk->Size() - p.byteOffset) std::abort();
        (void)ProbeFileSystemAt(*disk, p.byteOffset);
    }
    (void)IsVolumeImage(*disk);
    return 0;
}
