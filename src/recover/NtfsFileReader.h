#pragma once
// The data of one NTFS entry, read through its MFT record: resident data
// from the record, non-resident data from the run list of the record (and
// of the extension records its attribute list names). A deleted file's
// clusters are checked against the volume's allocation bitmap: clusters
// now owned by other files may hold their data instead.

#include <cstdint>
#include <optional>
#include <vector>

#include "DataSink.h"
#include "NtfsDataStream.h"
#include "ntfs/NtfsScanner.h"
#include "scan/EntryRecord.h"

namespace tamsire {

class NtfsFileReader {
public:
    explicit NtfsFileReader(CNtfsScanner& scanner);

    ReadReport Read(const EntryRecord& entry, DataSink& sink);

    // The unnamed data pieces of record `recordNumber` and its extension
    // records. Nothing when the record cannot be read.
    std::optional<std::vector<DataPiece>> DataPieces(uint32_t recordNumber, ntfs::RecordBuffer& base,
                                                     std::vector<std::u16string>& notes);

private:
    StreamGeometry Geometry() const;
    // Clusters of `pieces` that the allocation bitmap marks in use.
    uint64_t ClustersInUse(const std::vector<DataPiece>& pieces);
    bool LoadBitmap();

    CNtfsScanner& scanner_;
    bool bitmapTried_ = false;
    std::vector<uint8_t> bitmap_;  // $Bitmap's data; empty when it could not be read
};

}  // namespace tamsire
