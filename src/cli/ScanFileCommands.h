#pragma once
// The scan-file side of the command-line tool: `scan SOURCE --save FILE`
// and `open FILE`.

#include <functional>
#include <string>

#include "scan/ProcessHost.h"

namespace tamsire {

// Saves the finished scan held by `host` to `path`, replacing a file of that
// name only once the new one is complete. False (after telling why on
// stderr) when it could not be saved.
bool SaveScanFileCommand(ProcessHost& host, const std::string& path);

// Loads `path` and hands the loaded scan to `print`. Returns the exit code:
// 0 loaded with entries, 2 not a valid scan file, 1 the file cannot be read.
int OpenScanFileCommand(const std::string& path,
                        const std::function<void(ProcessHost&, AppState&)>& print);

}  // namespace tamsire
