#pragma once
// Hand-made NTFS volumes, byte by byte, for the damage that mkntfs and
// ntfs-3g never make: split records, odd run lists, 2048-byte index
// buffers, buffers split across runs, stale and hostile index entries,
// folders whose parents form a ring. One cluster is one sector here.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tamsire::test {

using ByteVector = std::vector<uint8_t>;

void PutLe(uint8_t* at, uint64_t value, int width);

// A run list: (first cluster, cluster count); a first cluster of -1 makes
// a sparse run.
using Extents = std::vector<std::pair<int64_t, uint64_t>>;
ByteVector EncodeRuns(const Extents& extents);

// Index entries as they sit in an index root or an index buffer.
struct IndexEntrySpec {
    uint32_t record = 0;
    uint16_t sequence = 1;
    uint32_t parent = 5;
    std::u16string name;
    uint8_t nameSpace = 1;  // 0 POSIX, 1 Win32, 2 DOS, 3 Win32 and DOS
    bool folder = false;
};
ByteVector IndexEntries(const std::vector<IndexEntrySpec>& entries);  // ends with the last entry

// One INDX buffer of `bytes` bytes holding `entries`, fixed up for disk.
ByteVector IndexBuffer(size_t bytes, const ByteVector& entries);

// A 1024-byte FILE record, built attribute by attribute.
class RecordBuilder {
public:
    // flags: 0 deleted file, 1 file, 2 deleted folder, 3 folder.
    explicit RecordBuilder(uint8_t flags, uint16_t sequence = 1);

    RecordBuilder& StandardInfo(uint64_t created = 0, uint64_t modified = 0, uint64_t changed = 0,
                                uint32_t fileAttributes = 0x20);
    RecordBuilder& FileName(uint32_t parent, const std::u16string& name, uint8_t nameSpace = 1,
                            uint32_t fileAttributes = 0x20);
    RecordBuilder& ResidentData(uint32_t length);
    RecordBuilder& NonResidentData(const Extents& extents, uint64_t size);
    // An index root holding `entries` (resident index) or, with
    // `large`, only an end entry pointing at the allocation.
    RecordBuilder& IndexRoot(const ByteVector& entries, uint32_t blockSize, bool large);
    RecordBuilder& IndexAllocation(const Extents& extents, uint64_t bytes);
    RecordBuilder& AttributeList(const std::vector<std::pair<uint32_t, uint32_t>>& typeAndRecord);
    // Raw attribute bytes (for damaged ones).
    RecordBuilder& Raw(const ByteVector& bytes);

    // Closes the record with the end marker and protects the sector ends
    // with the update sequence, as on disk.
    std::array<uint8_t, 1024> Build() const;

private:
    RecordBuilder& Append(ByteVector attribute);
    std::array<uint8_t, 1024> bytes_{};
    size_t next_ = 56;
};

// A volume image in memory: boot sectors, an MFT at given extents, a
// mirror of record 0, and free space for data.
class SyntheticVolume {
public:
    // `sectors` in total; the MFT takes `mftExtents` (its record 0 and the
    // root folder are written by the test, usually with StandardMft()).
    SyntheticVolume(uint64_t sectors, Extents mftExtents, uint64_t mirrorCluster = 8);

    void PutRecord(uint32_t number, const std::array<uint8_t, 1024>& record);
    void PutSectors(uint64_t sector, const ByteVector& bytes);
    // Writes record 0 ($MFT with the MFT's run list) and its mirror copy,
    // and an empty root folder unless the test writes its own later.
    void StandardMft();
    // Writes the image to a temporary file and returns its path.
    std::string Save() const;

    ByteVector image;
    Extents mftExtents;
    uint64_t mirrorCluster;
    uint64_t MftRecordCount() const;

private:
    std::vector<uint64_t> MftSectors() const;
};

}  // namespace tamsire::test
