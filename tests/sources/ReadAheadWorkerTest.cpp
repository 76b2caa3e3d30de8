// The read-ahead worker: hints are passed on in the order they came and in
// bounded pieces, and destroying the worker does not wait for its queue.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "sources/ReadAheadWorker.h"

namespace tamsire {
namespace {

constexpr uint64_t kMiB = 1 << 20;
constexpr uint64_t kPiece = ReadAheadWorker::kPieceBytes;

using Piece = std::pair<uint64_t, uint64_t>;  // offset, count

class ReadAheadWorkerTest : public ::testing::Test {
protected:
    // The worker, whose first piece waits for `release_`, so that the
    // hints given meanwhile meet a busy worker.
    std::unique_ptr<ReadAheadWorker> MakeWorker() {
        return std::make_unique<ReadAheadWorker>([this, first = true](uint64_t offset, uint64_t count) mutable {
            if (first) {
                first = false;
                started_.set_value();
                release_.get_future().wait();
            }
            std::lock_guard lock(mutex_);
            pieces_.emplace_back(offset, count);
            done_.notify_all();
        });
    }
    std::vector<Piece> WaitForPieces(size_t count) {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return pieces_.size() >= count; });
        return pieces_;
    }

    std::promise<void> started_;
    std::promise<void> release_;
    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<Piece> pieces_;
};

TEST_F(ReadAheadWorkerTest, HintsGoOnInOrderInPieces) {
    auto worker = MakeWorker();
    worker->Hint(100 * kMiB, 4096);
    started_.get_future().wait();  // the first hint is in hand
    worker->Hint(0, 2 * kPiece + kMiB);
    worker->Hint(200 * kMiB, 0);  // nothing: dropped
    worker->Hint(50 * kMiB, 4096);
    release_.set_value();

    const std::vector<Piece> expected{
        {100 * kMiB, 4096},
        {0, kPiece},  // a large hint goes on in pieces
        {kPiece, kPiece},
        {2 * kPiece, kMiB},
        {50 * kMiB, 4096},
    };
    EXPECT_EQ(WaitForPieces(expected.size()), expected);
}

TEST_F(ReadAheadWorkerTest, StopsWithWorkStillQueued) {
    auto worker = MakeWorker();
    // Hints that would take years to hand on: the worker must not before it can go.
    worker->Hint(0, uint64_t(1) << 62);
    started_.get_future().wait();
    std::thread destroyer([&worker] { worker.reset(); });
    release_.set_value();
    destroyer.join();
    EXPECT_LT(pieces_.size(), (uint64_t(1) << 62) / kPiece);
}

}  // namespace
}  // namespace tamsire
