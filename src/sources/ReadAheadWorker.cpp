/*
 * Hint puts a non-empty range on one of two queues under the mutex and wakes the worker thread.
 * Run waits for work and takes a capped piece from the front of the soon queue, or from the
 * background queue only while soon is empty. It then calls advise_ or fetch_ outside the lock. A
 * range is trimmed in place and popped once nothing is left of it.
 */
#include "ReadAheadWorker.h"

#include <algorithm>
#include <utility>

namespace tamsire {

ReadAheadWorker::ReadAheadWorker(Advise advise, Fetch fetch)
    : advise_(std::move(advise)),
      fetch_(std::move(fetch)),
      thread_([this](const std::stop_token& stop) { Run(stop); }) {}

ReadAheadWorker::~ReadAheadWorker() {
    thread_.request_stop();  // wakes the thread; the jthread joins it
}

void ReadAheadWorker::Hint(uint64_t offset, uint64_t count, ReadAhead when) {
    if (count == 0) return;
    {
        std::lock_guard lock(mutex_);
        (when == ReadAhead::Soon ? soon_ : background_).push_back({offset, count});
    }
    wake_.notify_one();
}

void ReadAheadWorker::Run(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
        Range piece;
        bool soon = false;
        {
            std::unique_lock lock(mutex_);
            // The wait returns false only when stop is requested, and Run then exits with the
            // queues untouched.
            if (!wake_.wait(lock, stop, [this] { return !soon_.empty() || !background_.empty(); })) return;
            soon = !soon_.empty();
            std::deque<Range>& queue = soon ? soon_ : background_;
            Range& front = queue.front();
            // A soon range of 10 MiB is handed on as pieces of 4, 4 and 2 MiB.
            piece = {front.offset, std::min(front.count, soon ? kSoonPieceBytes : kBackgroundPieceBytes)};
            front.offset += piece.count;
            front.count -= piece.count;
            if (front.count == 0) queue.pop_front();
        }
        (soon ? advise_ : fetch_)(piece.offset, piece.count);
    }
}

}  // namespace tamsire
