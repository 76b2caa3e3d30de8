/*
 * Builds a FAT16 volume image in memory, one 512-byte sector per cluster, and writes raw FAT links
 * and directory entries into it so tests can make layouts a formatter never would. The constructor
 * lays out the boot sector, two FAT copies, a 32-sector root area and the data clusters. Link,
 * PutEntry, StartFolder and Delete then edit that buffer in place through Slot, in any order. Save
 * writes the finished bytes to a temporary file.
 */
#include "HostileFat.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "support/Fixtures.h"

namespace tamsire::test {

namespace {
constexpr uint32_t kSector = 512;
constexpr uint32_t kReserved = 1;
constexpr uint32_t kRootEntries = 512;
constexpr uint32_t kRootSectors = kRootEntries * 32 / kSector;
constexpr uint16_t kDate = ((2020 - 1980) << 9) | (6 << 5) | 15;  // 2020-06-15
constexpr uint16_t kTime = (12 << 11);

void Put16(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* at, uint32_t v) {
    Put16(at, v);
    Put16(at + 2, v >> 16);
}

uint8_t ShortNameSum(const std::string& name11) {
    uint8_t sum = 0;
    for (char c : name11) sum = uint8_t(((sum & 1) << 7) + (sum >> 1) + uint8_t(c));
    return sum;
}
}  // namespace

// Seven digits padded with three spaces gives the 11-byte field; the modulo keeps larger numbers
// to seven digits. For example, ('D', 17) gives "D0000017   ".
std::string NumberedShortName(char letter, uint32_t number) {
    char text[12];
    std::snprintf(text, sizeof text, "%c%07u   ", letter, number % 10000000u);
    return std::string(text, 11);
}

Fat16Image::Fat16Image(uint32_t clusters) : clusters_(clusters) {
    // Two bytes per FAT entry, counting the two reserved entries, rounded up to whole sectors. For
    // example, 4100 clusters need 4102 * 2 = 8204 bytes, which is 17 sectors.
    sectorsPerFat_ = ((clusters + 2) * 2 + kSector - 1) / kSector;
    const uint32_t total = kReserved + 2 * sectorsPerFat_ + kRootSectors + clusters;
    image_.assign(size_t(total) * kSector, 0);
    uint8_t* boot = image_.data();
    boot[0] = 0xEB;
    boot[1] = 0x3C;
    boot[2] = 0x90;
    std::copy_n("MSWIN4.1", 8, boot + 3);
    Put16(boot + 0x0B, kSector);
    boot[0x0D] = 1;  // sectors per cluster
    Put16(boot + 0x0E, kReserved);
    boot[0x10] = 2;
    Put16(boot + 0x11, kRootEntries);
    // The total goes in the 16-bit count when it fits and in the 32-bit one otherwise. For 4100
    // clusters it is 1 + 34 + 32 + 4100 = 4167 sectors.
    if (total < 65536) Put16(boot + 0x13, total); else Put32(boot + 0x20, total);
    boot[0x15] = 0xF8;
    Put16(boot + 0x16, sectorsPerFat_);
    Put16(boot + 0x18, 32);
    Put16(boot + 0x1A, 2);
    boot[0x26] = 0x29;
    std::copy_n("NO NAME    FAT16   ", 19, boot + 0x2B);
    boot[510] = 0x55;
    boot[511] = 0xAA;
    // Fills FAT entries 0 and 1, so data clusters are numbered from 2.
    Link(0, 0xFFF8);
    Link(1, 0xFFFF);
}

void Fat16Image::Link(uint32_t cluster, uint32_t next) {
    for (uint32_t copy = 0; copy < 2; ++copy)
        Put16(image_.data() + size_t(kReserved + copy * sectorsPerFat_) * kSector + size_t(cluster) * 2, next);
}

uint8_t* Fat16Image::Slot(uint32_t cluster, uint32_t slot) {
    size_t offset = 0;
    if (cluster == 0) {
        if (slot >= kRootEntries) throw std::out_of_range("root slot");
        offset = size_t(kReserved + 2 * sectorsPerFat_) * kSector;
    } else {
        // One sector per cluster holds 16 entries; cluster numbers start at 2, so cluster 2 is the
        // first data sector.
        if (cluster < 2 || cluster >= clusters_ + 2 || slot >= kSector / 32) throw std::out_of_range("cluster slot");
        offset = size_t(kReserved + 2 * sectorsPerFat_ + kRootSectors + (cluster - 2)) * kSector;
    }
    return image_.data() + offset + size_t(slot) * 32;
}

uint32_t Fat16Image::PutEntry(uint32_t cluster, uint32_t slot, const std::string& shortName11, uint8_t attributes,
                              uint32_t firstCluster, uint32_t size, const std::u16string& longName) {
    if (!longName.empty()) {
        // Each piece holds 13 UTF-16 units, rounded up: "L0" needs one piece, 14 units need two.
        const size_t pieces = (longName.size() + 12) / 13;
        const uint8_t sum = ShortNameSum(shortName11);
        for (size_t p = pieces; p-- > 0;) {  // the last piece comes first on disk
            uint8_t* e = Slot(cluster, slot++);
            // Pieces are numbered from 1, and the highest number also carries the 0x40 flag.
            e[0] = uint8_t(p + 1) | (p + 1 == pieces ? 0x40 : 0);
            e[11] = 0x0F;
            e[13] = sum;
            static const int kCharAt[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
            for (int i = 0; i < 13; ++i) {
                const size_t at = p * 13 + size_t(i);
                // One 0 follows the name and 0xFFFF fills the rest. For "L0", units 0 and 1 are
                // the name, unit 2 is 0 and units 3 to 12 are 0xFFFF.
                const uint16_t c = at < longName.size() ? uint16_t(longName[at]) : at == longName.size() ? 0 : 0xFFFF;
                Put16(e + kCharAt[i], c);
            }
        }
    }
    uint8_t* e = Slot(cluster, slot++);
    std::copy_n(shortName11.data(), 11, e);
    e[11] = attributes;
    Put16(e + 14, kTime);
    Put16(e + 16, kDate);
    Put16(e + 18, kDate);
    // The high half of the first cluster goes at 20 and the low half at 26.
    Put16(e + 20, firstCluster >> 16);
    Put16(e + 22, kTime);
    Put16(e + 24, kDate);
    Put16(e + 26, firstCluster & 0xFFFF);
    Put32(e + 28, size);
    return slot;
}

void Fat16Image::StartFolder(uint32_t cluster, uint32_t parentCluster) {
    // "." points at the folder itself and ".." at the parent, where 0 is the root.
    PutEntry(cluster, 0, ".          ", 0x10, cluster, 0);
    PutEntry(cluster, 1, "..         ", 0x10, parentCluster, 0);
    // Ends the chain, so a later Link on this cluster is needed to continue it.
    Link(cluster, 0xFFFF);
}

void Fat16Image::Delete(uint32_t cluster, uint32_t slot) { Slot(cluster, slot)[0] = 0xE5; }

std::string Fat16Image::Save() const {
    // The process-wide counter gives each Save a new file name.
    static int count = 0;
    const std::string path = TempDir() + "/fat16-" + std::to_string(++count) + ".img";
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image_.data()), std::streamsize(image_.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
    return path;
}

}  // namespace tamsire::test
