#pragma once
// Reading one stream of an NTFS file from its data attributes (one, or
// several pieces spread over extension records), as the MFT record reader
// found them: resident bytes, runs of clusters, compression units
// decompressed. What has no data on the volume (sparse runs, bytes past
// the initialized size, runs that leave the source) is not written but
// skipped, so that the output keeps a hole there and a huge sparse file
// takes no room.

#include <cstdint>
#include <string>
#include <vector>

#include "DataSink.h"
#include "ntfs/MftRecord.h"

namespace tamsire {

// One data attribute (a piece of a stream) of a record.
using DataPiece = ntfs::RecordAttribute;

inline constexpr uint16_t kDataCompressed = ntfs::kAttrFlagCompressed;
inline constexpr uint16_t kDataEncrypted = ntfs::kAttrFlagEncrypted;

struct StreamGeometry {
    uint8_t driveCode = 0;
    uint32_t sectorsPerCluster = 0;  // in 512-byte units
    uint64_t volumeClusters = 0;     // 0: unknown, nothing is refused as outside
    uint64_t sourceBytes = 0;        // bytes the source holds; 0: as many as the volume
};

// Writes the stream the pieces describe, `size` bytes (normally the data
// size of the first piece), to `sink`.
ReadReport ReadDataStream(const std::vector<DataPiece>& pieces, const StreamGeometry& geometry, uint64_t size,
                          DataSink& sink);

// The clusters a non-resident stream occupies, as (first, count) pairs.
std::vector<std::pair<uint64_t, uint64_t>> StreamClusters(const std::vector<DataPiece>& pieces);

}  // namespace tamsire
