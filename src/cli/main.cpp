// tamsire: scan a FAT or NTFS volume (or a disk image) for deleted files and
// folders and print the rebuilt tree.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cinttypes>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "BrowseOptions.h"
#include "ConsoleHost.h"
#include "PartitionOption.h"
#include "EntryTsv.h"
#include "RecoverCommand.h"
#include "ScanFileCommands.h"
#include "CatCommand.h"
#include "recover/FileConditions.h"
#include "drives/DriveList.h"
#include "drives/ScanStart.h"
#include "scan/SectorReader.h"
#include "scan/TextUtil.h"
#include "scan/VolumeProbe.h"
#include "scan/VolumeTable.h"

namespace tamsire {
namespace {

// 0 after a successful scan, open or drive listing; 2 when RunScan finds no volume; 1 for any
// other failure.
enum ExitCode { kExitFound = 0, kExitError = 1, kExitInvalid = 2 };

// Both scan and open bind into this one struct: --tsv, --partition, --no-conditions and the browse
// options are shared fields.
struct OutputOptions {
    bool tsv = false;
    std::string saveTo;  // scan: also write a scan information file
    BrowseOptions browse;  // --find and the mask options
    int partition = 0;     // scan: partition N of a whole-disk image
    bool noConditions = false;  // leave deleted files' conditions unworked
    std::string source;    // open: the device or image the scan file was made from
};

// Prints one line per entry in list order: D for deleted, the kind, the size (always 0 for a
// folder), the modified date in the given style, and the path from EntryPathWalker.
void PrintTree(const EntryList& entries, DateStyle style) {
    EntryPathWalker paths(entries);
    for (size_t i = 0; i < entries.Size(); ++i) {
        const EntryRecord& r = entries[i];
        std::printf("%s %-6s %12" PRIu64 "  %s  /%s\n", r.deleted ? "D" : " ", r.IsFolder() ? "folder" : "file",
                    r.IsFolder() ? uint64_t(0) : r.size, FormatDate(r, DateColumn::Modified, style).c_str(),
                    paths.PathOf(i).c_str());
    }
}

void PrintResult(ProcessHost& host, AppState& app, const OutputOptions& out) {
    const DateStyle style = DateStyleOf(app);
    // A true result means RunBrowseOptions produced the output itself, so both the tree and the
    // totals line are skipped.
    if (RunBrowseOptions(host, out.browse, out.tsv, style)) return;
    if (out.tsv) {
        WriteTsv(stdout, host.Entries(), style);
        return;
    }
    PrintTree(host.Entries(), style);
    // The totals line appears only when a scanner state exists, and never with --tsv.
    if (app.scanner) {
        const ScanTotals& t = app.scanner->totals;
        std::printf("%" PRIu32 " entries: %" PRIu32 " folders, %" PRIu32 " files, %" PRIu64 " bytes\n",
                    t.entryCount, t.folderCount, t.fileCount, t.totalBytes);
    }
}

// Scans the source at drive code 0, prints the result and can save it.
int RunScanCommand(const std::string& source, const OutputOptions& out) {
    if (::access(source.c_str(), R_OK) != 0) {
        const int error = errno;
        std::fprintf(stderr, "tamsire: cannot read %s: %s\n", source.c_str(), std::strerror(error));
        // Only a permission error gets the sudo or disk-group hint; other errors just print the
        // errno text.
        if (error == EACCES || error == EPERM)
            std::fprintf(stderr,
                         "tamsire: reading a device needs read permission on it: run tamsire with sudo, or add "
                         "your user to the \"disk\" group and log in again\n");
        return kExitError;
    }
    VolumeSource volume;
    uint64_t bytes = 0;
    std::shared_ptr<ByteSource> opened;
    if (std::string error; !ResolveScanSource(source, out.partition, volume, bytes, error, &opened)) {
        std::fprintf(stderr, "tamsire: %s", error.c_str());
        return kExitError;
    }
    // The volume table must hold the source before ProbeVolume, which reads through drive code 0.
    VolumeTable::Assign(0, volume, opened);
    ScanTarget target;
    target.driveCode = 0;
    target.fileSystem = ProbeVolume(0);
    target.totalSectors = bytes / kSectorSize;

    AppState app;
    ConsoleHost host(app, ::isatty(STDERR_FILENO) != 0);
    ConsoleHost::InstallStopHandler();
    const bool found = RunScan(host, target);
    if (!found) return kExitInvalid;
    // Conditions are settled before printing, since both the TSV condition column and the
    // --good-only mask use them.
    if (out.noConditions) MarkConditionsUnknown(host.Entries());
    else ComputeConditions(app, host.Entries());
    PrintResult(host, app, out);
    // The save comes after printing, so a failed save still leaves the output on screen but turns
    // the exit code to 1.
    if (!out.saveTo.empty() && !SaveScanFileCommand(host, out.saveTo)) return kExitError;
    return kExitFound;
}

}  // namespace
}  // namespace tamsire

int main(int argc, char** argv) {
    using namespace tamsire;
    CLI::App app{"tamsire: finds deleted and lost files and folders on FAT12, FAT16, FAT32, exFAT and NTFS volumes.\n"
                 "The source is only ever read."};
    // Makes CLI11 reject a call that names no subcommand or more than one.
    app.require_subcommand(1);

    // Only one of scan and open runs per call, so sharing one OutputOptions causes no clash.
    OutputOptions out;
    std::string source;
    auto* scan = app.add_subcommand("scan", "Scan a block device or a disk image and print the rebuilt tree");
    scan->add_option("SOURCE", source, "Block device (e.g. /dev/sdb1) or image file")->required();
    scan->add_flag("--tsv", out.tsv,
                   "Print tab-separated lines: id parent_id type deleted size file_id modified created accessed path "
                   "condition");

    scan->add_option("--partition", out.partition,
                     "Scan partition N of a whole-disk image (MBR or GPT, numbered as fdisk does)")
        ->check(CLI::PositiveNumber);
    scan->add_option("--save", out.saveTo, "Also save the scan to this scan information file (replaced when it exists)");
    std::string scanFile;
    auto* open = app.add_subcommand("open", "Load a saved scan information file and print its tree");
    open->add_option("FILE", scanFile, "Scan information file written by --save or the window")->required();
    open->add_flag("--tsv", out.tsv, "Print tab-separated lines, as scan --tsv does");
    open->add_option("--source", out.source,
                     "The block device or image file the scan was made from: deleted files' conditions are worked out "
                     "from it (without it they are unknown)");
    open->add_option("--partition", out.partition, "With --source: use partition N of a whole-disk image")
        ->check(CLI::PositiveNumber);
    // --no-conditions is registered on both subcommands through the same variable.
    for (auto* command : {scan, open})
        command->add_flag("--no-conditions", out.noConditions,
                          "Do not work out deleted files' conditions (the condition column says unknown)");

    auto* drives = app.add_subcommand(
        "drives", "List this machine's volumes as tab-separated lines: device label size file_system type "
                  "mount_point model (size in bytes), after a header line");

    AddBrowseOptions(*scan, out.browse);
    AddBrowseOptions(*open, out.browse);
    RecoverCliOptions recoverOptions;
    auto* recover = AddRecoverCommand(app, recoverOptions);
    CatOptions catOptions;
    auto* cat = AddCatCommand(app, catOptions);
    // CLI11_PARSE returns from main with CLI11's own exit code on a parse error or --help.
    CLI11_PARSE(app, argc, argv);
    // recover checks its own browse options, so it returns before the shared check below.
    if (recover->parsed()) return RunRecoverCommand(recoverOptions);
    if (cat->parsed()) return RunCatCommand(catOptions);
    if (!CheckBrowseOptions(out.browse)) return kExitError;

    if (drives->parsed()) {
        const std::string text = DrivesTsv(EnumerateDrives());
        std::fwrite(text.data(), 1, text.size(), stdout);
        return kExitFound;
    }
    if (scan->parsed()) return RunScanCommand(source, out);
    if (open->parsed())
        return OpenScanFileCommand(scanFile, out.source, out.partition, !out.noConditions,
                                   [&](ProcessHost& h, AppState& a) { PrintResult(h, a, out); });
    return kExitError;
}
