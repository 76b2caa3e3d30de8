// Damaged and hostile exFAT volumes: each one ends with a message or a
// partial tree, never a crash, a hang or a read out of bounds. The damage
// is done to copies of the mkfs.exfat fixture, byte by byte, where no tool
// would make it.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <span>

#include "exfat/ExFatBootRegion.h"
#include "exfat/ExFatBytes.h"
#include "recover/RecoverTestSupport.h"
#include "scan/StringIds.h"
#include "scan/Strings.h"
#include "scan/TextUtil.h"
#include "support/Fixtures.h"

namespace tamsire::test {
namespace {

using exfat::Le32;

std::string Damaged(const std::string& name) {
    static int counter = 0;
    const std::string copy = TempDir() + "/damaged-" + std::to_string(++counter) + ".img";
    EXPECT_TRUE(Shell("cp '" + FixtureImage(name) + "' '" + copy + "'"));
    return copy;
}

std::string Bytes(const std::string& path) { return ReadWhole(path); }

void Patch(const std::string& path, uint64_t offset, const std::vector<uint8_t>& bytes) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(std::streamoff(offset));
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> U32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

struct Layout {
    exfat::ExFatGeometry g;
    uint64_t FatEntry(uint32_t cluster) const { return (uint64_t(g.fatOffset) << g.bytesPerSectorShift) + 4 * cluster; }
};

Layout LayoutOf(const std::string& image) {
    const std::string b = Bytes(image);
    const auto span = std::span(reinterpret_cast<const uint8_t*>(b.data()), 512);
    auto g = exfat::ParseExFatBootSector(span);
    EXPECT_TRUE(g.has_value());
    return {g.value_or(exfat::ExFatGeometry{})};
}

// Where the File entry of the set named `name` starts.
uint64_t FileEntryOf(const std::string& image, const std::u16string& name) {
    const std::string b = Bytes(image);
    std::string needle;
    for (char16_t c : name.substr(0, 15)) needle += {char(c & 0xFF), char(c >> 8)};
    const size_t at = b.find(needle);
    EXPECT_NE(at, std::string::npos);
    return at - 2 - 64;  // the name entry's type and flags, then the Stream and File entries
}

// True when a log row's text is the text of `id` (its longest part
// between the places filled in).
bool HasText(const RecordingHost& host, uint32_t id) {
    const std::u16string& pattern = LoadString(id);
    std::u16string longest, part;
    for (size_t i = 0; i <= pattern.size(); ++i) {
        if (i == pattern.size() || (pattern[i] == u'%' && i + 1 < pattern.size())) {
            if (part.size() > longest.size()) longest = part;
            part.clear();
            ++i;
        } else {
            part += pattern[i];
        }
    }
    for (const LogRow& row : host.rows)
        if (row.text.find(longest) != std::u16string::npos) return true;
    return false;
}

TEST(ExFatHostile, DamagedMainBootRegionFallsBackToTheBackup) {
    for (bool zeroFirstSector : {false, true}) {
        const std::string image = Damaged("exfat-tree.img");
        // A byte the checksum covers, or the whole boot sector gone.
        if (zeroFirstSector)
            Patch(image, 0, std::vector<uint8_t>(512, 0));
        else
            Patch(image, 512 * 3 + 7, {0x5A});
        ScannedImage scan(image);
        ASSERT_TRUE(scan.found) << zeroFirstSector;
        EXPECT_TRUE(scan.app.ExFatActive());
        EXPECT_TRUE(HasText(scan.host, ids::kExFatBackupBootRegion));
        EXPECT_NE(scan.IndexOf("del1/sub/deep.txt"), std::string::npos);
    }
}

TEST(ExFatHostile, UnusableBootRegionsEndWithAMessage) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> damage;
    };
    auto bothRegions = [](const std::string& image, uint64_t offset, std::vector<uint8_t> bytes) {
        // Both regions, checksums made right again: only the field is wrong.
        for (uint64_t region : {uint64_t(0), uint64_t(12 * 512)}) {
            Patch(image, region + offset, bytes);
            std::string b = Bytes(image).substr(region, 12 * 512);
            const auto span = std::span(reinterpret_cast<const uint8_t*>(b.data()), b.size());
            const uint32_t sum = exfat::BootRegionChecksum(span, 512);
            for (uint64_t at = 0; at < 512; at += 4) Patch(image, region + 11 * 512 + at, U32(sum));
        }
    };
    const Case cases[] = {
        {"checksums of both regions", [](const std::string& i) { Patch(i, 700, {1}); Patch(i, 12 * 512 + 700, {1}); }},
        {"cluster count of four billion", [&](const std::string& i) { bothRegions(i, 0x5C, U32(0xFFFFFFF0u)); }},
        {"root cluster outside the heap", [&](const std::string& i) { bothRegions(i, 0x60, U32(0x7FFFFFFF)); }},
        {"64 MiB sectors", [&](const std::string& i) { bothRegions(i, 0x6C, {26}); }},
        {"FAT inside the boot region", [&](const std::string& i) { bothRegions(i, 0x50, U32(1)); }},
    };
    for (const Case& c : cases) {
        const std::string image = Damaged("exfat-tree.img");
        c.damage(image);
        ScannedImage scan(image);
        EXPECT_FALSE(scan.found) << c.what;
        ASSERT_EQ(scan.host.messages.size(), 1u) << c.what;
        EXPECT_EQ(scan.host.messages[0], LoadString(IDS_INVALID_DRIVE)) << c.what;
    }
}

TEST(ExFatHostile, SetWithABadChecksumIsLeftOutAndCounted) {
    const std::string image = Damaged("exfat-tree.img");
    const uint64_t entry = FileEntryOf(image, u"gone-deep.txt");
    Patch(image, entry + 2, {0x12, 0x34});
    ScannedImage scan(image);
    ASSERT_TRUE(scan.found);
    EXPECT_EQ(scan.IndexOf("docs/reports/2023/gone-deep.txt"), std::string::npos);
    EXPECT_NE(scan.IndexOf("docs/reports/2023"), std::string::npos);
    EXPECT_TRUE(HasText(scan.host, ids::kExFatDamagedSets));
}

TEST(ExFatHostile, ShortBitmapIsToleratedAndCountsTheRestInUse) {
    const std::string image = Damaged("exfat-tree.img");
    const Layout layout = LayoutOf(image);
    const uint64_t root = layout.g.ClusterByteOffset(layout.g.rootCluster);
    const std::string b = Bytes(image);
    uint64_t bitmapEntry = 0;
    for (uint64_t at = root; at < root + 4096; at += 32)
        if (uint8_t(b[at]) == 0x81) bitmapEntry = at;
    ASSERT_NE(bitmapEntry, 0u);
    Patch(image, bitmapEntry + 24, {10, 0, 0, 0, 0, 0, 0, 0});  // 80 of 1536 clusters
    ScannedImage scan(image);
    ASSERT_TRUE(scan.found);
    EXPECT_TRUE(HasText(scan.host, ids::kExFatBitmapShort));
    // Clusters the bitmap does not cover may hold another file's data now.
    const std::string out = TempDir() + "/short-bitmap";
    ASSERT_TRUE(Shell("mkdir -p '" + out + "'"));
    const RecoverResult result = scan.Recover(out);
    EXPECT_TRUE(result.ran);
    EXPECT_EQ(ReadWhole(out + "/del1/sub/deep.txt"), Repeated("deep", 10000));
}

TEST(ExFatHostile, LoopsInTheFatEnd) {
    const std::string image = Damaged("exfat-tree.img");
    const Layout layout = LayoutOf(image);
    // bigdir (cluster 37) has a FAT chain of five clusters: its second one
    // now leads back to its first; the root leads to itself.
    const std::string b = Bytes(image);
    const uint32_t second = Le32(std::span(reinterpret_cast<const uint8_t*>(b.data()), b.size()), layout.FatEntry(37));
    ASSERT_TRUE(layout.g.IsDataCluster(second));
    Patch(image, layout.FatEntry(second), U32(37));
    Patch(image, layout.FatEntry(layout.g.rootCluster), U32(layout.g.rootCluster));
    ScannedImage scan(image);
    ASSERT_TRUE(scan.found);
    EXPECT_NE(scan.IndexOf("bigdir/file-with-a-rather-long-name-001.txt"), std::string::npos);
    EXPECT_NE(scan.IndexOf("del1/sub/subsub/deeper.txt"), std::string::npos);
}

TEST(ExFatHostile, TruncatedImageGivesWhatItHolds) {
    const std::string image = Damaged("exfat-tree.img");
    ASSERT_TRUE(Shell("truncate -s 200K '" + image + "'"));
    ScannedImage scan(image);  // no crash, no hang; the FAT and root fit in it
    const std::string out = TempDir() + "/truncated";
    ASSERT_TRUE(Shell("mkdir -p '" + out + "'"));
    if (scan.found) scan.Recover(out);
    SUCCEED();
}

TEST(ExFatHostile, OtherFileSystemsAreNamedNotCalledCorrupt) {
    if (CaptureCommand("command -v mkfs.ext4").empty()) GTEST_SKIP() << "mkfs.ext4 not installed";
    const std::string image = TempDir() + "/ext4.img";
    ASSERT_TRUE(Shell("truncate -s 8M '" + image + "' && mkfs.ext4 -q -F '" + image + "' >/dev/null 2>&1"));
    EXPECT_EQ(RunCli("scan '" + image + "'").exitCode, 2);
    CliResult result;
    result.out = CaptureCommand(std::string(TAMSIRE_CLI) + " scan '" + image + "' 2>&1");
    EXPECT_NE(result.out.find("This volume holds an ext4 file system, which this version does not read."),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find("corrupt"), std::string::npos);
}

}  // namespace
}  // namespace tamsire::test
