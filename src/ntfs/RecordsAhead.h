#pragma once
// The second pass, begun early. On a cold disk the index walk spends most
// of its time waiting for index buffers, and the second pass most of its
// own parsing records the disk delivered long before. So a thread of its
// own reads the MFT in its on-disk order from the start of the scan and
// works out the entry of every record not in use (the deleted files and
// folders the second pass lists); the pass takes them over in record
// order instead of reading and parsing them itself.
//
// The thread reads through a SharedVolume (a source that allows reads from
// two threads) and uses nothing of the scanner but its record map, which
// stays as it is for the whole scan. Records in use, records split over
// runs, records with an attribute list (whose extension records only the
// scanner reads) and the records of a piece that could not be read are
// left to the pass, which reads them as it always has.
//
// It asks the disk for records at most CNtfsScanner::kMftAheadBytes ahead
// of the pass: no further than the MFT is asked for, so that its reads do
// not crowd out the walk's on a large MFT. Pieces already in memory (a
// second scan of the volume) cost the disk nothing: those it takes at once,
// however far ahead. What it holds is the entries of the records not in
// use, which the pass would hold from its end on anyway.

#include <cstdint>
#include <stop_token>
#include <thread>
#include <vector>

#include "NtfsScanner.h"
#include "scan/AheadQueue.h"
#include "scan/SectorReader.h"

namespace tamsire {

class CNtfsScanner::RecordsAhead {
public:
    // Starts examining records from `firstRecord` on. The scanner's record
    // map must not change while this object lives.
    RecordsAhead(const CNtfsScanner& scanner, SharedVolume volume, uint32_t firstRecord);
    // Stops after the piece in hand.
    ~RecordsAhead();
    RecordsAhead(const RecordsAhead&) = delete;
    RecordsAhead& operator=(const RecordsAhead&) = delete;

    // The record as examined, once the thread has got there; null when the
    // pass has to read it itself. Records are asked for in increasing
    // order; what a call returns stays valid until the next call.
    ExaminedRecord* Take(uint32_t record) { return queue_.Take(record); }

    // The most read at once.
    static constexpr uint32_t kPieceBytes = 1 << 20;

private:
    void Run(const std::stop_token& stop);
    // Examines the records of one piece read from the MFT.
    void ExaminePiece(uint32_t firstRecord, uint32_t records, std::vector<uint8_t>& bytes,
                      std::vector<ExaminedRecord>& out) const;

    const CNtfsScanner& scanner_;
    const SharedVolume volume_;
    const uint32_t firstRecord_;
    AheadQueue<ExaminedRecord> queue_;
    std::jthread thread_;  // last: it starts once the members it uses exist
};

}  // namespace tamsire
