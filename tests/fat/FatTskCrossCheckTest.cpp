// Cross-check with The Sleuth Kit: the deleted entries that `tamsire scan
// --tsv` lists must be the ones `fls -r -d -p -l` lists, with equal file
// sizes. Names are compared without case, and the first letter of names in
// 8.3 form is left out: a deleted short name has lost it (we show 'X', fls
// shows '_'), and inside a deleted folder we show 'X' even where the disk
// kept it.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "support/Fixtures.h"

namespace tamsire::test {
namespace {

// Differences we expect, and why.
struct KnownDifference {
    const char* image;
    const char* key;  // normalised path (see Key below)
    const char* why;
};
const KnownDifference kKnown[] = {
    // Windows XP's System Restore folder took over the first cluster of the
    // deleted folder DIR2 for its own deleted folder _P1. A deleted folder
    // whose first cluster is already waiting for the second pass is taken
    // once: it stays XIR1/XIR2, and fls's second view of it is not ours.
    {"dftt/6-fat-undel.dd", "system volume information/_restore{a25f48ca-6632-4143-8ef8-3586a84ab5af}/?p1",
     "same first cluster as XIR1/XIR2"},
    {"dftt/6-fat-undel.dd",
     "system volume information/_restore{a25f48ca-6632-4143-8ef8-3586a84ab5af}/?p1/?rag3.dat|2027",
     "inside the folder above"},
};



bool Looks83(const std::string& name) {
    if (name.empty() || name.size() > 12) return false;
    const size_t dot = name.find('.');
    const size_t base = dot == std::string::npos ? name.size() : dot;
    if (base == 0 || base > 8) return false;
    if (dot != std::string::npos && (name.size() - dot - 1 > 3 || name.find('.', dot + 1) != std::string::npos))
        return false;
    for (unsigned char c : name)
        if (c == ' ' || c >= 0x80) return false;
    return true;
}

// A path compared without case, 8.3-looking components without their first letter;
// files carry "|size".
std::string Key(const std::string& path, bool folder, const std::string& size) {
    std::string key;
    for (const std::string& part : SplitText(path, '/')) {
        std::string lower;
        for (char c : part) lower += char(std::tolower(static_cast<unsigned char>(c)));
        if (Looks83(part)) lower = "?" + lower.substr(1);
        key += (key.empty() ? "" : "/") + lower;
    }
    return folder ? key : key + "|" + size;
}

std::set<std::string> OursDeleted(const std::string& image) {
    std::set<std::string> keys;
    const CliResult result = RunCli("scan '" + image + "' --tsv");
    EXPECT_EQ(result.exitCode, 0);
    const auto lines = SplitText(result.out, '\n');
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto cols = SplitText(lines[i], '\t');
        if (cols.size() < 10 || cols[3] != "1") continue;
        keys.insert(Key(cols[9], cols[2] == "folder", cols[4]));
    }
    return keys;
}

std::set<std::string> FlsDeleted(const std::string& image) {
    std::set<std::string> keys;
    for (const std::string& line : SplitText(CaptureCommand("fls -r -d -p -l '" + image + "'"), '\n')) {
        // "r/r * 586:\tpath\tmtime\tatime\tctime\tcrtime\tsize\tuid\tgid"
        const auto cols = SplitText(line, '\t');
        if (cols.size() < 7 || line.find(" * ") == std::string::npos) continue;
        const bool folder = line.rfind("d/d", 0) == 0;
        if (cols[1].rfind("$OrphanFiles", 0) == 0) continue;  // fls's virtual folder
        keys.insert(Key(cols[1], folder, cols[6]));
    }
    return keys;
}

TEST(FatTskCrossCheck, DeletedEntriesMatchFls) {
    if (std::system("fls -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "The Sleuth Kit (fls) is not installed";
    for (const char* name : {"dftt/6-fat-undel.dd", "fat12.img", "fat16.img", "fat32.img"}) {
        SCOPED_TRACE(name);
        const std::string image = FixtureImage(name);
        const std::set<std::string> ours = OursDeleted(image);
        std::set<std::string> theirs = FlsDeleted(image);
        for (const KnownDifference& k : kKnown)
            if (std::string(k.image) == name) {
                EXPECT_EQ(theirs.erase(k.key), 1u) << k.key << ": " << k.why;
            }
        ASSERT_FALSE(ours.empty());
        std::vector<std::string> onlyOurs, onlyTheirs;
        for (const auto& k : ours)
            if (!theirs.count(k)) onlyOurs.push_back(k);
        for (const auto& k : theirs)
            if (!ours.count(k)) onlyTheirs.push_back(k);
        EXPECT_TRUE(onlyOurs.empty()) << "only in tamsire: " << ::testing::PrintToString(onlyOurs);
        EXPECT_TRUE(onlyTheirs.empty()) << "only in fls: " << ::testing::PrintToString(onlyTheirs);
    }
}

}  // namespace
}  // namespace tamsire::test
