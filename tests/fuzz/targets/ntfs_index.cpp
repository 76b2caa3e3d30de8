// NTFS index buffers ("INDX", the folders' B-tree nodes) through the scan:
// one index buffer of a small real volume is replaced by the input, then
// the volume is scanned. The walk reads the buffer's update sequence, its
// entries, and follows the folders they name into their own records.
//
// Input: byte 0 bit 0 picks the volume (512-byte clusters with fragmented
// index allocations, or 4 KiB clusters with a folder of several buffers),
// the other bits which of its index buffers; the rest is written over that
// buffer from its first byte (a short input leaves the buffer's tail).

#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "scan/VolumeTable.h"

using namespace tamsire;

namespace {

// Where the index buffers of a base lie: 512-byte chunks that start "INDX".
const std::vector<uint64_t>& IndexBuffers(const std::string& name) {
    static std::map<std::string, std::vector<uint64_t>> found;
    auto it = found.find(name);
    if (it != found.end()) return it->second;
    const std::string& image = fuzz::BaseImage(name);
    std::vector<uint64_t> offsets;
    for (uint64_t at = 0; at + 512 <= image.size(); at += 512)
        if (image.compare(size_t(at), 4, "INDX") == 0) offsets.push_back(at);
    return found.emplace(name, std::move(offsets)).first->second;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const std::string bases[] = {"ntfs-small.img", "ntfs-tree.img"};
    const std::string& name = bases[data[0] & 1];
    const std::vector<uint64_t>& buffers = IndexBuffers(name);
    auto source = std::make_shared<fuzz::PatchedSource>(fuzz::BaseImage(name));
    if (!buffers.empty()) source->Patch(buffers[(data[0] >> 1) % buffers.size()], {data + 1, std::min<size_t>(size - 1, 65536)});
    AppState app;
    fuzz::QuietHost host(app);
    if (fuzz::ScanSource(host, source)) fuzz::PrintEntries(app, host.Entries());
    VolumeTable::Forget(0);
    return 0;
}
