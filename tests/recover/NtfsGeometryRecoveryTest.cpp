// Recovery from NTFS volumes of 4096-byte sectors and of 2 MiB clusters
// through `tamsire recover`, as a user runs it: sparse and never-written
// ranges stay holes (a deleted 100 GiB sparse file takes no room), the
// bytes come back as they were written, and the summary counts only what
// was read.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <regex>

#include "RecoverTestSupport.h"

namespace tamsire::test {
namespace {

struct Written {
    const char* path;
    std::string bytes;
};

std::string BlockPattern(int blocks) {
    std::string out;
    for (int i = 0; i < blocks; ++i) out.append(4096, char(i % 251));
    return out;
}

// Bytes actually stored for a file: a hole takes none.
uint64_t StoredBytes(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? uint64_t(st.st_blocks) * 512 : UINT64_MAX;
}

uint64_t FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

std::string ReadAt(const std::string& path, uint64_t offset, size_t size) {
    std::string out(size, '\0');
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return {};
    const ssize_t n = ::pread(fd, out.data(), size, off_t(offset));
    ::close(fd);
    out.resize(n < 0 ? 0 : size_t(n));
    return out;
}

TEST(NtfsGeometryRecovery, FourKibSectorsWithSparseFilesAndHoles) {
    const std::string out = TempDir() + "/out";
    const auto result = RunCli("recover --all --to '" + out + "' '" + FixtureImage("ntfs-4k.img") + "'");
    ASSERT_EQ(result.exitCode, 0) << result.out;

    // The recovered file has the access time it had on the volume (looked at
    // before anything reads the file).
    struct stat st {};
    ASSERT_EQ(::stat((out + "/accessed.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_atime, 981173106);  // 2001-02-03 04:05:06 UTC

    const Written written[] = {
        {"gone/inner/deep.txt", Repeated("deep", 5000)},
        {"gone/small.txt", Repeated("small", 300)},
        {"gone/empty.txt", ""},
        {"accessed.txt", Repeated("accessed", 500)},
        {"fragmented.bin", BlockPattern(1500)},
        {"interleaved.bin", BlockPattern(1500)},
        {"Lost Folder(s)/Folder 64/left-behind.txt", Repeated("left behind", 1234)},
        {"Lost Folder(s)/Record 77/child.txt", Repeated("child", 2500)},
    };
    for (const Written& w : written) EXPECT_EQ(ReadWhole(out + "/" + w.path), w.bytes) << w.path;

    // Sparse files keep their size and their holes; their data is in place.
    EXPECT_EQ(FileSize(out + "/sparse.bin"), 5368709120ull);
    EXPECT_EQ(ReadAt(out + "/sparse.bin", 1000000, 6), "middle");
    EXPECT_EQ(ReadAt(out + "/sparse.bin", 0, 4), std::string(4, '\0'));
    EXPECT_LT(StoredBytes(out + "/sparse.bin"), 1u << 20);
    EXPECT_EQ(FileSize(out + "/huge-sparse.bin"), 107374182400ull);
    EXPECT_LT(StoredBytes(out + "/huge-sparse.bin"), 1u << 20);
    // Written 10,000 bytes deep, then grown: the rest was never written.
    EXPECT_EQ(FileSize(out + "/partial.bin"), 10000000u);
    EXPECT_EQ(ReadAt(out + "/partial.bin", 0, 10000), Repeated("partial", 10000));
    EXPECT_EQ(ReadAt(out + "/partial.bin", 9999990, 10), std::string(10, '\0'));
    EXPECT_LT(StoredBytes(out + "/partial.bin"), 1u << 20);

    // "N files recovered (B bytes)": B is what was read, the holes left out.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(result.out, m, std::regex(R"((\d+) files recovered \((\d+) bytes\))"))) << result.out;
    const uint64_t bytes = std::stoull(m[2]);
    EXPECT_GE(bytes, 2 * 6144000u + 10000 + 5000);
    EXPECT_LT(bytes, 13000000u);
}

TEST(NtfsGeometryRecovery, TwoMibClusters) {
    const std::string out = TempDir() + "/out";
    const auto result = RunCli("recover --all --to '" + out + "' '" + FixtureImage("ntfs-2m.img") + "'");
    ASSERT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(ReadWhole(out + "/gone/big.bin"), Repeated("two clusters", 3000000));
    EXPECT_EQ(ReadWhole(out + "/gone/small.txt"), Repeated("small", 321));
}

// Names and runs that ntfs-3g kept in extension records: the deleted file
// of 400 fragments comes back whole, under its own name and folder, its
// holes as zeros.
TEST(NtfsGeometryRecovery, ExtensionRecords) {
    const std::string out = TempDir() + "/out";
    const auto result = RunCli("recover --all --to '" + out + "' '" + FixtureImage("ntfs-extension.img") + "'");
    ASSERT_EQ(result.exitCode, 0) << result.out;
    std::string fragmented;
    for (int i = 0; i < 400; ++i) {
        fragmented.append(4096, char(i % 251));
        if (i < 399) fragmented.append(4096, '\0');
    }
    const Written written[] = {
        {"tree/fragmented.bin", fragmented},
        {"tree/streams-kept/gone.txt", Repeated("gone", 3000)},
        {"tree/streams-kept/inner/deep.txt", Repeated("deep", 5000)},
        {"tree/empty.txt", ""},
    };
    for (const Written& w : written) EXPECT_EQ(ReadWhole(out + "/" + w.path), w.bytes) << w.path;
    EXPECT_NE(result.out.find("0 of them partly"), std::string::npos) << result.out;
}

// A saved scan of a volume with 4096-byte records is recovered from later:
// the scan file has no field for the record size, which the MFT's first
// record gives again.
TEST(NtfsGeometryRecovery, FromASavedScanOfFourKibRecords) {
    const std::string image = FixtureImage("ntfs-4k.img");
    const std::string file = TempDir() + "/fourk.DAT";
    ASSERT_EQ(RunCli("scan '" + image + "' --save '" + file + "'").exitCode, 0);
    const std::string out = TempDir() + "/out";
    const auto result = RunCli("recover '" + file + "' --source '" + image + "' --all --to '" + out + "'");
    ASSERT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(ReadWhole(out + "/gone/inner/deep.txt"), Repeated("deep", 5000));
    EXPECT_EQ(ReadWhole(out + "/Lost Folder(s)/Folder 64/left-behind.txt"), Repeated("left behind", 1234));
}

}  // namespace
}  // namespace tamsire::test
