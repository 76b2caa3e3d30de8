#pragma once
// Where recovered bytes go, and what a reader found out about a file while
// reading it. Readers stream: a file of any size passes through a buffer
// of at most a few MiB.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tamsire {

class DataSink {
public:
    virtual ~DataSink() = default;
    // False ends the file: the write failed, or the user pressed Stop.
    virtual bool Write(const uint8_t* data, size_t size) = 0;
    bool WriteZeros(uint64_t count);
    // Bytes the file has but the volume holds nothing for (sparse ranges,
    // never-written or missing ones): they read as zeros. A file on disk
    // keeps a hole there; by default they are written as zeros.
    virtual bool Skip(uint64_t count) { return WriteZeros(count); }
};

// Collects the bytes in memory (small streams, tests).
class VectorSink : public DataSink {
public:
    explicit VectorSink(uint64_t limit = UINT64_MAX) : limit_(limit) {}
    bool Write(const uint8_t* data, size_t size) override;
    std::vector<uint8_t> bytes;

private:
    uint64_t limit_;
};

// What reading one file gave.
struct ReadReport {
    uint64_t expected = 0;         // the size the metadata promises
    uint64_t written = 0;          // bytes handed to the sink, holes included
    uint64_t skipped = 0;          // of those, bytes passed over as holes (nothing read)
    uint64_t zeroFilled = 0;       // bytes that could not be read or had no place, written as zeros
    uint64_t clustersInUse = 0;    // clusters of a deleted file that other files now own
    bool runsOutsideVolume = false;
    bool sinkStopped = false;      // the sink refused bytes: nothing more was read
    std::u16string failure;        // set when nothing could be recovered
    std::vector<std::u16string> notes;  // further warnings for the log

    bool Complete() const { return failure.empty() && !sinkStopped && written == expected && zeroFilled == 0; }
};

}  // namespace tamsire
