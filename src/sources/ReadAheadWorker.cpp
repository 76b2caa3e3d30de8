#include "ReadAheadWorker.h"

#include <algorithm>
#include <utility>

namespace tamsire {

ReadAheadWorker::ReadAheadWorker(Advise advise)
    : advise_(std::move(advise)), thread_([this](const std::stop_token& stop) { Run(stop); }) {}

ReadAheadWorker::~ReadAheadWorker() {
    thread_.request_stop();  // wakes the thread; the jthread joins it
}

void ReadAheadWorker::Hint(uint64_t offset, uint64_t count) {
    if (count == 0) return;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({offset, count});
    }
    wake_.notify_one();
}

void ReadAheadWorker::Run(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
        Range piece;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [this] { return !queue_.empty(); })) return;
            Range& front = queue_.front();
            piece = {front.offset, std::min(front.count, kPieceBytes)};
            front.offset += piece.count;
            front.count -= piece.count;
            if (front.count == 0) queue_.pop_front();
        }
        advise_(piece.offset, piece.count);
    }
}

}  // namespace tamsire
