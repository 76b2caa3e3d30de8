#pragma once
// `tamsire cat SOURCE|FILE.DAT ID [--stream NAME]`: one found file's
// recovered bytes on stdout, for scripts and pipes.

#include <string>

namespace CLI {
class App;
}  // namespace CLI

namespace tamsire {

struct CatOptions {
    std::string input;   // a block device, an image or a scan file
    std::string source;  // with a scan file: the device or image it was made from
    uint32_t id = 0;     // the entry's id, as the TSV's id column gives it
    std::string stream;  // NTFS: a named stream instead of the file's data
    int partition = 0;
};

CLI::App* AddCatCommand(CLI::App& app, CatOptions& options);

// Exit code: 0 the whole file was written, 3 parts of it could not be read
// (written as zeros, or left out) or nothing could be recovered, 2 not a
// valid volume or scan file, 1 any other error (no such entry, a folder).
int RunCatCommand(const CatOptions& options);

}  // namespace tamsire
