// The hand-over between a thread that works ahead and a pass that takes
// its results in key order: every result arrives once, in order, whichever
// side is ahead; the producer keeps within its lead; a stop wakes it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <ostream>
#include <future>
#include <random>
#include <thread>
#include <vector>

#include "scan/AheadQueue.h"

namespace tamsire {
namespace {

struct Item {
    uint32_t k = 0;
    uint32_t value = 0;
    uint32_t key() const { return k; }
};

// Runs `body` on a thread of its own and fails, instead of hanging, when
// it does not end within a generous time (a deadlock).
void EndsInTime(std::function<void()> body) {
    std::promise<void> done;
    auto ended = done.get_future();
    std::thread([&done, body = std::move(body)] {
        body();
        done.set_value();
    }).detach();
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the hand-over deadlocked";
}

bool Skipped(uint32_t key) { return key % 1000 >= 500 && key % 1000 < 800; }

struct Pace {
    const char* what;
    uint64_t lead;
    uint32_t noteEvery;
    uint32_t batch;           // keys the producer looks at per Post
    int producerPauseEvery;   // batches between short pauses of the producer (0: none)
    int passPauseEvery;       // keys between short pauses of the pass (0: none)
};

void PrintTo(const Pace& pace, std::ostream* os) { *os << pace.what; }

class AheadQueuePace : public ::testing::TestWithParam<Pace> {};

TEST_P(AheadQueuePace, ThePassGetsEveryResultInOrderAndNothingForOtherKeys) {
    const Pace pace = GetParam();
    constexpr uint32_t kFirst = 16;
    constexpr uint32_t kEnd = 6000;
    std::atomic<uint32_t> passKey{kFirst};
    std::atomic<bool> leadKept{true};
    std::vector<uint32_t> got;
    EndsInTime([&] {
        AheadQueue<Item> queue(kFirst, pace.lead, pace.noteEvery);
        std::jthread producer([&](const std::stop_token& stop) {
            std::vector<Item> items;
            int batches = 0;
            for (uint32_t key = kFirst; key < kEnd;) {
                const uint32_t end = std::min(kEnd, key + pace.batch);
                if (!queue.WaitWithinLead(key, stop)) return;
                // Where the pass is now can only be further than where it
                // was when the wait let the producer go on.
                if (key > passKey.load() && key - passKey.load() > pace.lead) leadKept = false;
                for (; key < end; ++key)
                    if (key % 3 == 0) items.push_back({key, key * 7});
                queue.Post(items, end);
                if (pace.producerPauseEvery && ++batches % pace.producerPauseEvery == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            queue.Finish();
        });
        for (uint32_t key = kFirst; key < kEnd + 10; ++key) {
            // The pass asks only for keys it needs: here it passes over
            // stretches longer than the producer's lead.
            if (Skipped(key)) continue;
            passKey = key;
            if (const Item* item = queue.Take(key)) {
                EXPECT_EQ(item->value, key * 7);
                got.push_back(item->k);
            }
            if (pace.passPauseEvery && key % pace.passPauseEvery == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::vector<uint32_t> expected;
    for (uint32_t key = kFirst; key < kEnd; ++key)
        if (key % 3 == 0 && !Skipped(key)) expected.push_back(key);
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(leadKept) << "the producer went more than its lead ahead of the pass";
}

INSTANTIATE_TEST_SUITE_P(
    Paces, AheadQueuePace,
    ::testing::Values(Pace{"pass catches up with a slow producer", 64, 8, 5, 1, 0},
                      Pace{"producer waits for a slow pass", 64, 8, 5, 0, 50},
                      Pace{"lead of one key, batches larger than the lead", 1, 1, 9, 3, 70},
                      Pace{"lead larger than all keys", 1 << 20, 1024, 100, 0, 0},
                      Pace{"notes rarer than the lead", 16, 100, 4, 2, 30}),
    [](const ::testing::TestParamInfo<Pace>& info) { return "Pace" + std::to_string(info.index); });

TEST(AheadQueue, ResultsPostedPastTheLeadWaitForNoOne) {
    // What the producer found without the disk (a piece in the page cache)
    // it posts at once, however far ahead: the lead bounds only what it
    // waits before.
    AheadQueue<Item> queue(0, 10, 1);
    EXPECT_FALSE(queue.BeyondLead(10));
    EXPECT_TRUE(queue.BeyondLead(11));
    std::vector<Item> items{{3, 21}, {40, 280}};
    queue.Post(items, 50);  // does not wait: this thread is the pass too
    queue.Finish();
    const Item* first = queue.Take(3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value, 21u);
    EXPECT_EQ(queue.Take(20), nullptr);
    EXPECT_FALSE(queue.BeyondLead(30));  // the pass has come to 20
    EXPECT_TRUE(queue.BeyondLead(31));
    const Item* second = queue.Take(40);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->value, 280u);
    EXPECT_EQ(queue.Take(49), nullptr);
}

TEST(AheadQueue, AStopWakesAProducerWaitingForThePass) {
    EndsInTime([] {
        AheadQueue<Item> queue(0, 4, 1);
        std::atomic<bool> stopped{false};
        {
            std::jthread producer([&](const std::stop_token& stop) {
                std::vector<Item> items;
                for (uint32_t key = 0;; key += 4) {
                    if (!queue.WaitWithinLead(key, stop)) break;
                    items.push_back({key, 0});
                    queue.Post(items, key + 4);
                }
                stopped = true;
                queue.Finish();
            });
            // The pass never comes: the producer waits after its lead.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }  // request_stop and join
        EXPECT_TRUE(stopped);
        // What was published before the stop is still there; nothing past it.
        EXPECT_NE(queue.Take(0), nullptr);
        EXPECT_EQ(queue.Take(1000), nullptr);
    });
}

}  // namespace
}  // namespace tamsire
