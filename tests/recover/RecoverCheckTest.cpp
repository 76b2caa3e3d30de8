// What recovery tells about files it cannot fully trust: clusters that
// other files own now, runs that leave the volume, sparse runs and the
// initialized size.
#include <gtest/gtest.h>

#include <filesystem>

#include "RecoverTestSupport.h"
#include "recover/NtfsDataStream.h"
#include "recover/RecoverTexts.h"

namespace tamsire::test {
namespace {

namespace fs = std::filesystem;

// A file written after the deletions takes the lowest free clusters, which
// held a deleted file: that file is reported as possibly overwritten.
TEST(RecoverCheck, FatClustersTakenByANewFileAreReported) {
    const std::string work = TempDir();
    const std::string image = work + "/reuse.img";
    fs::copy_file(FixtureImage("fat12.img"), image);
    if (!Shell("yes NEWDATA | head -c 3000 > '" + work + "/new.txt' && MTOOLS_SKIP_CHECK=1 mcopy -i '" + image +
               "' '" + work + "/new.txt' ::/NEW.TXT"))
        GTEST_SKIP() << "mtools is not available";
    ScannedImage scan(image);
    ASSERT_TRUE(scan.found);
    fs::create_directory(work + "/out");
    const RecoverResult result = scan.Recover(work + "/out");
    EXPECT_GE(result.partly, 1u);
    const auto rows = RowsWithStatus(scan.host, recovertext::kMayBeOverwritten);
    ASSERT_FALSE(rows.empty());
    EXPECT_NE(rows[0].find("X1.TMP: "), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find("may be overwritten"), std::string::npos) << rows[0];
}

// Runs placed by hand over the DFTT NTFS image (1 KiB clusters; sing1.dat
// lies in cluster 4078): a sparse run, a real one and one past the volume.
TEST(RecoverCheck, NtfsSparseOutsideAndUninitializedBytes) {
    ScannedImage scan(FixtureImage("dftt/7-ntfs-undel.dd"));
    const std::string out = TempDir();
    ASSERT_TRUE(scan.Recover(out).ran);
    const std::string expected = ReadWhole(out + "/sing1.dat");
    ASSERT_EQ(expected.size(), 780u);

    DataPiece piece;
    piece.nonResident = true;
    piece.startVcn = 0;
    piece.lastVcn = 2;
    piece.dataSize = 3 * 1024;
    piece.initializedSize = 2 * 1024 + 512;
    piece.runs = {
        {0, 1, 0, 0, ntfs::kRunTagStart},     // sparse
        {0, 1, 4078, 2, ntfs::kRunTagMore},   // cluster 4078
        {0, 1, 100000, 4, ntfs::kRunTagMore}, // far past the 6016 clusters
    };
    StreamGeometry g;
    g.driveCode = 0;
    g.sectorsPerCluster = 2;
    g.volumeClusters = 6016;
    VectorSink sink;
    const ReadReport r = ReadDataStream({piece}, g, piece.dataSize, sink);
    ASSERT_EQ(sink.bytes.size(), 3072u);
    EXPECT_EQ(std::string(sink.bytes.begin(), sink.bytes.begin() + 1024), std::string(1024, '\0'));
    EXPECT_EQ(std::string(sink.bytes.begin() + 1024, sink.bytes.begin() + 1024 + 780), expected);
    EXPECT_EQ(std::string(sink.bytes.begin() + 2048, sink.bytes.end()), std::string(1024, '\0'));
    EXPECT_TRUE(r.runsOutsideVolume);
    EXPECT_EQ(r.zeroFilled, 512u);  // the initialized part of the outside run; the rest is zeros by right
    EXPECT_FALSE(r.Complete());
}

// Damage no tool makes, over the same image: a piece whose starting VCN
// wraps (it once made the reader loop for ever without moving on), and a
// run that crosses the end of the source (the bytes inside come back, the
// rest are missing, not a whole run of zeros).
TEST(RecoverCheck, NtfsWrappingVcnAndRunAcrossTheSourceEnd) {
    ScannedImage scan(FixtureImage("dftt/7-ntfs-undel.dd"));
    const std::string out = TempDir();
    ASSERT_TRUE(scan.Recover(out).ran);
    const std::string expected = ReadWhole(out + "/sing1.dat");
    ASSERT_EQ(expected.size(), 780u);

    auto piece = [](uint64_t startVcn, std::vector<ntfs::NtfsRunRecord> runs) {
        DataPiece p;
        p.nonResident = true;
        p.startVcn = startVcn;
        uint64_t clusters = 0;
        for (const auto& r : runs) clusters += r.length;
        p.lastVcn = startVcn + clusters - 1;
        p.dataSize = p.initializedSize = p.allocatedSize = 3 * 1024;
        p.runs = std::move(runs);
        return p;
    };
    StreamGeometry g;
    g.driveCode = 0;
    g.sectorsPerCluster = 2;
    g.volumeClusters = 6016;

    {
        const std::vector<DataPiece> pieces = {piece(0, {{0, 1, 4078, 2, ntfs::kRunTagStart}}),
                                               piece(UINT64_MAX - 1, {{0, 2, 100, 1, ntfs::kRunTagStart}})};
        VectorSink sink;
        const ReadReport r = ReadDataStream(pieces, g, 3 * 1024, sink);
        ASSERT_EQ(sink.bytes.size(), 3072u);
        EXPECT_EQ(std::string(sink.bytes.begin(), sink.bytes.begin() + 780), expected);
        EXPECT_EQ(r.zeroFilled, 2048u);  // VCNs 1 and 2 have no place
        EXPECT_FALSE(r.notes.empty());   // the run list is called damaged
    }
    {
        // Cluster 4078 (sing1.dat) and two more, on a source that ends 780
        // bytes into that cluster.
        g.sourceBytes = 4078 * 1024 + 780;
        const std::vector<DataPiece> pieces = {piece(0, {{0, 3, 4078, 2, ntfs::kRunTagStart}})};
        VectorSink sink;
        const ReadReport r = ReadDataStream(pieces, g, 3 * 1024, sink);
        ASSERT_EQ(sink.bytes.size(), 3072u);
        EXPECT_EQ(std::string(sink.bytes.begin(), sink.bytes.begin() + 780), expected);
        EXPECT_EQ(r.zeroFilled, 3072u - 780u);
        EXPECT_EQ(r.skipped, 3072u - 780u);
        EXPECT_TRUE(r.runsOutsideVolume);
    }
}

}  // namespace
}  // namespace tamsire::test
