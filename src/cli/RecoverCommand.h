#pragma once
// `tamsire recover SOURCE|FILE.DAT --to DIR`: scans a volume (or loads a scan
// file, whose source is named with --source) and writes the chosen deleted
// files and folders into DIR.

#include <string>
#include <vector>

#include "BrowseOptions.h"

namespace CLI {
class App;
}  // namespace CLI

namespace tamsire {

struct RecoverCliOptions {
    std::string input;        // a block device, an image or a scan file
    std::string source;       // with a scan file: the device or image it was made from
    std::string destination;  // --to
    int partition = 0;
    bool all = false;
    bool streams = false;     // NTFS named streams too
    bool allowUnprovenDestination = false;  // a destination whose disk cannot be found out
    std::vector<std::string> include;  // the file filter
    std::vector<std::string> exclude;
    BrowseOptions browse;     // --find and the mask options
};

// Adds the subcommand and its options to `app`.
CLI::App* AddRecoverCommand(CLI::App& app, RecoverCliOptions& options);

// Runs it. Exit code: 0 every chosen file recovered, 3 some could not be
// recovered, 2 not a valid volume or scan file, 1 any other error (a
// refused destination among them).
int RunRecoverCommand(const RecoverCliOptions& options);

}  // namespace tamsire
