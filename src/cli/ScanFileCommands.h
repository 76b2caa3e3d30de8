#pragma once
// The scan-file side of the command-line tool: `scan SOURCE --save FILE`
// and `open FILE [--source SOURCE]`.

#include <functional>
#include <string>

#include "scan/ProcessHost.h"

namespace tamsire {

// Saves the finished scan held by `host` to `path`, replacing a file of that
// name only once the new one is complete. False (after telling why on
// stderr) when it could not be saved.
bool SaveScanFileCommand(ProcessHost& host, const std::string& path);

// A scan file is recognised by its magic, whatever its name.
bool IsScanFile(const std::string& path);

// Puts `path` (partition `partition` of it when not 0) at drive code 0 as
// the volume a loaded scan reads from. False after saying why on stderr.
bool AttachScanSource(AppState& app, const std::string& path, int partition);

// Loads `path` and hands the loaded scan to `print`. With `source`, the
// deleted files' conditions are worked out from that device or image (else
// they stay unknown). Returns the exit code: 0 loaded with entries, 2 not a
// valid scan file, 1 the file or the source cannot be read.
int OpenScanFileCommand(const std::string& path, const std::string& source, int partition, bool conditions,
                        const std::function<void(ProcessHost&, AppState&)>& print);

}  // namespace tamsire
