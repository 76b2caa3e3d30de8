// Conditions of deleted files against what recovery really gives, on the
// images of make-condition-fixtures.sh: files deleted, then new files
// written into some of their clusters. Each original holds "file of SIZE
// bytes" lines, so what a file held follows from its size.
#include <gtest/gtest.h>

#include <cctype>
#include <map>

#include "RecoverTestSupport.h"
#include "recover/DataSink.h"
#include "recover/EntryReader.h"
#include "recover/FileConditions.h"
#include "scan/TextUtil.h"

namespace tamsire::test {
namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

const char* Word(FileCondition c) {
    switch (c) {
        case FileCondition::Good: return "good";
        case FileCondition::Partial: return "partial";
        case FileCondition::Overwritten: return "overwritten";
        case FileCondition::Unknown: return "unknown";
        case FileCondition::None: break;
    }
    return "";
}

// What the fixture script wrote into the deleted file `r` under `folder`.
std::string Original(const std::string& folder, const EntryRecord& r) {
    const std::string name = ToUtf8(r.name);
    if (folder == "new") return Repeated("new file m", r.size);
    if (name.rfind("placeholder-", 0) == 0) return "placeholder " + name.substr(12) + "\n";
    return Repeated("file of " + std::to_string(r.size) + " bytes", r.size);
}

struct Case {
    const char* image;
    // The condition of each deleted file, by its size (names of deleted
    // FAT short-name entries lose their first letter).
    std::map<uint64_t, FileCondition> bySize;
};

class ConditionsAgreeWithRecovery : public ::testing::TestWithParam<Case> {};

TEST_P(ConditionsAgreeWithRecovery, OnAnImageWithReusedClusters) {
    const Case& c = GetParam();
    ScannedImage scan(FixtureImage(c.image));
    ASSERT_TRUE(scan.found);
    EntryList& entries = scan.host.Entries();
    ComputeConditions(scan.app, entries);
    EntryReader reader(*scan.app.scanner);
    std::map<uint64_t, FileCondition> seen;
    for (size_t i = 0; i < entries.Size(); ++i) {
        const EntryRecord& r = entries[i];
        const std::string name = ToUtf8(r.name);
        SCOPED_TRACE(name);
        if (r.IsFolder() || !r.deleted) {
            EXPECT_EQ(r.condition, FileCondition::None);
            continue;
        }
        const size_t parent = entries.FindFolderById(r.parentId);
        ASSERT_NE(parent, EntryList::npos);
        // FAT short names read upper case here ("OLD").
        const std::string folder = Lower(ToUtf8(entries[parent].name));
        VectorSink sink;
        const ReadReport report = reader.Read(r, sink);
        const std::string recovered(sink.bytes.begin(), sink.bytes.end());
        const bool whole = report.Complete() && recovered == Original(folder, r);
        // The promise: a Good file comes back whole; a damaged one does not.
        if (r.condition == FileCondition::Good) {
            EXPECT_TRUE(whole) << "called good, not recovered whole";
        }
        if (r.condition == FileCondition::Partial || r.condition == FileCondition::Overwritten) {
            EXPECT_FALSE(whole) << "called " << Word(r.condition) << ", yet recovered whole";
        }
        EXPECT_NE(r.condition, FileCondition::None);
        if (folder == "old" || folder == "new") seen[r.size] = r.condition;
    }
    for (const auto& [size, condition] : c.bySize) {
        SCOPED_TRACE("size " + std::to_string(size));
        ASSERT_TRUE(seen.count(size)) << "no deleted file of this size";
        EXPECT_STREQ(Word(seen[size]), Word(condition));
    }
}

using C = FileCondition;
INSTANTIATE_TEST_SUITE_P(
    Images, ConditionsAgreeWithRecovery,
    ::testing::Values(
        // over 2000, part 5000, good-1 6100, good-2 9100; new/m 2000 is
        // listed under new (same size as over: new's is the later entry).
        Case{"cond-fat16.img", {{5000, C::Partial}, {6100, C::Good}, {9100, C::Good}}},
        // over 8000 and new/m 8000 too; tiny 300 is resident.
        Case{"cond-ntfs.img", {{20000, C::Partial}, {24100, C::Good}, {36100, C::Good}, {300, C::Good}}}),
    [](const auto& info) { return std::string(info.param.image).substr(5, 4); });

// over and new/m share a size: told apart by their folders.
TEST(Conditions, OverwrittenFileAndTheDeletedNewFileInItsPlace) {
    for (const char* image : {"cond-fat16.img", "cond-ntfs.img"}) {
        SCOPED_TRACE(image);
        ScannedImage scan(FixtureImage(image));
        ASSERT_TRUE(scan.found);
        EntryList& entries = scan.host.Entries();
        ComputeConditions(scan.app, entries);
        std::map<std::string, FileCondition> byFolder;
        for (size_t i = 0; i < entries.Size(); ++i) {
            const EntryRecord& r = entries[i];
            if (!r.deleted || r.IsFolder() || (r.size != 2000 && r.size != 8000)) continue;
            byFolder[Lower(ToUtf8(entries[entries.FindFolderById(r.parentId)].name))] = r.condition;
        }
        EXPECT_STREQ(Word(byFolder["old"]), "overwritten");
        EXPECT_STREQ(Word(byFolder["new"]), "good");
    }
}

// exFAT (make-exfat-fixtures.sh): victim.txt's clusters went to a newer
// file, and recovery gives that file's words; good files read whole.
TEST(Conditions, ExFatAgreesWithRecovery) {
    ScannedImage scan(FixtureImage("exfat-tree.img"));
    ASSERT_TRUE(scan.found);
    EntryList& entries = scan.host.Entries();
    ComputeConditions(scan.app, entries);
    EntryReader reader(*scan.app.scanner);
    size_t good = 0;
    for (size_t i = 0; i < entries.Size(); ++i) {
        const EntryRecord& r = entries[i];
        if (!r.deleted || r.IsFolder()) continue;
        SCOPED_TRACE(ToUtf8(r.name));
        if (r.name == u"victim.txt") {
            EXPECT_STREQ(Word(r.condition), "overwritten");
        }
        if (r.condition != FileCondition::Good) continue;
        ++good;
        VectorSink sink;
        EXPECT_TRUE(reader.Read(r, sink).Complete());
    }
    EXPECT_GT(good, 3u);
}

// Without its source a reopened scan has nothing to judge by.
TEST(Conditions, UnknownWithoutAllocationData) {
    ScannedImage scan(FixtureImage("cond-fat16.img"));
    ASSERT_TRUE(scan.found);
    EntryList& entries = scan.host.Entries();
    MarkConditionsUnknown(entries);
    for (size_t i = 0; i < entries.Size(); ++i)
        EXPECT_EQ(entries[i].condition,
                  entries[i].deleted && !entries[i].IsFolder() ? FileCondition::Unknown : FileCondition::None);
}

}  // namespace
}  // namespace tamsire::test
