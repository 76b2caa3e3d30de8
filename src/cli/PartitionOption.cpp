/*
 * Turns a source path and a partition number into the byte range a scan reads. It opens the source
 * and reads its partition table unless the source is itself a volume image. It then takes the
 * whole source, picks the numbered partition, or builds an error text. When a table exists but no
 * partition was chosen, the error lists every entry.
 */
#include "PartitionOption.h"

#include "drives/PartitionTable.h"
#include "scan/TextUtil.h"
#include "sources/Sources.h"

namespace tamsire {

namespace {

// Builds one listing line: the number, the probed file system or "?" when none is found, the type
// text, then length and start counted in the entry's own sectors. For example, a 1048576-byte
// offset with 4096-byte sectors prints "sector 256 (4096-byte sectors)".
std::string Describe(ByteSource& source, const PartitionEntry& p) {
    std::string fs = ProbeFileSystemAt(source, p.byteOffset);
    return "  " + std::to_string(p.number) + "  " + (fs.empty() ? "?" : fs) + "  " + p.typeText + "  " +
           std::to_string(p.byteLength / p.sectorSize) + " sectors at sector " + std::to_string(p.byteOffset / p.sectorSize) +
           (p.sectorSize == 512 ? "" : " (" + std::to_string(p.sectorSize) + "-byte sectors)") + "\n";
}

}  // namespace

bool ResolveScanSource(const std::string& source, int partition, VolumeSource& volume, uint64_t& totalBytes,
                       std::string& error, std::shared_ptr<ByteSource>* opened) {
    SourceError why;
    std::shared_ptr<ByteSource> disk = OpenSource(source, why);
    if (!disk) {
        error = ToUtf8(SourceErrorText(source, why)) + "\n";
        return false;
    }
    if (opened) *opened = disk;
    const bool isVolume = IsVolumeImage(*disk);
    // A volume image is never searched for a table, so partition 0 takes it whole and any other
    // number gets the "no partition table" error.
    const auto partitions = isVolume ? std::vector<PartitionEntry>{} : ReadPartitionTableOf(*disk);
    if (partition == 0) {
        if (!partitions.empty()) {
            error = source + " holds a partition table; choose a partition with --partition N:\n";
            for (const PartitionEntry& p : partitions) error += Describe(*disk, p);
            return false;
        }
        volume = VolumeSource{source, 0, 0};
        totalBytes = disk->Size();  // block devices and containers too, not only files
        return true;
    }
    for (const PartitionEntry& p : partitions) {
        if (p.number != partition) continue;
        volume = VolumeSource{source, p.byteOffset, p.byteLength};
        totalBytes = p.byteLength;
        return true;
    }
    error = partitions.empty() ? source + " holds no partition table\n"
                               : source + " has no partition " + std::to_string(partition) + "\n";
    return false;
}

}  // namespace tamsire
