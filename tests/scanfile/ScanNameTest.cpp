// The new name the "File already exists" dialog proposes.

#include <gtest/gtest.h>

#include <set>

#include "scanfile/ScanName.h"

namespace tamsire {
namespace {

// Each proposal sits in the existing file's folder and reads HardDrv<128 + drive
// code>_LogDrv<drive code>_Scan, as 2 gives 130 and 200 gives 328. When that name plus .DAT is
// taken, the next digit is appended to the last try, so Scan, Scan1 and Scan12 lead to Scan123.
TEST(ScanName, ProposalLivesBesideTheExistingFileAndCountsUpAccumulating) {
    struct Case {
        const char* existing;
        uint8_t driveCode;
        std::set<std::string> taken;
        const char* proposal;
    };
    const Case cases[] = {
        {"/scans/old.DAT", 2, {}, "/scans/HardDrv130_LogDrv2_Scan"},
        {"old.DAT", 0, {}, "HardDrv128_LogDrv0_Scan"},
        {"/old.DAT", 200, {}, "/HardDrv328_LogDrv200_Scan"},
        {"/s/x.DAT", 2, {"/s/HardDrv130_LogDrv2_Scan.DAT"}, "/s/HardDrv130_LogDrv2_Scan1"},
        {"/s/x.DAT",
         2,
         {"/s/HardDrv130_LogDrv2_Scan.DAT", "/s/HardDrv130_LogDrv2_Scan1.DAT", "/s/HardDrv130_LogDrv2_Scan12.DAT"},
         "/s/HardDrv130_LogDrv2_Scan123"},
        // Only the accumulated names count: Scan2 existing changes nothing.
        {"/s/x.DAT", 2, {"/s/HardDrv130_LogDrv2_Scan.DAT", "/s/HardDrv130_LogDrv2_Scan2.DAT"},
         "/s/HardDrv130_LogDrv2_Scan1"},
    };
    for (const Case& c : cases) {
        // exists answers true only for paths in the case's taken set.
        const auto exists = [&](const std::string& path) { return c.taken.count(path) != 0; };
        EXPECT_EQ(DefaultScanName(c.existing, c.driveCode, exists), c.proposal) << c.existing;
    }
}

TEST(ScanName, SaveCommandAlwaysAppendsTheExtension) {
    // ".DAT" is appended even when the name already ends in it.
    EXPECT_EQ(WithScanExtension("x"), "x.DAT");
    EXPECT_EQ(WithScanExtension("x.DAT"), "x.DAT.DAT");
}

}  // namespace
}  // namespace tamsire
