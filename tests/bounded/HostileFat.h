#pragma once
// Small FAT16 volumes written byte by byte, for the shapes a fuzzer finds
// and no formatting tool makes: folders nested thousands deep, directory
// chains that run into each other. One 512-byte sector per cluster.

#include <cstdint>
#include <string>
#include <vector>

namespace tamsire::test {

class Fat16Image {
public:
    // A volume with `clusters` data clusters (at least 4085, or it would be
    // FAT12) and a 512-entry root area.
    explicit Fat16Image(uint32_t clusters);

    // Sets the FAT entry of `cluster` (both copies); 0xFFFF ends a chain.
    void Link(uint32_t cluster, uint32_t next);
    // Writes a 32-byte entry at slot `slot` of `cluster` (0: the root area),
    // with its long name in the slots before it when `longName` is given.
    // Returns the slot after the entry.
    uint32_t PutEntry(uint32_t cluster, uint32_t slot, const std::string& shortName11, uint8_t attributes,
                      uint32_t firstCluster, uint32_t size, const std::u16string& longName = {});
    // A folder's first cluster: "." and "..", ending its chain in the FAT.
    void StartFolder(uint32_t cluster, uint32_t parentCluster);
    // Marks the entry at `slot` of `cluster` deleted (first byte 0xE5).
    void Delete(uint32_t cluster, uint32_t slot);

    std::string Save() const;  // to a temporary file; returns its path

    uint32_t Clusters() const { return clusters_; }

private:
    uint8_t* Slot(uint32_t cluster, uint32_t slot);

    uint32_t clusters_ = 0;
    uint32_t sectorsPerFat_ = 0;
    std::vector<uint8_t> image_;
};

// An 8.3 name field from a number: "D0000017   ".
std::string NumberedShortName(char letter, uint32_t number);

}  // namespace tamsire::test
