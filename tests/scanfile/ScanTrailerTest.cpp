// The trailer a scan file carries after its entries: what a live scan
// remembers of its volume comes back when the file is opened, files
// without a trailer still open, and a reader that knows no trailer reads
// exactly the entries and stops at it.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "ScanBuilders.h"
#include "drives/ScanStart.h"
#include "scan/VolumeProbe.h"
#include "scan/VolumeTable.h"
#include "scanfile/ScanFileLayout.h"
#include "scanfile/ScanInfo.h"
#include "scanfile/ScanTrailer.h"
#include "support/Fixtures.h"
#include "support/RecordingHost.h"

namespace tamsire {
namespace {

using test::RecordingHost;
namespace fs = std::filesystem;

// Entries as a reader that knows no trailer counts them: records until the
// end of the file, a record cut short ends the list.
size_t LegacyEntryCount(const std::vector<uint8_t>& file, size_t entriesStart) {
    size_t count = 0;
    for (size_t at = entriesStart; at < file.size(); ++count) {
        const size_t size = kScanEntryFixedSize + 2 * size_t(file[at]);
        if (size > file.size() - at) break;
        at += size;
    }
    return count;
}

size_t EntriesStart(const std::vector<uint8_t>& file) {
    ScanHeaderBytes header{};
    std::copy(file.begin(), file.begin() + kScanHeaderSize, header.begin());
    if (DetectScanFileKind(header) == ScanFileKind::Fat) return kScanHeaderSize;
    return kScanHeaderSize + DecodeNtfsHeader(header).runBytes;
}

class TrailerOnImage : public ::testing::TestWithParam<const char*> {};

TEST_P(TrailerOnImage, RemembersTheVolumeAndOlderReadersStopBeforeIt) {
    const std::string image = test::FixtureImage(GetParam());
    AppState app;
    RecordingHost host(app);
    VolumeTable::Assign(9, VolumeSource{image, 0, 0});
    ScanTarget target{9, ProbeVolume(9), fs::file_size(image) / 512};
    ASSERT_TRUE(RunScan(host, target));
    const std::string path = test::TempDir() + "/trailer.DAT";
    ASSERT_TRUE(SaveScanInfo(host, path));

    AppState reopened;
    RecordingHost loaded(reopened);
    ASSERT_EQ(OpenScanInfo(loaded, path), OpenScanResult::Loaded);
    char real[PATH_MAX];
    ASSERT_TRUE(::realpath(image.c_str(), real));
    EXPECT_EQ(reopened.origin.path, real);
    ASSERT_TRUE(reopened.origin.identity);
    EXPECT_EQ(*reopened.origin.identity, *ReadVolumeIdentity(9));
    EXPECT_NE(reopened.origin.identity->serial, 0u);
    EXPECT_TRUE(reopened.origin.fromScanFile);
    EXPECT_FALSE(reopened.origin.sourceChecked);
    test::ExpectSameStoredFields(host.Entries(), loaded.Entries());

    const std::vector<uint8_t> bytes = test::ReadAll(path);
    EXPECT_EQ(LegacyEntryCount(bytes, EntriesStart(bytes)), host.Entries().Size());

    // The same file as an older version wrote it: no trailer, same scan.
    const auto found = DecodeTrailer(std::span(bytes).last(kMaxTrailerSize), bytes.size());
    ASSERT_TRUE(found);
    const std::string old = test::TempDir() + "/old.DAT";
    test::WriteAll(old, std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(found->start)));
    AppState oldApp;
    RecordingHost oldHost(oldApp);
    ASSERT_EQ(OpenScanInfo(oldHost, old), OpenScanResult::Loaded);
    test::ExpectSameStoredFields(host.Entries(), oldHost.Entries());
    EXPECT_FALSE(oldApp.origin.identity);
    EXPECT_TRUE(oldApp.origin.path.empty());
    EXPECT_TRUE(oldApp.origin.fromScanFile);
}

INSTANTIATE_TEST_SUITE_P(Images, TrailerOnImage, ::testing::Values("fat12.img", "fat32.img", "ntfs-small.img"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(ScanTrailer, UnknownTagsAreKeptAndTheTrailerNeverOutgrowsAnEntry) {
    ScanOrigin origin;
    origin.path = "/images/" + std::string(2000, 'p');  // far too long to fit
    origin.identity = VolumeIdentity{VolumeKind::Fat16, 4, 512, 4, 131072, 0x1234ABCD};
    ScanTrailer trailer = TrailerOf(origin);
    trailer.Set(0x0201, {1, 2, 3});
    const std::vector<uint8_t> bytes = EncodeTrailer(trailer);
    EXPECT_LE(bytes.size(), kMaxTrailerSize);
    EXPECT_LT(bytes.size(), kScanEntryFixedSize + 2 * kMaxStoredNameUnits);

    const auto found = DecodeTrailer(bytes, 1000 + bytes.size());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->start, 1000u);
    const ScanOrigin back = OriginOf(found->trailer);
    EXPECT_EQ(back.identity, origin.identity);
    EXPECT_TRUE(back.path.empty());  // left out rather than cut
    ASSERT_NE(found->trailer.Find(0x0201), nullptr);
    EXPECT_EQ(*found->trailer.Find(0x0201), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(ScanTrailer, DamagedTrailersAreNotTrailers) {
    ScanOrigin origin;
    origin.path = "/dev/sdb1";
    const std::vector<uint8_t> good = EncodeTrailer(TrailerOf(origin));
    const size_t footer = good.size() - kTrailerFooterSize;
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
    } cases[] = {
        {"no marker", 0, 0x00},
        {"length past the file", footer + 1, 0xFF},
        {"length below a footer", footer, 3},
        {"record longer than the trailer", 3, 0xFF},
        {"magic", footer + 10, 'x'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        bytes[c.at] = c.value;
        EXPECT_FALSE(DecodeTrailer(bytes, bytes.size() + 600));
    }
    EXPECT_FALSE(DecodeTrailer(good, good.size() - 1));  // a file shorter than its tail
}

}  // namespace
}  // namespace tamsire
