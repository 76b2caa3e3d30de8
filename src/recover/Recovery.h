#pragma once
// Recover All Files && Folders and Recover Selected Files && Folders: writes
// the chosen entries of the current scan into a destination folder,
// recreating their folders from "Root" down. A process like a scan: a start
// row, the "Files Recovered" counter, Stop, a row per file that could not
// be recovered or only partly, a summary and an end row.
//
// The scanned source is only read. A destination on a file system stored
// on the source is refused before anything is written.

#include <cstdint>
#include <functional>
#include <string>

#include "RecoverSelection.h"
#include "browse/FileFilter.h"
#include "scan/ProcessHost.h"

namespace tamsire {

struct RecoverRequest {
    RecoverScope scope = RecoverScope::Selected;
    std::string destination;           // a folder
    const FileFilter* filter = nullptr;  // applied when not empty
    bool createDestination = false;    // create a missing destination folder (one level)
    // NTFS: also write each named (alternate) data stream of a file beside
    // it, as "name:stream". Off by default: most are small tags (a
    // download's zone) that clutter a recovery.
    bool namedStreams = false;
    // A destination whose storage cannot be found out (a FUSE mount naming
    // no device) is refused unless the user says to go ahead: up front
    // (`allowUnprovenDestination`), or when asked with the reason.
    bool allowUnprovenDestination = false;
    std::function<bool(const std::string& reason)> confirmUnprovenDestination;
    // Named in the refusal as the way to go ahead ("--allow-unproven-destination").
    std::string unprovenOption;
};

struct RecoverResult {
    bool ran = false;          // the process ran (not refused, not empty)
    bool refused = false;      // the destination was refused; `message` says why
    std::string message;       // what the user was told when it did not run
    std::string filterNote;    // the file filter in force and what it left out ("" without one)
    uint32_t recovered = 0;    // files written
    uint32_t partly = 0;       // of those, written incomplete or possibly overwritten
    uint32_t unreadable = 0;   // of those, with bytes that could not be read (part of `partly`)
    uint32_t failed = 0;       // files not written
    uint32_t folders = 0;      // folders created
    uint32_t foldersFailed = 0;  // folders that could not be created
    uint32_t streams = 0;      // named streams written
    uint64_t bytes = 0;        // bytes written from what was read (holes left in sparse files not counted)
    bool aborted = false;
};

RecoverResult RecoverEntries(ProcessHost& host, const RecoverRequest& request);

}  // namespace tamsire
