// The read-ahead worker: hints the scan needs soon are passed on before
// background ones, in the order they came and in bounded pieces, and a
// background piece is fetched only when nothing sooner waits.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <tuple>
#include <vector>

#include "sources/ReadAheadWorker.h"

namespace tamsire {
namespace {

constexpr uint64_t kMiB = 1 << 20;

// What the worker did, in order: (soon?, offset, count).
using Step = std::tuple<bool, uint64_t, uint64_t>;

class ReadAheadWorkerTest : public ::testing::Test {
protected:
    // The worker, whose first background fetch waits for `release_`, so
    // that hints queued meanwhile meet a busy worker.
    std::unique_ptr<ReadAheadWorker> MakeWorker() {
        return std::make_unique<ReadAheadWorker>(
            [this](uint64_t offset, uint64_t count) { Record({true, offset, count}); },
            [this, first = true](uint64_t offset, uint64_t count) mutable {
                if (first) {
                    first = false;
                    started_.set_value();
                    release_.get_future().wait();
                }
                Record({false, offset, count});
            });
    }
    void Record(Step step) {
        std::lock_guard lock(mutex_);
        steps_.push_back(step);
        done_.notify_all();
    }
    std::vector<Step> WaitForSteps(size_t count) {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return steps_.size() >= count; });
        return steps_;
    }

    std::promise<void> started_;
    std::promise<void> release_;
    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<Step> steps_;
};

TEST_F(ReadAheadWorkerTest, SoonHintsOvertakeBackgroundOnesInPieces) {
    auto worker = MakeWorker();
    worker->Hint(100 * kMiB, 3 * kMiB, ReadAhead::Background);
    started_.get_future().wait();  // the first background piece is in hand
    worker->Hint(0, 9 * kMiB, ReadAhead::Soon);
    worker->Hint(50 * kMiB, 4096, ReadAhead::Soon);
    worker->Hint(200 * kMiB, 0, ReadAhead::Soon);  // nothing: dropped
    release_.set_value();

    const std::vector<Step> expected{
        {false, 100 * kMiB, kMiB},  // was in hand before the soon hints came
        {true, 0, 4 * kMiB},        // a large soon hint goes on in pieces
        {true, 4 * kMiB, 4 * kMiB},
        {true, 8 * kMiB, kMiB},
        {true, 50 * kMiB, 4096},
        {false, 101 * kMiB, kMiB},  // the background resumes where it was
        {false, 102 * kMiB, kMiB},
    };
    EXPECT_EQ(WaitForSteps(expected.size()), expected);
}

TEST_F(ReadAheadWorkerTest, StopsWithWorkStillQueued) {
    auto worker = MakeWorker();
    // A background hint of a TiB: the worker must not fetch it all before
    // it can be destroyed.
    worker->Hint(0, uint64_t(1) << 40, ReadAhead::Background);
    started_.get_future().wait();
    std::thread destroyer([&worker] { worker.reset(); });
    release_.set_value();
    destroyer.join();
    EXPECT_LT(steps_.size(), size_t(1) << 20);
}

}  // namespace
}  // namespace tamsire
