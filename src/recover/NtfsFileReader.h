#pragma once
// The data of one NTFS entry, read through its MFT record (with the
// extension records its attribute list names): resident data from the
// record, non-resident data from its runs. A deleted file's clusters are
// checked against the volume's allocation bitmap: clusters now owned by
// other files may hold their data instead.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DataSink.h"
#include "NtfsDataStream.h"
#include "ntfs/NtfsScanner.h"
#include "scan/EntryRecord.h"

namespace tamsire {

class NtfsFileReader {
public:
    explicit NtfsFileReader(CNtfsScanner& scanner);

    // The file's data (its unnamed stream).
    ReadReport Read(const EntryRecord& entry, DataSink& sink) { return ReadStream(entry, u"", sink); }
    // One stream of the file: "" its data, else a named (alternate) stream.
    ReadReport ReadStream(const EntryRecord& entry, std::u16string_view stream, DataSink& sink);
    // The names of the file's named streams.
    std::vector<std::u16string> StreamNames(const EntryRecord& entry);

    // Record `recordNumber` with its extension records; the notes say which
    // extension records could not be used. Nothing when it cannot be read.
    std::optional<ntfs::MftRecord> Record(uint32_t recordNumber, std::vector<std::u16string>& notes);
    // The pieces of one stream of a record, ordered by VCN.
    static std::vector<DataPiece> StreamPieces(const ntfs::MftRecord& record, std::u16string_view stream);

    // Where the data of a file lies now, as Read would take it: what a
    // deleted file's condition is judged from.
    struct Placement {
        bool recordUnreadable = false;  // nothing to go by
        bool recordReused = false;      // the record now describes another file or a folder
        bool resident = false;          // the data sits in the record itself
        bool bitmapKnown = false;       // the allocation bitmap could be read
        bool outsideVolume = false;     // some run lies past the volume's end
        uint64_t size = 0;              // the data size the record gives
        uint64_t clusters = 0;          // clusters holding data (sparse holes left out)
        uint64_t inUse = 0;             // of those, clusters other files own now
        bool firstInUse = false;        // the first of them (in file order) is owned by another file
    };
    Placement DataPlacement(const EntryRecord& entry);
    // Records read at once when a record is not at hand: conditions walk
    // thousands of records in ascending order, recovery one at a time.
    void SetRecordReadAhead(uint32_t records) { readAhead_ = records ? records : 1; }

private:
    // The entry's record, once it is known to still be the entry's file;
    // nothing with `failure` set otherwise (and `unreadable` set when the
    // record could not be read at all).
    std::optional<ntfs::MftRecord> CheckedRecord(const EntryRecord& entry, std::vector<std::u16string>& notes,
                                                 std::u16string& failure, bool* unreadable = nullptr);
    StreamGeometry Geometry();
    // Fills `placement` from the pieces of the unnamed data stream.
    void PlaceClusters(const std::vector<DataPiece>& pieces, Placement& placement);
    bool ClusterInUse(uint64_t cluster) const;
    // Clusters of `pieces` that the allocation bitmap marks in use.
    uint64_t ClustersInUse(const std::vector<DataPiece>& pieces);
    bool LoadBitmap();

    CNtfsScanner& scanner_;
    uint32_t readAhead_ = 1;
    bool bitmapTried_ = false;
    std::vector<uint8_t> bitmap_;  // $Bitmap's data; empty when it could not be read
    std::optional<uint64_t> sourceBytes_;
};

}  // namespace tamsire
