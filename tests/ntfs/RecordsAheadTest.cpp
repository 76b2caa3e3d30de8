// Where the volume can be read from two threads, the records not in use
// are read and parsed ahead of the second pass on a thread of its own. A
// scan must list exactly what it lists when the pass reads every record
// itself: the same entries in the same order, the same deleted data for
// the conditions, on every NTFS image we have and on damaged ones.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "NtfsScanHelper.h"
#include "scan/SectorReader.h"
#include "scan/TextUtil.h"
#include "support/Fixtures.h"

namespace tamsire::test {
namespace {

// The image read through a source that says whether it may be read from
// two threads, and that fails reads longer than `maxRead` (such as the
// thread's pieces of the MFT).
class TestSource final : public ByteSource {
public:
    TestSource(const std::string& path, bool concurrent, size_t maxRead)
        : inner_(OpenSource(path)), concurrent_(concurrent), maxRead_(maxRead) {}
    bool ReadAt(uint64_t offset, void* buffer, size_t count) override {
        return count <= maxRead_ && inner_->ReadAt(offset, buffer, count);
    }
    uint64_t Size() const override { return inner_->Size(); }
    uint32_t SectorSize() const override { return inner_->SectorSize(); }
    std::string Kind() const override { return inner_->Kind(); }
    bool ConcurrentReads() const override { return concurrent_; }
    bool ReadIfCached(uint64_t offset, void* buffer, size_t count) override {
        return count <= maxRead_ && inner_->ReadIfCached(offset, buffer, count);
    }

private:
    std::unique_ptr<ByteSource> inner_;
    bool concurrent_;
    size_t maxRead_;
};

// Everything a scan leaves for the list, the scan file and the conditions.
std::vector<std::string> Describe(const NtfsScan& scan) {
    std::vector<std::string> lines;
    const CNtfsScanner& scanner = scan.Scanner();
    for (const EntryRecord& e : scan.Entries()) {
        std::string line = std::to_string(e.id) + " <" + std::to_string(e.parentId) + " " + ToUtf8(e.name) +
                           " a" + std::to_string(e.attributes) + " s" + std::to_string(e.size) + " d" +
                           std::to_string(e.deleted) + " f" + std::to_string(e.scannerFlag) + " t" +
                           std::to_string(e.created.AsFileTime()) + "/" + std::to_string(e.modified.AsFileTime()) +
                           "/" + std::to_string(e.accessed.AsFileTime());
        if (const auto* data = scanner.ScannedDeletedData(e.id)) {
            line += " data r" + std::to_string(data->resident) + " " + std::to_string(data->size);
            for (const auto& piece : data->pieces) {
                line += " [" + std::to_string(piece.startVcn) + "-" + std::to_string(piece.lastVcn) + " " +
                        std::to_string(piece.dataSize);
                for (const auto& run : piece.runs)
                    line += " " + std::to_string(run.offset) + "+" + std::to_string(run.length);
                line += "]";
            }
        }
        lines.push_back(line);
    }
    const ScanTotals& t = scanner.totals;
    lines.push_back("totals " + std::to_string(t.entryCount) + " " + std::to_string(t.folderCount) + " " +
                    std::to_string(t.fileCount) + " " + std::to_string(t.totalBytes) + " list " +
                    std::to_string(scanner.hasAttributeList) + " lost " + std::to_string(scanner.lostRootCreated));
    return lines;
}

void ExpectSameScanBothWays(const std::string& image, size_t maxRead = std::numeric_limits<size_t>::max()) {
    const NtfsScan alone(image, std::make_shared<TestSource>(image, false, maxRead));
    const NtfsScan ahead(image, std::make_shared<TestSource>(image, true, maxRead));
    ASSERT_TRUE(alone.found);
    ASSERT_TRUE(ahead.found);
    EXPECT_EQ(Describe(ahead), Describe(alone));
}

class RecordsAheadImage : public ::testing::TestWithParam<const char*> {};

TEST_P(RecordsAheadImage, ListsWhatThePassAloneLists) {
    const std::string image = FixtureImage(GetParam());
    ExpectSameScanBothWays(image);
    // The thread's pieces cannot be read: every record goes back to the pass.
    ExpectSameScanBothWays(image, 64 << 10);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RecordsAheadImage,
                         ::testing::Values("ntfs-tree.img", "ntfs-small.img", "ntfs-4k.img", "ntfs-64k.img",
                                           "ntfs-128k.img", "ntfs-1m.img", "ntfs-2m.img", "ntfs-extension.img",
                                           "cond-ntfs.img", "dftt/7-ntfs-undel.dd"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

TEST(RecordsAhead, DamagedRecordsNotInUseAreHandledAsThePassWould) {
    // Damage no tool makes, to records not in use: one is no FILE record
    // any more, one claims a base record, one has a broken update
    // sequence, one a flag byte no record has.
    std::ifstream in(FixtureImage("ntfs-tree.img"), std::ios::binary);
    std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    uint64_t mftCluster = 0;
    for (int i = 0; i < 8; ++i) mftCluster |= uint64_t(image[48 + i]) << (8 * i);
    const uint64_t mft = mftCluster * image[13] * 512;
    int damaged = 0;
    for (uint64_t at = mft + 16 * 1024; at + 1024 <= image.size() && damaged < 4; at += 1024) {
        if (std::string(image.begin() + long(at), image.begin() + long(at) + 4) != "FILE" || (image[at + 22] & 1))
            continue;
        switch (damaged++) {
            case 0: image[at] = 'B', image[at + 1] = 'A', image[at + 2] = 'A', image[at + 3] = 'D'; break;
            case 1: image[at + 32] = 5; break;
            case 2: image[at + 511] ^= 0xFF; break;
            case 3: image[at + 22] = 0x0C; break;
        }
    }
    ASSERT_EQ(damaged, 4) << "the image has too few records not in use";
    const std::string path = TempDir() + "/records-ahead-damaged.img";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), long(image.size()));
    ExpectSameScanBothWays(path);
}

TEST(RecordsAhead, FileImagesAreReadFromTwoThreads) {
    // The comparisons above mean something only when the thread runs for
    // the images the tool opens.
    const NtfsScan scan(FixtureImage("ntfs-tree.img"));
    EXPECT_TRUE(ShareVolume(0).has_value());
}

}  // namespace
}  // namespace tamsire::test
