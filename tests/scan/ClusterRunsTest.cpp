// Runs of clusters numbered one after the other, as reads and hints take them.
#include <gtest/gtest.h>

#include <vector>

#include "scan/ClusterRuns.h"

namespace tamsire {
namespace {

TEST(ClusterRuns, RunEndsAtAGapTheListsEndOrTheLimit) {
    const std::vector<uint32_t> clusters{7, 8, 9, 20, 21, 5, 6};
    struct Case {
        size_t from;
        size_t maxRun;
        size_t run;
    };
    const Case cases[] = {
        {0, SIZE_MAX, 3},  // 7 8 9, then a gap
        {1, SIZE_MAX, 2},
        {0, 2, 2},         // cut at the limit
        {0, 1, 1},
        {3, SIZE_MAX, 2},  // 20 21, then a step back
        {5, SIZE_MAX, 2},  // 5 6 up to the end
        {6, SIZE_MAX, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ConsecutiveRun(clusters, c.from, c.maxRun), c.run) << "from " << c.from;
    // A number that wraps is no neighbour.
    const std::vector<uint32_t> wrap{UINT32_MAX, 0};
    EXPECT_EQ(ConsecutiveRun(wrap, 0), 1u);
}

}  // namespace
}  // namespace tamsire
