#pragma once
// Hands results worked out ahead on one thread to a pass on another that
// asks for them by key, in increasing order: a producer goes through the
// keys in order, publishing what it found for some of them and how far it
// has got; the pass takes the result for a key, or learns there is none.
//
// The producer looks at keys at most `lead` ahead of where the pass is
// when that costs it something (WaitWithinLead), so that its work does not
// crowd out the pass's; what it has at no cost it may post further ahead.
// The pass tells where it is once every `noteEvery` keys, not on every
// call.
//
// Item is any movable type with a `uint32_t key()` const member.

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <stop_token>
#include <vector>

namespace tamsire {

template <class Item>
class AheadQueue {
public:
    AheadQueue(uint32_t firstKey, uint64_t lead, uint32_t noteEvery)
        : lead_(std::max<uint64_t>(lead, 1)),
          noteEvery_(std::max<uint32_t>(noteEvery, 1)),
          producedEnd_(firstKey),
          passAt_(firstKey),
          takenEnd_(firstKey),
          passNoted_(firstKey) {}

    // --- The producer ---
    // Publishes `items` (keys increasing, after those published before)
    // and that every key below `end` has been looked at.
    void Post(std::vector<Item>& items, uint32_t end) {
        {
            std::lock_guard lock(mutex_);
            for (Item& item : items) ready_.push_back(std::move(item));
            producedEnd_ = end;
        }
        items.clear();
        changed_.notify_all();
    }
    // True when going on from key `from` would put the producer more than
    // the lead ahead of the pass.
    bool BeyondLead(uint32_t from) {
        std::lock_guard lock(mutex_);
        return !WithinLead(from);
    }
    // Waits until going on from key `from` keeps within the lead. False
    // when `stop` was asked for. The pass waiting for `from` itself lets
    // the producer on however many keys it then looks at, so a batch
    // longer than the lead cannot stall both.
    bool WaitWithinLead(uint32_t from, const std::stop_token& stop) {
        std::unique_lock lock(mutex_);
        return changed_.wait(lock, stop, [&] { return WithinLead(from); });
    }
    // No more will come (the producer is done, or stops).
    void Finish() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        changed_.notify_all();
    }

    // --- The pass ---
    // The result for `key`, waiting for the producer to get there; null
    // when it has none (or finished before `key`). Keys are asked for in
    // increasing order; what a call returns stays valid until the next.
    Item* Take(uint32_t key) {
        if (key - passNoted_ >= noteEvery_) NotePass(key);
        for (;;) {
            while (!taken_.empty() && taken_.front().key() < key) taken_.pop_front();
            if (!taken_.empty()) return taken_.front().key() == key ? &taken_.front() : nullptr;
            if (key < takenEnd_) return nullptr;  // looked at, nothing for it
            {
                std::unique_lock lock(mutex_);
                passAt_ = key;
                passNoted_ = key;
                changed_.notify_all();  // the producer may be waiting for the pass
                changed_.wait(lock, [&] { return !ready_.empty() || producedEnd_ > key || finished_; });
                taken_.swap(ready_);
                takenEnd_ = producedEnd_;
            }
            if (taken_.empty() && key >= takenEnd_) return nullptr;  // the producer stopped short of it
        }
    }

private:
    // The pass may be past the producer: then it waits for nothing.
    bool WithinLead(uint32_t from) const { return from <= passAt_ || from - passAt_ <= lead_; }

    void NotePass(uint32_t key) {
        passNoted_ = key;
        {
            std::lock_guard lock(mutex_);
            passAt_ = key;
        }
        changed_.notify_all();
    }

    const uint64_t lead_;
    const uint32_t noteEvery_;

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<Item> ready_;  // published, not yet taken, keys increasing
    uint32_t producedEnd_;    // every key below it has been looked at
    uint32_t passAt_;         // where the pass said it was last
    bool finished_ = false;

    // The pass's side, touched by Take() only.
    std::deque<Item> taken_;
    uint32_t takenEnd_;
    uint32_t passNoted_;
};

}  // namespace tamsire
