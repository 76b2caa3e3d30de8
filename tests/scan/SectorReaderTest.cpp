/*
 * Tests sector and byte reads through VolumeTable, which maps a drive code to a source path, a
 * byte offset and a length, where length 0 reaches the end of the source. The fixture makes an
 * empty temporary file for each test and resets the table before and after, so codes from one test
 * never reach the next. ftruncate grows the file sparsely, so offsets past 4 GiB can be tested
 * without writing that much data. A replaced source opener records read-ahead hints to check how
 * they are clipped to a volume.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "scan/SectorReader.h"
#include "scan/VolumeTable.h"
#include "sources/FileSource.h"
#include "sources/Sources.h"
#include "support/Fixtures.h"

namespace tamsire {
namespace {

class SectorReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears any codes left by another test before this one assigns its own.
        VolumeTable::Reset();
        path_ = test::TempDir() + "/sparse.img";
        // O_TRUNC starts each test from an empty file.
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd_, 0);
    }
    void TearDown() override {
        VolumeTable::Reset();
        if (fd_ >= 0) ::close(fd_);
    }
    void WriteAt(uint64_t offset, const std::string& text) {
        // pwrite writes at an absolute offset without moving the file position, and the whole text
        // must be written.
        ASSERT_EQ(::pwrite(fd_, text.data(), text.size(), static_cast<off_t>(offset)), ssize_t(text.size()));
    }
    std::string path_;
    int fd_ = -1;
};

TEST_F(SectorReaderTest, ReadsBeyondFourGiBOfASparseImage) {
    // Sector 8,388,608 starts exactly at 4 GiB; a 32-bit offset would wrap to 0.
    const uint64_t sector = 8388608ULL + 3;
    WriteAt(0, "start");
    WriteAt(sector * 512, "far sector");
    // The file ends with that sector; everything between the two writes is a hole that reads as
    // zeros.
    ASSERT_EQ(::ftruncate(fd_, static_cast<off_t>((sector + 1) * 512)), 0);
    VolumeTable::Assign(0, {path_, 0, 0});
    std::array<char, 512> buf{};
    ASSERT_TRUE(ReadSectors(0, sector, buf.data(), buf.size()));
    // The string stops at the first NUL, and the rest of the sector is zero.
    EXPECT_EQ(std::string(buf.data()), "far sector");
    ASSERT_TRUE(ReadSectors(0, 0, buf.data(), buf.size()));
    EXPECT_EQ(std::string(buf.data()), "start");
}

TEST_F(SectorReaderTest, ShortReadsAndBadRequestsFail) {
    // 3 × 512 + 100 = 1636 bytes.
    ASSERT_EQ(::ftruncate(fd_, 512 * 3 + 100), 0);  // three sectors and a piece
    VolumeTable::Assign(0, {path_, 0, 0});
    std::array<char, 1024> buf{};
    // Sectors 1 and 2 cover bytes 512..1535, inside the file.
    EXPECT_TRUE(ReadSectors(0, 1, buf.data(), 1024));
    EXPECT_FALSE(ReadSectors(0, 3, buf.data(), 512)) << "the last sector is cut short";
    // Sectors 2 and 3 would need bytes up to 2047, but the file ends at 1636.
    EXPECT_FALSE(ReadSectors(0, 2, buf.data(), 1024));
    EXPECT_FALSE(ReadSectors(0, 0, buf.data(), 100)) << "not a whole sector";
    // (UINT64_MAX / 256) × 512 does not fit in 64 bits.
    EXPECT_FALSE(ReadSectors(0, UINT64_MAX / 256, buf.data(), 512)) << "offset overflow";
    EXPECT_FALSE(ReadSectors(7, 0, buf.data(), 512)) << "empty drive code";
}

TEST_F(SectorReaderTest, ByteReadsAndSizeHonourTheVolumesOffsetAndLength) {
    WriteAt(0, "outside the volume");
    WriteAt(4096 + 3, "odd offset");
    ASSERT_EQ(::ftruncate(fd_, 10000), 0);
    VolumeTable::Assign(0, {path_, 4096, 0});     // up to the end of the file
    VolumeTable::Assign(1, {path_, 4096, 2048});  // a partition of 2048 bytes
    VolumeTable::Assign(2, {path_, 20000, 0});    // starts past the end: nothing held
    std::array<char, 11> buf{};
    // Volume byte 3 is file byte 4099, where the text was written; the eleventh byte of buf stays
    // 0 and ends the string.
    ASSERT_TRUE(ReadVolumeBytes(0, 3, buf.data(), 10));
    EXPECT_EQ(std::string(buf.data()), "odd offset");
    // 10000 − 4096 = 5904 bytes from the offset to the file's end.
    EXPECT_EQ(VolumeByteSize(0), 10000u - 4096u);
    EXPECT_EQ(VolumeByteSize(1), 2048u);
    EXPECT_EQ(VolumeByteSize(2), 0u);
    EXPECT_EQ(VolumeByteSize(7), std::nullopt) << "empty drive code";
    // 2038 + 10 ends exactly at 2048; starting one byte later needs byte 2048.
    EXPECT_TRUE(ReadVolumeBytes(1, 2038, buf.data(), 10));
    EXPECT_FALSE(ReadVolumeBytes(1, 2039, buf.data(), 10)) << "past the partition's end";
    // 5899 + 10 = 5909 passes the 5904 bytes held.
    EXPECT_FALSE(ReadVolumeBytes(0, 10000 - 4096 - 5, buf.data(), 10)) << "past the file's end";
}

TEST_F(SectorReaderTest, DriveCodesMapToSourcesWithOffsetAndLength) {
    WriteAt(0, "disk boot");
    WriteAt(2048 * 512, "partition boot");
    ASSERT_EQ(::ftruncate(fd_, 4096 * 512), 0);
    auto whole = VolumeTable::Register({path_, 0, 0});
    auto part = VolumeTable::Register({path_, 2048 * 512, 1024 * 512});
    ASSERT_TRUE(whole && part);
    EXPECT_NE(*whole, *part);
    // Registering the same path, offset and length again returns the code it already has.
    EXPECT_EQ(VolumeTable::Register({path_, 0, 0}), whole) << "the same source keeps its code";
    EXPECT_EQ(VolumeTable::PathOf(*part), path_);

    std::array<char, 512> buf{};
    ASSERT_TRUE(ReadSectors(*whole, 0, buf.data(), 512));
    EXPECT_EQ(std::string(buf.data()), "disk boot");
    ASSERT_TRUE(ReadSectors(*part, 0, buf.data(), 512));
    EXPECT_EQ(std::string(buf.data()), "partition boot");
    // 1024 sectors of 512 bytes: sector 1023 is the partition's last one.
    EXPECT_TRUE(ReadSectors(*part, 1023, buf.data(), 512));
    EXPECT_FALSE(ReadSectors(*part, 1024, buf.data(), 512)) << "past the partition's end";

    VolumeTable::Forget(*part);
    EXPECT_FALSE(VolumeTable::Lookup(*part).has_value());
    // Codes 128 and up name whole disks, never rows of the table.
    auto disk = VolumeTable::Lookup(128);
    // Whether code 128 resolves depends on the machine's disks, so it is checked only when it
    // does.
    if (disk) {
        EXPECT_EQ(disk->path.rfind("/dev/", 0), 0u);
    }
}

TEST_F(SectorReaderTest, VolumeIsOpenedReadOnly) {
    VolumeTable::Assign(0, {path_, 0, 0});
    const auto source = OpenVolume(0);
    const auto* file = dynamic_cast<const FileSource*>(source.get());
    ASSERT_NE(file, nullptr) << "a plain image file is read as a file";
    // O_ACCMODE isolates the access mode from the other status flags.
    EXPECT_EQ(::fcntl(file->Descriptor(), F_GETFL) & O_ACCMODE, O_RDONLY);
}

// A source that keeps the read-ahead hints it is given.
class HintRecordingSource final : public ByteSource {
public:
    // Holds a reference, so the test's vector must outlive the source.
    explicit HintRecordingSource(std::vector<std::tuple<uint64_t, uint64_t, ReadAhead>>& hints) : hints_(hints) {}
    // Reads always fail; only the hints matter.
    bool ReadAt(uint64_t, void*, size_t) override { return false; }
    // 1 MiB, so volume 1 holds 1048576 − 4096 bytes.
    uint64_t Size() const override { return 1 << 20; }
    uint32_t SectorSize() const override { return 512; }
    std::string Kind() const override { return "IMAGE"; }
    void WillNeed(uint64_t offset, uint64_t count, ReadAhead when) override { hints_.emplace_back(offset, count, when); }

private:
    std::vector<std::tuple<uint64_t, uint64_t, ReadAhead>>& hints_;
};

TEST_F(SectorReaderTest, ReadAheadHintsLandInsideTheVolume) {
    std::vector<std::tuple<uint64_t, uint64_t, ReadAhead>> hints;
    // Every path opened from here on yields a recording source instead of a real one.
    SetSourceOpener([&hints](const std::string&, SourceError&) -> std::unique_ptr<ByteSource> {
        return std::make_unique<HintRecordingSource>(hints);
    });
    VolumeTable::Assign(0, {path_, 4096, 2048});  // a partition of 2048 bytes
    VolumeTable::Assign(1, {path_, 4096, 0});     // up to the end of the source
    WillNeedVolumeBytes(0, 100, 1000);
    WillNeedVolumeBytes(0, 2000, 1000, ReadAhead::Background);  // runs past the partition's end: cut
    WillNeedVolumeBytes(0, 2048, 10);    // wholly past it: dropped
    WillNeedVolumeBytes(0, 10, 0);       // nothing asked for
    WillNeedVolumeBytes(1, UINT64_MAX - 100, 10);  // the source's offset would overflow
    WillNeedVolumeBytes(7, 0, 10);                 // empty drive code
    // Comes before the expectations, which do not return early, so the opener is replaced again
    // even when a check fails.
    InstallSourceOpener();
    // 4096 + 100 = 4196 with the default Soon; 4096 + 2000 = 6096 cut to 2048 − 2000 = 48 bytes;
    // the other four calls leave no hint.
    const std::vector<std::tuple<uint64_t, uint64_t, ReadAhead>> expected{{4196, 1000, ReadAhead::Soon},
                                                                          {6096, 48, ReadAhead::Background}};
    EXPECT_EQ(hints, expected);
}

}  // namespace
}  // namespace tamsire
