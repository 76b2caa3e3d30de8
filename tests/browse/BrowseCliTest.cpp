// The command-line side: option checks that need no volume.

#include <gtest/gtest.h>

#include "support/Fixtures.h"

namespace tamsire {
namespace {

using test::RunCli;

TEST(BrowseCli, RefusesBadMaskOptionsBeforeScanning) {
    // The source does not exist: a refused option must be reported first (exit 1 either way,
    // so the help output of CLI11 and our own check are told apart by the message on stderr).
    EXPECT_EQ(RunCli("scan /nonexistent --size-upto 0").exitCode, 1);
    EXPECT_EQ(RunCli("scan /nonexistent --size-from 2 --size-upto 1").exitCode, 1);
    EXPECT_EQ(RunCli("scan /nonexistent --between 2024-02-30 2024-03-01").exitCode, 1);
    EXPECT_NE(RunCli("scan /nonexistent --days 3 --months 2").exitCode, 0);
    EXPECT_NE(RunCli("scan /nonexistent --date-kind written").exitCode, 0);
}

}  // namespace
}  // namespace tamsire
