// The identity read from a boot sector (kept in scan files and compared
// with the source when recovering from one).

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "scan/VolumeIdentity.h"
#include "support/Fixtures.h"

namespace tamsire {
namespace {

std::vector<uint8_t> BootSectorOf(const std::string& fixture) {
    std::ifstream in(test::FixtureImage(fixture), std::ios::binary);
    std::vector<uint8_t> sector(512);
    in.read(reinterpret_cast<char*>(sector.data()), std::streamsize(sector.size()));
    return sector;
}

// NTFS keeps sectors per cluster in one byte: up to 0x80 as it is, above as
// a negative power of two. Exponents of 32 and more fit no 32-bit count
// (and shifting by them is undefined): the count is then unknown, 0.
TEST(VolumeIdentity, NtfsClusterFieldDecodesOrIsUnknown) {
    std::vector<uint8_t> sector = BootSectorOf("ntfs-small.img");
    const struct {
        uint8_t field;
        uint32_t sectorsPerCluster;
    } cases[] = {{0x01, 1}, {0x08, 8}, {0x80, 128}, {0xF4, 4096}, {0xE1, 1u << 31}, {0xE0, 0}, {0x81, 0}};
    for (const auto& c : cases) {
        sector[0x0D] = c.field;
        const auto id = IdentityFromBootSector(sector);
        ASSERT_TRUE(id) << int(c.field);
        EXPECT_EQ(id->kind, VolumeKind::Ntfs);
        EXPECT_EQ(id->sectorsPerCluster, c.sectorsPerCluster) << "field " << std::hex << int(c.field);
    }
}

}  // namespace
}  // namespace tamsire
