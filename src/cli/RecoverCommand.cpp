/*
 * Implements the recover subcommand. It registers the subcommand's options with CLI11. At run time
 * it either loads a scan file and binds it to its source, or scans the source directly; either way
 * the volume sits at drive code 0. Masks, the file filter and --find then decide which entries a
 * RecoverRequest covers. RecoverEntries writes those entries, and its totals become the printed
 * summary and the exit code.
 */
#include "RecoverCommand.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "ConsoleHost.h"
#include "ScanFileCommands.h"
#include "PartitionOption.h"
#include "browse/FindSearch.h"
#include "drives/ScanStart.h"
#include "recover/FileConditions.h"
#include "recover/Recovery.h"
#include "recover/ScanSourceCheck.h"
#include "scan/SectorReader.h"
#include "scan/TextUtil.h"
#include "scan/VolumeProbe.h"
#include "scan/VolumeTable.h"
#include "scanfile/ScanFileLayout.h"
#include "scanfile/ScanInfo.h"

namespace tamsire {

namespace {

// One string serves both the flag's registration and the request's unprovenOption field, so the
// two cannot differ.
constexpr std::string_view kUnprovenOption = "--allow-unproven-destination";

// These match the codes the command's footer lists; 3 means partial success.
enum ExitCode { kExitRecovered = 0, kExitError = 1, kExitInvalid = 2, kExitSomeFailed = 3 };

// Checks access before anything is opened, so a missing or unreadable path is reported with the
// system's own errno text.
bool Readable(const std::string& path) {
    if (::access(path.c_str(), R_OK) == 0) return true;
    std::fprintf(stderr, "tamsire: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

// Puts the source volume at drive code 0. False after saying why.
bool AssignSource(const std::string& path, int partition, uint64_t& bytes) {
    if (!Readable(path)) return false;
    VolumeSource volume;
    std::shared_ptr<ByteSource> opened;
    // The opened ByteSource goes to the volume table along with the range, so the source is not
    // opened a second time.
    if (std::string error; !ResolveScanSource(path, partition, volume, bytes, error, &opened)) {
        std::fprintf(stderr, "tamsire: %s", error.c_str());
        return false;
    }
    VolumeTable::Assign(0, volume, opened);
    return true;
}

// Marks exactly the records that Find and Find Next show.
void MarkFound(ProcessHost& host, const BrowseOptions& o) {
    EntryList& entries = host.Entries();
    // Every mark is cleared first, so marks saved in a scan file do not add to the set; a Selected
    // scope then covers only the matches.
    for (size_t i = 0; i < entries.Size(); ++i) entries[i].markState = kUnmarked;
    FindSearch search;
    search.Begin();
    FindOutcome outcome = search.Find(host.App(), entries, FromUtf8(o.find), o.matchCase);
    // FindNext continues from the previous match; the loop stops at the first outcome that is not
    // Found.
    while (outcome.Found()) {
        entries[outcome.index].markState = kMarked;
        outcome = search.FindNext(host.App(), entries);
    }
}

// When any --include text is given, the filter runs in Include mode over those texts; otherwise it
// runs in Exclude mode over the --exclude texts. CLI11's excludes already rejects giving both.
bool BuildFilter(const RecoverCliOptions& o, FileFilter& filter) {
    const auto& texts = o.include.empty() ? o.exclude : o.include;
    filter.SetMode(o.include.empty() ? FilterMode::Exclude : FilterMode::Include);
    for (const std::string& text : texts) {
        const std::u16string t = FromUtf8(text);
        // Either a text longer than kMaxTextLength or a false from Add ends the command with exit
        // code 1 and one message naming both limits.
        if (t.size() > FileFilter::kMaxTextLength || !filter.Add(t)) {
            std::fprintf(stderr, "tamsire: a filter text is 1 to %zu characters, and there are at most %zu\n",
                         FileFilter::kMaxTextLength, FileFilter::kMaxTexts);
            return false;
        }
    }
    return true;
}

}  // namespace

// The returned pointer lets main test parsed() afterwards. --partition only takes positive
// numbers, so the default 0 always means the whole source.
CLI::App* AddRecoverCommand(CLI::App& app, RecoverCliOptions& o) {
    auto* cmd = app.add_subcommand(
        "recover",
        "Write deleted files and folders into a folder, recreating their folders from Root down. The source is "
        "only read; a folder on a file system stored on the source is refused.");
    cmd->add_option("SOURCE", o.input,
                    "Block device or image file to scan, or a scan information file")
        ->required();
    cmd->add_option("--to", o.destination, "Destination folder (created when missing; existing files are never overwritten)")
        ->required();
    cmd->add_option("--source", o.source, "With a scan file: the block device or image file it was made from, when not where the file remembers it");
    cmd->add_option("--partition", o.partition, "Use partition N of a whole-disk image (MBR or GPT)")
        ->check(CLI::PositiveNumber);
    cmd->add_flag("--all", o.all, "Recover every entry of the list (after a mask, every entry it kept)");
    cmd->add_flag(std::string(kUnprovenOption), o.allowUnprovenDestination,
                  "Write into DIR even when the disk that holds it cannot be found out (a FUSE mount that names no "
                  "device); only when you are sure it is not on the source");
    cmd->add_flag("--streams", o.streams, "NTFS: also write each named data stream beside its file, as NAME:STREAM");
    auto* include = cmd->add_option("--include", o.include,
                                    "File filter: recover only files whose name matches one of these masks (\"*.doc\")");
    auto* exclude = cmd->add_option("--exclude", o.exclude, "File filter: leave out files whose name matches one of these masks");
    include->excludes(exclude);
    AddBrowseOptions(*cmd, o.browse);
    cmd->footer(
        "Without --all, --find or a mask option, the entries marked in the scan file are recovered.\n"
        "Exit code: 0 every chosen file recovered, 3 some could not be or only partly, 2 not a valid volume or scan file, 1 other errors.");
    return cmd;
}

// The browse options and the filter are checked before anything is opened or scanned. The stop
// handler is installed before any long work starts.
int RunRecoverCommand(const RecoverCliOptions& o) {
    if (!CheckBrowseOptions(o.browse)) return kExitError;
    FileFilter filter;
    if (!BuildFilter(o, filter)) return kExitError;

    AppState app;
    ConsoleHost host(app, ::isatty(STDERR_FILENO) != 0);
    ConsoleHost::InstallStopHandler();
    uint64_t bytes = 0;
    if (!Readable(o.input)) return kExitError;
    // A scan file is told from a volume by its header, not by its name.
    if (IsScanFile(o.input)) {
        switch (OpenScanInfo(host, o.input)) {
            case OpenScanResult::CannotOpen: return kExitError;
            case OpenScanResult::Invalid: return kExitInvalid;
            case OpenScanResult::Loaded: break;
        }
        // The source named on the command line, or the one the file remembers.
        std::string sourcePath = o.source;
        // The path and byte range of the partition the scan file was made from.
        VolumeSource remembered{app.origin.path, app.origin.byteOffset, app.origin.byteLength};
        // With no --source, the remembered range is reused as it is, so --partition plays no part
        // here. With --source, the partition is worked out afresh from the new path.
        if (sourcePath.empty()) {
            if (remembered.path.empty()) {
                std::fprintf(stderr,
                             "tamsire: %s does not say where its volume is: name the device or image it was made "
                             "from with --source\n",
                             o.input.c_str());
                return kExitError;
            }
            // Readability is checked here so that the message can point the user at --source.
            if (::access(remembered.path.c_str(), R_OK) != 0) {
                std::fprintf(stderr, "tamsire: %s was made from %s, which cannot be read (%s): name where it is now with --source\n",
                             o.input.c_str(), remembered.path.c_str(), std::strerror(errno));
                return kExitError;
            }
            sourcePath = remembered.path;
            VolumeTable::Assign(0, remembered);
        } else if (!AssignSource(sourcePath, o.partition, bytes)) {
            return kExitError;
        }
        // A verdict that is not ok ends the command with code 1, printing its reason, before
        // anything is written.
        const ScanSourceVerdict verdict = BindScanSource(app, 0, sourcePath);
        if (!verdict.ok) {
            std::fprintf(stderr, "tamsire: %s\n", verdict.reason.c_str());
            return kExitError;
        }
    } else {
        // --source is refused when the input is not a scan file, rather than ignored.
        if (!o.source.empty()) {
            std::fprintf(stderr, "tamsire: --source goes with a scan file; %s is not one\n", o.input.c_str());
            return kExitError;
        }
        if (!AssignSource(o.input, o.partition, bytes)) return kExitError;
        ScanTarget target;
        target.driveCode = 0;
        target.fileSystem = ProbeVolume(0);
        // The sector count is the partition length, or the whole source size, divided by
        // kSectorSize.
        target.totalSectors = bytes / kSectorSize;
        // A failed scan maps to exit code 2.
        if (!RunScan(host, target)) return kExitInvalid;
    }
    // --good-only masks by condition.
    if (o.browse.goodOnly) ComputeConditions(app, host.Entries());

    RecoverRequest request;
    request.destination = o.destination;
    request.createDestination = true;
    request.filter = &filter;
    request.namedStreams = o.streams;
    request.allowUnprovenDestination = o.allowUnprovenDestination;
    request.unprovenOption = kUnprovenOption;
    // The scope starts from --all. The mask step and then the --find step below can override it,
    // in that order.
    request.scope = o.all ? RecoverScope::All : RecoverScope::Selected;
    // Masks run with findGiven cleared, so RunBrowseOptions only narrows the list. A mask without
    // --find widens the scope to All: every entry the mask kept, whatever the scan file marked.
    if (o.browse.maskGiven) {
        BrowseOptions maskOnly = o.browse;
        maskOnly.findGiven = false;
        RunBrowseOptions(host, maskOnly, false, DateStyle::Ntfs);  // masks the list; prints nothing
        if (!o.browse.findGiven) request.scope = RecoverScope::All;
    }
    // --find replaces all marks with its matches and forces Selected, so it wins over both --all
    // and a mask.
    if (o.browse.findGiven) {
        MarkFound(host, o.browse);
        request.scope = RecoverScope::Selected;
    }

    const RecoverResult result = RecoverEntries(host, request);
    // Volumes are closed as soon as recovery returns, before result.ran is tested, so every return
    // below finds them closed.
    CloseVolumes();
    // When recovery did not run, no summary is printed.
    if (!result.ran) return kExitError;
    std::printf("%" PRIu32 " files recovered (%" PRIu64 " bytes), %" PRIu32 " of them partly, %" PRIu32
                " with warnings, %" PRIu32 " not recovered, %" PRIu32 " folders, into %s\n",
                result.recovered, result.bytes, result.unreadable, result.partly, result.failed, result.folders,
                o.destination.c_str());
    if (result.foldersFailed > 0) std::printf("%" PRIu32 " folders could not be created\n", result.foldersFailed);
    // An aborted run still prints its summary, then returns 1 rather than 3.
    if (result.aborted) return kExitError;
    // A file with bytes that could not be read was not recovered in full.
    return result.failed > 0 || result.unreadable > 0 || result.foldersFailed > 0 ? kExitSomeFailed : kExitRecovered;
}

}  // namespace tamsire
