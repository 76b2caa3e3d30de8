/*
 * Writes one entry's recovered bytes to stdout and reports on stderr. The entry list comes either
 * from a scan information file plus its --source, or from a fresh scan of SOURCE. The entry is
 * found by id and read through EntryReader into a sink that calls write(2). Shortfalls and notes
 * then pick among four exit codes. QuietHost keeps the scan silent except for failure rows, and
 * the stop handler lets Ctrl+C end a long scan.
 */
#include "CatCommand.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <algorithm>

#include "ConsoleHost.h"
#include "ScanFileCommands.h"
#include "drives/ScanStart.h"
#include "recover/EntryReader.h"
#include "recover/RecoverTexts.h"
#include "scan/SectorReader.h"
#include "scan/TextUtil.h"
#include "scan/VolumeProbe.h"
#include "scanfile/ScanInfo.h"

namespace tamsire {

namespace {

enum ExitCode { kExitWritten = 0, kExitError = 1, kExitInvalid = 2, kExitUnreadable = 3 };

// The scan's progress rows would bury what matters: only failures are told.
class QuietHost : public ConsoleHost {
public:
    // Progress drawing is off. AddLogEntry returns 0 for the rows it drops.
    explicit QuietHost(AppState& app) : ConsoleHost(app, false) {}
    int AddLogEntry(std::u16string_view activity, std::u16string_view text, std::u16string_view status,
                    int code) override {
        return code == kLogFailure ? ConsoleHost::AddLogEntry(activity, text, status, code) : 0;
    }
};

class StdoutSink : public DataSink {
public:
    // write may take only part of the buffer, so the loop goes on from where it stopped. EINTR, as
    // a SIGINT delivery can cause, retries the same write.
    bool Write(const uint8_t* data, size_t size) override {
        while (size > 0) {
            const ssize_t n = ::write(STDOUT_FILENO, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // A write of 0 bytes has no errno, so EIO is kept in its place. The caller reads
                // `error` once the reader has finished.
                error = n < 0 ? errno : EIO;
                return false;
            }
            data += n;
            size -= size_t(n);
        }
        return true;
    }
    int error = 0;
};

}  // namespace

CLI::App* AddCatCommand(CLI::App& app, CatOptions& o) {
    auto* cmd = app.add_subcommand("cat", "Write one found file's recovered bytes to stdout (the source is only read)");
    cmd->add_option("SOURCE", o.input,
                    "Block device or image file to scan, or a scan information file (then name its source with --source)")
        ->required();
    cmd->add_option("ID", o.id, "The file's id, as the id column of --tsv gives it")->required();
    cmd->add_option("--stream", o.stream, "NTFS: write this named (alternate) data stream instead of the file's data");
    cmd->add_option("--source", o.source, "With a scan file: the block device or image file it was made from");
    cmd->add_option("--partition", o.partition, "Use partition N of a whole-disk image (MBR or GPT)")
        ->check(CLI::PositiveNumber);
    cmd->footer("Parts that cannot be read are written as zeros and reported on stderr.\n"
                "Exit code: 0 the whole file written, 3 parts of it unreadable or nothing recoverable, 2 not a valid "
                "volume or scan file, 1 other errors.");
    return cmd;
}

int RunCatCommand(const CatOptions& o) {
    AppState app;
    QuietHost host(app);
    ConsoleHost::InstallStopHandler();
    if (IsScanFile(o.input)) {
        // A scan file holds the list but not the data, so a device or image is needed to read the
        // bytes.
        if (o.source.empty()) {
            std::fprintf(stderr, "tamsire: %s is a scan file: name the device or image it was made from with --source\n",
                         o.input.c_str());
            return kExitError;
        }
        switch (OpenScanInfo(host, o.input)) {
            case OpenScanResult::CannotOpen: return kExitError;
            case OpenScanResult::Invalid: return kExitInvalid;
            case OpenScanResult::Loaded: break;
        }
        if (!AttachScanSource(app, o.source, o.partition)) return kExitError;
    } else {
        if (!AttachScanSource(app, o.input, o.partition)) return kExitError;
        // Drive code 0 is the source just attached. If its size is unknown, totalSectors is 0.
        const auto bytes = VolumeByteSize(0);
        ScanTarget target;
        target.driveCode = 0;
        target.fileSystem = ProbeVolume(0);
        target.totalSectors = bytes ? *bytes / kSectorSize : 0;
        // A failed scan is reported as "not a valid volume" (exit 2).
        if (!RunScan(host, target)) return kExitInvalid;
    }

    const EntryList& entries = host.Entries();
    const size_t index = entries.FindById(o.id);
    if (index == EntryList::npos) {
        std::fprintf(stderr, "tamsire: no entry has the id %" PRIu32 "\n", o.id);
        return kExitError;
    }
    const EntryRecord& entry = entries[index];
    // Folders have no bytes to write, so asking for one is an error (exit 1).
    if (entry.IsFolder()) {
        std::fprintf(stderr, "tamsire: %" PRIu32 " is a folder\n", o.id);
        return kExitError;
    }
    EntryReader reader(*app.scanner);
    StdoutSink sink;
    ReadReport report = reader.ReadStream(entry, FromUtf8(o.stream), sink);
    // The volumes are closed before reporting, since nothing more is read from them.
    CloseVolumes();
    const std::string name = ToUtf8(entry.name);
    // Notes are printed whatever the outcome, before the errors that decide the exit code.
    for (const std::u16string& note : report.notes) std::fprintf(stderr, "tamsire: %s: %s\n", name.c_str(), ToUtf8(note).c_str());
    if (sink.error != 0) {
        // A closed pipe is not an error: something like `head` stopped reading, so the exit is 0.
        if (sink.error == EPIPE) return kExitWritten;  // the reader of the pipe had enough
        std::fprintf(stderr, "tamsire: writing to stdout failed: %s\n", std::strerror(sink.error));
        return kExitError;
    }
    // A failure means nothing could be recovered, which is exit 3.
    if (!report.failure.empty()) {
        std::fprintf(stderr, "tamsire: %s: %s\n", name.c_str(), ToUtf8(report.failure).c_str());
        return kExitUnreadable;
    }
    auto say = [&](std::u16string_view text) { std::fprintf(stderr, "tamsire: %s: %s\n", name.c_str(), ToUtf8(text).c_str()); };
    auto number = [](uint64_t n) { return FromUtf8(std::to_string(n)); };
    if (report.clustersInUse > 0) say(recovertext::Fill(ids::kClustersInUse, {number(report.clustersInUse)}));
    // A named stream's size is its own, not the file's.
    const uint64_t expected = o.stream.empty() ? report.expected : report.written;
    if (report.zeroFilled > 0 || report.written < expected) {
        // min keeps this from going below zero. For example, 10000 written with 4096 zero-filled
        // gives 5904 good bytes.
        const uint64_t good = report.written - std::min(report.written, report.zeroFilled);
        std::u16string text = recovertext::Fill(ids::kBytesRecovered, {number(good), number(expected)});
        if (report.runsOutsideVolume) text += LoadString(ids::kPartOutsideVolume);
        if (report.zeroFilled > 0) text += LoadString(ids::kMissingBytesZero);
        say(text);
        return kExitUnreadable;
    }
    return kExitWritten;
}

}  // namespace tamsire
