// Opening files that are not sound scan files: each gives its stated
// outcome, nothing crashes, and a refused file leaves the current scan alone.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <random>

#include "ScanBuilders.h"
#include "scanfile/ByteOrder.h"
#include "scanfile/ScanFileLayout.h"
#include "scanfile/ScanInfo.h"
#include "scanfile/ScanTrailer.h"
#include "support/Fixtures.h"
#include "support/RecordingHost.h"

namespace tamsire {
namespace {

using test::RecordingHost;
using Bytes = std::vector<uint8_t>;

// The bytes of a saved FAT and NTFS scan.
Bytes SavedScan(bool ntfs) {
    // Builds a FAT or NTFS scan in memory, saves it, and returns the file's bytes with the trailer
    // cut off.
    AppState app;
    RecordingHost host(app);
    if (ntfs)
        MakeNtfsScan(host);
    else
        MakeFatScan(host);
    const std::string path = test::TempDir() + "/good.DAT";
    EXPECT_TRUE(SaveScanInfo(host, path));
    // Without its trailer: these cases damage the header and the entries,
    // as a file of an older version holds them.
    Bytes bytes = test::ReadAll(path);
    // DecodeTrailer gets at most the last kMaxTrailerSize bytes plus the total size, and
    // trailer->start is the offset where the trailer begins. If no trailer decodes, the test fails
    // and the bytes come back whole.
    const auto trailer = DecodeTrailer(std::span(bytes).last(std::min(bytes.size(), kMaxTrailerSize)), bytes.size());
    EXPECT_TRUE(trailer);
    if (trailer) bytes.resize(trailer->start);
    return bytes;
}

// An NTFS scan file with `runs` run records after the header and one root entry.
Bytes NtfsFileWithRuns(uint32_t runCount, uint32_t runBytes, size_t runsPresent) {
    // The run count and run byte total are set apart from the runs actually written, so the cases
    // can make them disagree. runsPresent run records follow the header, then one default entry.
    NtfsScanHeader h;
    h.runCount = runCount;
    h.runBytes = runBytes;
    const ScanHeaderBytes header = EncodeNtfsHeader(h);
    Bytes bytes(header.begin(), header.end());
    // The first run is tagged 'S' and each later one 'M', with the loop index as its third field.
    for (size_t i = 0; i < runsPresent; ++i) AppendRun(bytes, ScanRun{0, 8, uint32_t(i), 1, uint8_t(i ? 'M' : 'S')});
    AppendEntry(bytes, EntryRecord{});
    return bytes;
}

// A host that already holds a scan, to show that a refused file leaves it.
struct HostWithScan {
    // A FAT scan already in place, so that ExpectUntouched can tell whether a refused open changed
    // the scanner, the entries or the flags.
    AppState app;
    RecordingHost host{app};
    const VolumeScanner* scanner = nullptr;
    size_t entries = 0;
    HostWithScan() {
        MakeFatScan(host);
        host.EndProcess();
        // These flags are set after EndProcess, so ExpectUntouched compares against these values
        // and not against whatever EndProcess leaves.
        app.m_bScanSaved = 0;
        app.m_bSomethingMarked = 1;
        // The scanner's address is kept, so a replaced scanner is caught even if its entry count
        // happens to match.
        scanner = app.scanner.get();
        entries = host.Entries().Size();
    }
    void ExpectUntouched() const {
        EXPECT_EQ(app.scanner.get(), scanner);
        EXPECT_EQ(host.Entries().Size(), entries);
        EXPECT_EQ(app.m_bScanPresent, 1);
        EXPECT_EQ(app.m_bBusy, 0);
        EXPECT_EQ(app.m_bScanSaved, 0);
        EXPECT_EQ(app.m_bSomethingMarked, 1u);
    }
};

// Each case writes a damaged file and opens it over a host that holds a scan. It expects Invalid,
// an untouched scan, exactly one message and a failed log row with code 6.
TEST(ScanInfoHostile, InvalidFilesAreRefusedAndTheCurrentScanStays) {
    const Bytes fat = SavedScan(false);
    struct Case {
        const char* what;
        std::function<Bytes()> make;
    };
    // Cuts at 300, 512 and 555 bytes give a file shorter than the 512-byte header, a header with
    // no record, and a first record of only 43 bytes. In the run cases, 27 bytes for 2 runs miss 2
    // × 14 = 28. 1000 runs claim 14000 bytes with two present. 0x12492492 × 14 is 0xFFFFFFFC,
    // consistent but near 4 GiB. 0x80000000 × 14 truncated to 32 bits is 0, matching the stated
    // total of 0.
    const Case cases[] = {
        {"zero-length file", [] { return Bytes{}; }},
        {"shorter than a header", [&] { return Bytes(fat.begin(), fat.begin() + 300); }},
        {"header only, no root record", [&] { return Bytes(fat.begin(), fat.begin() + 512); }},
        {"root record cut short", [&] { return Bytes(fat.begin(), fat.begin() + 512 + 43); }},
        {"random bytes",
         [] {
             // The fixed seed 7 makes the 4096 random bytes the same on every run.
             std::mt19937 random(7);
             Bytes b(4096);
             for (auto& x : b) x = uint8_t(random());
             return b;
         }},
        {"NTFS magic at offset 38",
         [&] {
             Bytes b = fat;
             // Zeroes 64 bytes from offset 36 of a FAT file, then writes the NTFS magic two bytes
             // into that span.
             std::memset(b.data() + 36, 0, 64);
             std::memcpy(b.data() + 38, kNtfsMagic.data(), kNtfsMagic.size());
             return b;
         }},
        {"FAT type out of range",
         [&] {
             Bytes b = fat;
             // The case title names byte 6 as the FAT type, and 3 is written there.
             b[6] = 3;
             return b;
         }},
        {"run bytes disagree with run count", [] { return NtfsFileWithRuns(2, 27, 2); }},
        {"run array longer than the file", [] { return NtfsFileWithRuns(1000, 14000, 2); }},
        {"absurd run count", [] { return NtfsFileWithRuns(0x12492492, 0x12492492u * 14u, 2); }},
        {"run count wrapping 32 bits", [] { return NtfsFileWithRuns(0x80000000u, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = test::TempDir() + "/bad.DAT";
        // The same bad.DAT path is rewritten for every case. A fresh HostWithScan is built each
        // time, so one case's outcome cannot carry into the next.
        test::WriteAll(path, c.make());
        HostWithScan current;
        EXPECT_EQ(OpenScanInfo(current.host, path), OpenScanResult::Invalid);
        current.ExpectUntouched();
        ASSERT_EQ(current.host.messages.size(), 1u);
        EXPECT_EQ(current.host.messages[0], u"Not a valid scan file, to resume recovery of crashed disk");
        const test::LogRow& row = current.host.rows.back();
        EXPECT_EQ(row.activity, u"Not a valid scan file");
        // The expected text widens the path one byte per UTF-16 unit.
        EXPECT_EQ(row.text, std::u16string(path.begin(), path.end()) + u", does not contain scan information");
        EXPECT_EQ(row.status, u"Process failed");
        EXPECT_EQ(row.code, 6);
    }
}

// A missing file, a directory and a named pipe must each give CannotOpen, not Invalid, with the
// path in the message.
TEST(ScanInfoHostile, UnreadablePathsSayErrorOpeningFile) {
    const std::string dir = test::TempDir();
    const std::string fifo = dir + "/fifo.DAT";
    // mkfifo with mode 0600 makes a FIFO in the temporary folder; the ASSERT stops the test if it
    // cannot.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {dir + "/missing.DAT", dir, fifo}) {
        SCOPED_TRACE(path);
        HostWithScan current;
        EXPECT_EQ(OpenScanInfo(current.host, path), OpenScanResult::CannotOpen);
        current.ExpectUntouched();
        ASSERT_EQ(current.host.messages.size(), 1u);
        EXPECT_EQ(current.host.messages[0], u"Error opening file " + std::u16string(path.begin(), path.end()));
        EXPECT_EQ(current.host.rows.back().activity, u"Unable to open scan file, to resume recovery");
        EXPECT_EQ(current.host.rows.back().code, 6);
    }
}

TEST(ScanInfoHostile, ALoaderOfTheOtherKindRefusesTheFile) {
    const std::string path = test::TempDir() + "/fat.DAT";
    test::WriteAll(path, SavedScan(false));
    AppState app;
    RecordingHost host(app);
    CNtfsScanner& ntfs = MakeNtfsScan(host);
    // The NTFS loader refuses the FAT file, while the FAT loader below accepts the same file, so
    // the refusal comes from the kind and not from damage.
    EXPECT_FALSE(LoadNtfsScanInfo(ntfs, host, path));
    EXPECT_EQ(host.messages.at(0), u"Not a valid scan file, to resume recovery of crashed disk");

    AppState app2;
    RecordingHost host2(app2);
    CFatScanner& fat = MakeFatScan(host2);
    EXPECT_TRUE(LoadFatScanInfo(fat, host2, path));
}

TEST(ScanInfoHostile, RecordsCutShortAtTheEndAreLeftOut) {
    const Bytes fat = SavedScan(false);
    // Walk the records to find where each one ends.
    std::vector<size_t> ends;
    // Each record's first byte is its name length in UTF-16 units, so a record spans
    // kScanEntryFixedSize plus twice that byte. ends[i] is the offset just past record i.
    for (size_t at = 512; at < fat.size();) {
        at += kScanEntryFixedSize + 2 * fat[at];
        ends.push_back(at);
    }
    // The walk must land exactly on the end of the file, which holds only because SavedScan
    // removed the trailer.
    ASSERT_EQ(ends.back(), fat.size());
    struct Case {
        const char* what;
        size_t keep;
        size_t records;
    };
    // keep is the number of bytes written and records the number of entries expected to load.
    // Dropping the final byte, keeping one byte past the second-to-last record, or cutting the
    // third record after 20 bytes each loses the incomplete record.
    const Case cases[] = {
        {"whole file", fat.size(), ends.size()},
        {"last name cut", fat.size() - 1, ends.size() - 1},
        {"only the length byte of the last record", ends[ends.size() - 2] + 1, ends.size() - 1},
        {"block of the third record cut", ends[1] + 20, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = test::TempDir() + "/cut.DAT";
        test::WriteAll(path, Bytes(fat.begin(), fat.begin() + long(c.keep)));
        AppState app;
        RecordingHost host(app);
        EXPECT_EQ(OpenScanInfo(host, path), OpenScanResult::Loaded);
        EXPECT_EQ(host.Entries().Size(), c.records);
        // A truncated file still loads and logs a completed process.
        EXPECT_EQ(host.rows.back().text, u"Process completed");
    }
}

TEST(ScanInfoHostile, DamagedRecordsLoadWithoutHarm) {
    // Flip bytes anywhere after the header: every load must finish, and
    // whatever it adds keeps the entry list sound (the sanitizer build
    // watches the memory side).
    for (bool ntfs : {false, true}) {
        const Bytes good = SavedScan(ntfs);
        // Fixed seeds, 5 for FAT and 11 for NTFS, make the 150 rounds repeatable.
        std::mt19937 random(ntfs ? 11 : 5);
        for (int round = 0; round < 150; ++round) {
            Bytes bytes = good;
            const int flips = 1 + int(random() % 8);
            // Flips land only past the first 512 bytes, so the header is never hit but runs and
            // records are. A flip writes a random byte, which may equal the old one.
            for (int i = 0; i < flips; ++i) bytes[512 + random() % (bytes.size() - 512)] = uint8_t(random());
            const std::string path = test::TempDir() + "/flip.DAT";
            test::WriteAll(path, bytes);
            AppState app;
            RecordingHost host(app);
            const OpenScanResult result = OpenScanInfo(host, path);
            // Refusal is an allowed outcome; only a load that returns Loaded has its entries
            // checked.
            if (result != OpenScanResult::Loaded) continue;
            for (const EntryRecord& r : host.Entries()) {
                EXPECT_LE(r.markState, kPartlyMarked);
                EXPECT_LE(r.deleted, 1);
                EXPECT_LE(r.name.size(), kMaxStoredNameUnits);
            }
            // The recounted entry total must still match the list after damage.
            EXPECT_EQ(app.scanner->totals.entryCount, host.Entries().Size());
        }
    }
}

}  // namespace
}  // namespace tamsire
