// FAT directory chains that run into each other: each directory cluster is
// walked once per scan, however many folders' chains lead to it.
#include <gtest/gtest.h>

#include "HostileFat.h"
#include "support/Fixtures.h"

namespace tamsire::test {
namespace {

TEST(FatBounds, CrossLinkedDirectoryChainsAreWalkedOnce) {
    // 300 folders whose chains all run on into one tail of 1,000 clusters of
    // deleted entries: each walk read the whole tail again, 4.8 million
    // entries (11 s, 1.4 GB) from a 2 MB volume.
    constexpr uint32_t kFolders = 300, kTail = 1000;
    Fat16Image image(4100);
    const uint32_t tailStart = 2 + kFolders;
    for (uint32_t t = 0; t < kTail; ++t) {
        const uint32_t cluster = tailStart + t;
        for (uint32_t slot = 0; slot < 16; ++slot) {
            image.PutEntry(cluster, slot, NumberedShortName('F', t * 16 + slot).substr(0, 8) + "TXT", 0x20, 0, 0);
            image.Delete(cluster, slot);
        }
        image.Link(cluster, t + 1 < kTail ? cluster + 1 : 0xFFFF);
    }
    for (uint32_t f = 0; f < kFolders; ++f) {
        const uint32_t cluster = 2 + f;
        image.PutEntry(0, f, NumberedShortName('D', f), 0x10, cluster, 0);
        image.StartFolder(cluster, 0);
        for (uint32_t slot = 2; slot < 16; ++slot) {  // a full first cluster, so the walk goes on
            image.PutEntry(cluster, slot, NumberedShortName('G', f * 16 + slot).substr(0, 8) + "TXT", 0x20, 0, 0);
            image.Delete(cluster, slot);
        }
        image.Link(cluster, tailStart);
    }
    const CliResult run = RunCli("scan " + image.Save() + " --tsv --no-conditions");
    ASSERT_EQ(run.exitCode, 0);
    const auto lines = SplitText(run.out, '\n');
    // Header, root, the folders with their own entries, and the tail once,
    // in the first folder that reached it.
    ASSERT_EQ(lines.size(), 2u + kFolders * 15 + kTail * 16);
    size_t inFirst = 0;
    for (const std::string& line : lines)
        if (line.find("\tD0000000/X") != std::string::npos) ++inFirst;
    EXPECT_EQ(inFirst, 14 + kTail * 16u);
}

}  // namespace
}  // namespace tamsire::test
