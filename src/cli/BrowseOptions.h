#pragma once
// The browsing options of `tamsire scan` and `tamsire open`: a file mask
// over the scanned list, and Find with Find Next over it.

#include <cstdint>
#include <string>
#include <vector>

#include "scan/EntryFormat.h"
#include "scan/ProcessHost.h"

namespace CLI {
class App;
}  // namespace CLI

namespace tamsire {

struct BrowseOptions {
    bool findGiven = false;
    std::string find;
    bool matchCase = false;

    bool maskGiven = false;  // any mask option given
    std::string mask;
    bool deletedOnly = false;
    bool goodOnly = false;
    bool sizeFromGiven = false;
    uint64_t sizeFromKb = 0;
    bool sizeUptoGiven = false;
    uint64_t sizeUptoKb = 0;
    uint32_t days = 0;
    uint32_t months = 0;
    std::vector<std::string> between;
    std::string dateKind = "accessed";
};

// Adds --find, --match-case and the mask options to a command. Several
// commands may share one BrowseOptions; only the parsed one fills it.
void AddBrowseOptions(CLI::App& command, BrowseOptions& options);

// Checks the mask options before any scan runs; false after saying why on
// stderr (the window's texts for a zero upper size and for a lower bound
// above the upper one).
bool CheckBrowseOptions(const BrowseOptions& options);

// Runs what the options ask for on the scanned list. With a mask, the
// host's list and totals become the masked ones. With --find, prints the
// records that Find and then Find Next show, in order, and returns true;
// otherwise returns false and the caller prints the list as usual.
bool RunBrowseOptions(ProcessHost& host, const BrowseOptions& options, bool tsv, DateStyle style);

}  // namespace tamsire
