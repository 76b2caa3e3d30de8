// NTFS volumes with tens of thousands of folders shaped to make the second
// pass sweep the pending folders once per level, or every folder's index
// walk cover the whole volume: the work must follow the volume's size and
// entry count.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "CountingSource.h"
#include "MeasuredRun.h"
#include "SyntheticNtfs.h"
#include "drives/ScanStart.h"
#include "ntfs/NtfsScanner.h"
#include "support/Fixtures.h"
#include "support/RecordingHost.h"

namespace tamsire::test {
namespace {

constexpr uint32_t kFolderAttr = 0x10000000;
constexpr uint32_t kFirstRecord = 16;

std::u16string Utf16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A volume whose MFT is one run from sector 64 with room for `records`;
// records are written straight into their sectors.
struct ChainVolume {
    explicit ChainVolume(uint32_t records, uint64_t extraSectors = 64)
        : volume(64 + uint64_t(records) * 2 + extraSectors, {{64, int64_t(records) * 2}}) {
        volume.StandardMft();
    }
    void Put(uint32_t number, const std::array<uint8_t, 1024>& record) {
        volume.PutSectors(64 + uint64_t(number) * 2, ByteVector(record.begin(), record.end()));
    }
    SyntheticVolume volume;
};

struct Scan {
    explicit Scan(const std::string& image) : source(AssignCounted(image)) {
        ScanTarget target;
        target.driveCode = 0;
        target.fileSystem = "NTFS";
        target.totalSectors = source->Size() / 512;
        found = RunScan(host, target);
    }
    std::shared_ptr<CountingSource> source;
    AppState app;
    RecordingHost host{app};
    bool found = false;
};

// Deleted folders, each the parent of the one before it in the MFT: the
// deepest comes first, so every parent is still pending when its child is
// looked at.
std::string DeletedChainChildFirst(uint32_t depth, const std::string& prefix) {
    ChainVolume v(kFirstRecord + depth);
    for (uint32_t k = 0; k < depth; ++k) {
        const uint32_t parent = k + 1 < depth ? kFirstRecord + k + 1 : 5;
        v.Put(kFirstRecord + k, RecordBuilder(2)
                                    .StandardInfo()
                                    .FileName(parent, Utf16(prefix + std::to_string(depth - 1 - k)), 1, kFolderAttr)
                                    .IndexRoot(IndexEntries({}), 4096, false)
                                    .Build());
    }
    return v.volume.Save();
}

TEST(NtfsBounds, PendingFolderChainIsAttachedInOnePass) {
    // 40,000 deleted folders listed child first took 11 s (80,000: 135 s),
    // one sweep of the pending list per level.
    constexpr uint32_t kDepth = 40000;
    Scan scan(DeletedChainChildFirst(kDepth, "d"));
    ASSERT_TRUE(scan.found);
    const EntryList& entries = scan.host.Entries();
    ASSERT_EQ(entries.Size(), 1u + kDepth);
    // Parents come before their children, the top one first.
    for (size_t i = 1; i < entries.Size(); ++i) {
        EXPECT_EQ(entries[i].id, kFirstRecord + kDepth - i) << i;
        EXPECT_EQ(entries[i].parentId, i == 1 ? 5u : entries[i - 1].id) << i;
        if (HasFailure()) break;
    }
    // A sweep looks at every waiting folder and lets Stop in each time.
    EXPECT_LT(scan.host.pumps, 8 * int(kDepth));
}

TEST(NtfsBounds, PendingFoldersKeepTheirSweepOrder) {
    // Ready folders are added in list order, one that becomes ready behind
    // the sweep waits for the next one, and a ring goes under Lost Folder(s)
    // only when a sweep adds nothing.
    ChainVolume v(40);
    auto folder = [&](uint32_t record, uint32_t parent, const char* name) {
        v.Put(record, RecordBuilder(2).StandardInfo().FileName(parent, Utf16(name), 1, kFolderAttr)
                          .IndexRoot(IndexEntries({}), 4096, false).Build());
    };
    folder(16, 18, "c");      // waits for 18, which comes in behind it: next sweep
    folder(17, 5, "a");       // first sweep
    folder(18, 17, "b");      // first sweep, after its parent
    folder(19, 20, "ring-1");
    folder(20, 19, "ring-2");
    folder(21, 16, "d");      // ready when 16 comes in, ahead of the sweep: same sweep
    folder(22, 19, "in-ring");
    Scan scan(v.volume.Save());
    ASSERT_TRUE(scan.found);
    std::vector<std::string> order;
    for (const EntryRecord& r : scan.host.Entries()) order.push_back(std::string(r.name.begin(), r.name.end()));
    const std::vector<std::string> expected = {"Root", "a", "b", "c", "d", "Lost Folder(s)", "ring-1", "ring-2",
                                               "in-ring"};
    EXPECT_EQ(order, expected);
}

TEST(NtfsBounds, TwentyThousandDeletedLevelsListWithinBoundedMemory) {
    // Every full path kept at once took 1.9 GB for this chain.
    const std::string image = DeletedChainChildFirst(20000, "deleted-");
    const MeasuredRun run = RunTamsireMeasured({"scan", image, "--tsv"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_LT(run.peakKib, kPeakLimitKib);
}

TEST(NtfsBounds, IndexRunsOverTheWholeVolumeAreWalkedOnce) {
    // 16,000 folders whose index allocations each claim the whole volume:
    // walking each over all of it took 29 s.
    constexpr uint32_t kFolders = 16000;
    constexpr uint64_t kBufferSectors = 8;
    const uint32_t records = kFirstRecord + kFolders;
    // Root's index buffers after the MFT.
    std::vector<ByteVector> buffers;
    ByteVector pending;
    std::vector<IndexEntrySpec> specs;
    auto flush = [&] {
        buffers.push_back(IndexBuffer(kBufferSectors * 512, IndexEntries(specs)));
        specs.clear();
    };
    for (uint32_t k = 0; k < kFolders; ++k) {
        specs.push_back({kFirstRecord + k, 1, 5, Utf16("f" + std::to_string(k)), 1, true});
        if (specs.size() == 36) flush();
    }
    if (!specs.empty()) flush();
    const uint64_t rootIndexStart = 64 + uint64_t(records) * 2;
    const uint64_t rootIndexSectors = buffers.size() * kBufferSectors;
    ChainVolume v(records, rootIndexSectors + 256);
    const uint64_t volumeSectors = v.volume.image.size() / 512;
    for (size_t b = 0; b < buffers.size(); ++b) v.volume.PutSectors(rootIndexStart + b * kBufferSectors, buffers[b]);
    v.Put(5, RecordBuilder(3)
                 .StandardInfo(0, 0, 0, 0x06)
                 .FileName(5, u".", 3, 0x10000006)
                 .IndexRoot({}, 4096, true)
                 .IndexAllocation({{int64_t(rootIndexStart), rootIndexSectors}}, rootIndexSectors * 512)
                 .Build());
    // Every other one claims it as a hole, which holds no entries either.
    const Extents wholeVolume = {{1, volumeSectors - 1}};
    const Extents wholeHole = {{-1, volumeSectors - 1}};
    for (uint32_t k = 0; k < kFolders; ++k)
        v.Put(kFirstRecord + k, RecordBuilder(3)
                                    .StandardInfo()
                                    .FileName(5, Utf16("f" + std::to_string(k)), 1, kFolderAttr)
                                    .IndexRoot({}, 4096, true)
                                    .IndexAllocation(k % 2 ? wholeHole : wholeVolume, (volumeSectors - 1) * 512)
                                    .Build());
    const std::string image = v.volume.Save();
    Scan scan(image);
    ASSERT_TRUE(scan.found);
    EXPECT_EQ(scan.host.Entries().Size(), 1u + kFolders);
    EXPECT_LT(scan.source->bytesRead, 8 * v.volume.image.size());
}

TEST(NtfsBounds, RecoveryOfRunsPastTheSourceIsBounded) {
    // A 128 KiB volume with a deleted file whose run claims 1 TiB, and one
    // whose data attribute starts at a VCN that wraps: neither may write
    // until the destination is full, nor loop.
    ChainVolume v(18, 156);
    ASSERT_EQ(v.volume.image.size(), 128u * 1024);
    v.Put(16, RecordBuilder(0).StandardInfo().FileName(5, u"huge.bin").NonResidentData({{100, 1ull << 31}}, 1ull << 40).Build());
    auto wrap = RecordBuilder(0).StandardInfo().FileName(5, u"wrap.bin").NonResidentData({{100, 2}}, 1024).Build();
    bool patched = false;
    for (size_t at = 56; at + 32 < wrap.size();) {
        const uint32_t type = uint32_t(wrap[at]) | uint32_t(wrap[at + 1]) << 8 | uint32_t(wrap[at + 2]) << 16 |
                              uint32_t(wrap[at + 3]) << 24;
        const uint32_t length = uint32_t(wrap[at + 4]) | uint32_t(wrap[at + 5]) << 8;
        if (type == 0xFFFFFFFF || length == 0) break;
        if (type == 0x80) {
            PutLe(&wrap[at + 16], UINT64_MAX - 1, 8);  // starting VCN
            PutLe(&wrap[at + 24], UINT64_MAX, 8);      // last VCN
            patched = true;
            break;
        }
        at += length;
    }
    ASSERT_TRUE(patched);
    v.Put(17, wrap);
    const std::string out = TempDir() + "/huge";
    const MeasuredRun run = RunTamsireMeasured({"recover", v.volume.Save(), "--all", "--to", out});
    EXPECT_EQ(run.exitCode, 3);  // both only partly
    EXPECT_LT(run.peakKib, kPeakLimitKib);
    struct stat st{};
    ASSERT_EQ(::stat((out + "/huge.bin").c_str(), &st), 0);
    EXPECT_EQ(uint64_t(st.st_size), 1ull << 40);              // its size, as the record says
    EXPECT_LT(uint64_t(st.st_blocks) * 512, 1024ull * 1024);  // but no more than the source on the disk
    ASSERT_EQ(::stat((out + "/wrap.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 1024);
}

}  // namespace
}  // namespace tamsire::test
