#pragma once
// The unnamed data stream of an NTFS file: its data attributes (one, or
// several pieces spread over extension records by an attribute list) and
// the reading of the stream from them: resident bytes, runs of clusters,
// sparse runs as zeros, the initialized size honoured, and compression
// units decompressed.

#include <cstdint>
#include <string>
#include <vector>

#include "DataSink.h"
#include "ntfs/NtfsBytes.h"
#include "ntfs/RunList.h"

namespace tamsire {

// One data attribute found in one record.
struct DataPiece {
    std::u16string stream;         // the stream's name; empty for the file's data
    bool resident = false;
    uint16_t flags = 0;            // 0x0001 compressed, 0x4000 encrypted, 0x8000 sparse
    std::vector<uint8_t> content;  // resident: the bytes
    // Non-resident:
    uint64_t startVcn = 0;
    uint64_t lastVcn = 0;
    uint8_t compressionUnit = 0;   // log2 of the clusters per compression unit
    uint64_t allocatedSize = 0;    // the sizes are valid in the piece that starts at VCN 0
    uint64_t dataSize = 0;
    uint64_t initializedSize = 0;
    std::vector<ntfs::NtfsRunRecord> runs;  // lengths in clusters
    bool runsDamaged = false;
};

inline constexpr uint16_t kDataCompressed = 0x0001;
inline constexpr uint16_t kDataEncrypted = 0x4000;

// Every data attribute of a fixed-up 1024-byte record, unnamed and named
// (alternate streams). Every offset is checked against the attribute and
// the record.
std::vector<DataPiece> FindDataPieces(ntfs::Bytes record);
// The record has an attribute list (its attributes spread over extension records).
bool HasAttributeList(ntfs::Bytes record);

struct StreamGeometry {
    uint8_t driveCode = 0;
    uint32_t sectorsPerCluster = 0;
    uint64_t volumeClusters = 0;  // 0: unknown, nothing is refused as outside
};

// Writes the stream the pieces describe, `size` bytes (normally the data
// size of the first piece), to `sink`.
ReadReport ReadDataStream(const std::vector<DataPiece>& pieces, const StreamGeometry& geometry, uint64_t size,
                          DataSink& sink);

// The clusters a non-resident stream occupies, as (first, count) pairs.
std::vector<std::pair<uint64_t, uint64_t>> StreamClusters(const std::vector<DataPiece>& pieces);

}  // namespace tamsire
