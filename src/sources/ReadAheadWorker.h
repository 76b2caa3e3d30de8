#pragma once
// Carries out read-ahead hints on a thread of its own, so that asking for
// data never makes the scan wait: handing tens of MiB to the kernel
// (posix_fadvise) blocks whenever the disk's queue is full, time the
// scanning thread should spend parsing what has already arrived.
//
// Hints needed soon go first, in the order they came, in pieces, so that
// a hint queued behind a large one waits for a piece, not for the whole.
// Background hints are fetched only while nothing sooner waits, one small
// piece at a time and to the end before the next is asked for: the disk
// then holds at most one such piece ahead of a read the scan waits on.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "scan/ByteSource.h"

namespace tamsire {

class ReadAheadWorker {
public:
    // Passes `count` bytes at `offset` to the kernel's read-ahead and returns.
    using Advise = std::function<void(uint64_t offset, uint64_t count)>;
    // Brings `count` bytes at `offset` into the cache and returns when they are there.
    using Fetch = std::function<void(uint64_t offset, uint64_t count)>;

    // The largest piece of a soon hint handed on at once.
    static constexpr uint64_t kSoonPieceBytes = 4 << 20;
    // The largest piece of a background hint fetched at once.
    static constexpr uint64_t kBackgroundPieceBytes = 1 << 20;

    ReadAheadWorker(Advise advise, Fetch fetch);
    // Stops after the piece in hand; what is still queued is dropped.
    ~ReadAheadWorker();
    ReadAheadWorker(const ReadAheadWorker&) = delete;
    ReadAheadWorker& operator=(const ReadAheadWorker&) = delete;

    void Hint(uint64_t offset, uint64_t count, ReadAhead when);

private:
    struct Range {
        uint64_t offset = 0;
        uint64_t count = 0;
    };
    void Run(const std::stop_token& stop);

    const Advise advise_;
    const Fetch fetch_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<Range> soon_;
    std::deque<Range> background_;
    std::jthread thread_;  // last: it starts once the members it uses exist
};

}  // namespace tamsire
