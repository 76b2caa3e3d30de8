/*
 * Reads a found file's first bytes through the entry reader into a sink that keeps at most `limit`
 * bytes, stops when cancelled and records where unreadable zeros sit within the kept bytes.
 * ReadPreview then adds the reader's failure and works out how many kept bytes are missing.
 */
#include "PreviewRead.h"

#include <algorithm>

#include "VolumeRead.h"

namespace tamsire {

namespace {

class PreviewSink : public DataSink {
public:
    PreviewSink(PreviewData& out, UnreadableNotes& notes, const std::atomic<bool>& cancel, size_t limit)
        : out_(out), notes_(notes), cancel_(cancel), limit_(limit) {}

    bool Write(const uint8_t* data, size_t size) override {
        if (cancel_.load(std::memory_order_relaxed)) {
            out_.cancelled = true;
            return false;
        }
        // Takes only what still fits under the limit, and the notes for just those bytes.
        const size_t take = std::min(size, limit_ - out_.bytes.size());
        for (const auto& [offset, length] : notes_.Take(data, take)) {
            // Offsets come per piece, so they are shifted by the bytes already kept.
            const uint64_t at = out_.bytes.size() + offset;
            auto& list = out_.unreadable;
            // A range starting where the last ends extends it: (0,512) then one at 512 gives
            // (0,1024).
            if (!list.empty() && list.back().first + list.back().second == at)
                list.back().second += length;
            else
                list.emplace_back(at, length);
        }
        out_.bytes.insert(out_.bytes.end(), data, data + take);
        return out_.bytes.size() < limit_;  // enough: the rest is not read
    }

private:
    PreviewData& out_;
    UnreadableNotes& notes_;
    const std::atomic<bool>& cancel_;
    size_t limit_;
};

}  // namespace

PreviewData ReadPreview(EntryReader& reader, const EntryRecord& entry, const std::atomic<bool>& cancel, size_t limit) {
    PreviewData out;
    out.size = entry.size;
    // A zero limit reads nothing and reports only the size.
    if (limit == 0) return out;
    out.bytes.reserve(size_t(std::min<uint64_t>(entry.size, limit)));
    UnreadableNotes notes;
    PreviewSink sink(out, notes, cancel, limit);
    const ReadReport report = reader.Read(entry, sink);
    out.failure = report.failure;
    uint64_t noted = 0;
    for (const auto& range : out.unreadable) noted += range.second;
    // The reader counts whole sectors, also past the end of the file; the
    // noted ranges are exact. Parts outside the volume are only counted.
    out.missing = noted > 0 ? noted : std::min<uint64_t>(report.zeroFilled, out.bytes.size());
    return out;
}

}  // namespace tamsire
