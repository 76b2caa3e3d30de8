#pragma once
// Passes large read-ahead hints to the kernel on a thread of its own.
// Asking for tens of MiB (posix_fadvise WILLNEED) queues the reads, but the
// call itself waits whenever the disk's queue is full: on the scanning
// thread, that is time taken from parsing what has already arrived.
//
// Hints go on in the order they came, in pieces, so that a hint queued
// behind a large one waits for a piece, not for the whole of it.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tamsire {

class ReadAheadWorker {
public:
    // Hands `count` bytes at `offset` to the kernel's read-ahead.
    using Advise = std::function<void(uint64_t offset, uint64_t count)>;

    // The largest piece handed on at once.
    static constexpr uint64_t kPieceBytes = 4 << 20;

    explicit ReadAheadWorker(Advise advise);
    // Stops after the piece in hand; what is still queued is dropped.
    ~ReadAheadWorker();
    ReadAheadWorker(const ReadAheadWorker&) = delete;
    ReadAheadWorker& operator=(const ReadAheadWorker&) = delete;

    void Hint(uint64_t offset, uint64_t count);

private:
    struct Range {
        uint64_t offset = 0;
        uint64_t count = 0;
    };
    void Run(const std::stop_token& stop);

    const Advise advise_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<Range> queue_;
    std::jthread thread_;  // last: it starts once the members it uses exist
};

}  // namespace tamsire
