#include "Recovery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>

#include "EntryReader.h"
#include "OutputTree.h"
#include "RecoverTexts.h"
#include "SourceGuard.h"
#include "scan/SectorReader.h"
#include "scan/Strings.h"
#include "scan/TextUtil.h"
#include "scan/VolumeTable.h"

namespace tamsire {

namespace {

using namespace recovertext;

// Stop is looked at after every file, and inside a big file every this many bytes.
constexpr uint64_t kPumpEveryBytes = 8u << 20;
constexpr size_t kPumpEveryFolders = 64;

// Writes to the new file, keeping the window alive during long files.
class FileSink : public DataSink {
public:
    FileSink(int fd, ProcessHost& host) : fd_(fd), host_(host) {}
    bool Write(const uint8_t* data, size_t size) override {
        while (size > 0) {
            const ssize_t n = ::write(fd_, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error = n < 0 ? errno : EIO;
                return false;
            }
            data += n;
            size -= size_t(n);
            sincePump_ += uint64_t(n);
            position_ += uint64_t(n);
            length_ = position_;
        }
        if (sincePump_ >= kPumpEveryBytes) {
            sincePump_ = 0;
            if (!host_.PumpWaitingMessages() || host_.App().m_bAbort) {
                stopped = true;
                return false;
            }
        }
        return true;
    }
    // Leaves a hole: moves on without writing, so a sparse file stays
    // sparse and costs the destination nothing there.
    bool Skip(uint64_t count) override {
        if (count == 0) return true;
        sawHoles = true;
        if (count > uint64_t(INT64_MAX) - position_ || ::lseek(fd_, off_t(count), SEEK_CUR) < 0) {
            error = count > uint64_t(INT64_MAX) - position_ ? EFBIG : errno;
            return false;
        }
        position_ += count;
        return true;
    }
    // Gives the file its full length when it ends in a hole.
    bool Finish() {
        if (position_ == length_) return true;
        if (::ftruncate(fd_, off_t(position_)) != 0) {
            error = errno;
            return false;
        }
        length_ = position_;
        return true;
    }
    int error = 0;
    bool stopped = false;
    bool sawHoles = false;  // a failure may come from this file's size, not a full destination

private:
    int fd_;
    ProcessHost& host_;
    uint64_t sincePump_ = 0;
    uint64_t position_ = 0;
    uint64_t length_ = 0;
};

// A full or read-only destination fails every file after it: recovery stops.
bool DestinationUnusable(int error) { return error == ENOSPC || error == EDQUOT || error == EROFS; }

timespec Omitted() { return {0, UTIME_OMIT}; }

// NTFS times count 100 ns from 1601-01-01 UTC.
timespec FromFileTime(uint64_t fileTime) {
    constexpr uint64_t kUnixEpoch = 116444736000000000ULL;
    if (fileTime < kUnixEpoch) return Omitted();
    const uint64_t since = fileTime - kUnixEpoch;
    return {time_t(since / 10000000), long(since % 10000000) * 100};
}

// FAT keeps local time: date in the high half, time in the low half.
timespec FromDos(const TimeStamp& stamp) {
    const uint32_t date = stamp.high & 0xFFFF, time = stamp.low & 0xFFFF;
    const int month = int((date >> 5) & 15), day = int(date & 31);
    if (month < 1 || month > 12 || day < 1) return Omitted();
    std::tm tm{};
    tm.tm_year = int(date >> 9) + 80;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = int(time >> 11);
    tm.tm_min = int((time >> 5) & 63);
    tm.tm_sec = int(time & 31) * 2;
    tm.tm_isdst = -1;
    const time_t t = std::mktime(&tm);
    if (t == time_t(-1)) return Omitted();
    return {t, 0};
}

void EntryTimes(const EntryRecord& r, bool ntfs, timespec times[2]) {
    times[0] = ntfs ? FromFileTime(r.accessed.AsFileTime()) : FromDos(r.accessed);
    times[1] = ntfs ? FromFileTime(r.modified.AsFileTime()) : FromDos(r.modified);
}

std::u16string Number(uint64_t n) { return FromUtf8(std::to_string(n)); }

// The entry's path in the scan, names from "Root" down, for the log.
std::u16string EntryPath(const EntryList& entries, const FolderChain& chain, size_t index) {
    std::u16string path;
    for (size_t folder : chain.PathTo(chain.ParentOf(index))) path += entries[folder].name + u"/";
    return path + entries[index].name;
}

class RecoveryRun {
public:
    RecoveryRun(ProcessHost& host, const RecoverRequest& request, RecoverResult& result)
        : host_(host), app_(host.App()), entries_(host.Entries()), request_(request), result_(result),
          chain_(entries_), ntfs_(app_.FileTimesActive()) {}

    // `filterNote`: the file filter in force and what it left out, or "".
    void Run(const RecoverySet& set, const std::u16string& filterNote) {
        filterNote_ = filterNote;
        std::u16string activity = kRecoveringFiles.Text();
        if (!filterNote.empty()) activity += u" (" + filterNote + u")";
        host_.StartProcess(activity, kLogInfo, uint32_t(set.files.size()));
        totalFiles_ = uint32_t(set.files.size());
        for (size_t index : set.files) totalBytes_ += entries_[index].size;
        app_.m_bRecovering = 1;
        host_.AddLogEntry(u"", FromUtf8(request_.destination), kDestination, kLogInfo);
        result_.ran = true;
        slotOf_[0] = OutputTree::kRoot;

        CreateFolders(set.folders);
        EntryReader reader(*app_.scanner);
        for (size_t i = 0; i < set.files.size() && !Stopped(); ++i) RecoverFile(reader, set.files[i]);
        SetFolderTimes();

        result_.aborted = app_.m_bAbort != 0 && !fatal_;
        host_.AddLogEntry(u"", Summary(), u"", kLogInfo);
        if (fatal_)
            host_.AddLogEntry(u"", kProcessFailed, TimeStampText(IDS_ABORTED_ON), kLogFailure);
        else
            host_.WriteEndRow();
        host_.EndProcess();
    }

    bool OpenDestination(std::string& error) { return tree_.Open(request_.destination, error); }

private:
    bool Stopped() const { return app_.m_bAbort || quitting_ || fatal_; }

    void Pump() {
        if (!host_.PumpWaitingMessages()) quitting_ = true;
    }

    OutputTree::Slot SlotFor(size_t folderIndex) {
        if (auto it = slotOf_.find(folderIndex); it != slotOf_.end()) return it->second;
        // A chain that loops back goes under the root as one folder.
        if (!chain_.ReachesRoot(folderIndex))
            return slotOf_.emplace(folderIndex, tree_.AddFolder(OutputTree::kRoot, entries_[folderIndex].name))
                .first->second;
        // Up to the nearest folder that has its slot (the root has), then
        // down again: a folder costs the levels that are new, not its depth.
        climb_.clear();
        size_t at = folderIndex;
        for (; slotOf_.find(at) == slotOf_.end(); at = chain_.ParentOf(at)) climb_.push_back(at);
        OutputTree::Slot slot = slotOf_.at(at);
        for (auto it = climb_.rbegin(); it != climb_.rend(); ++it)
            slot = slotOf_.emplace(*it, tree_.AddFolder(slot, entries_[*it].name)).first->second;
        return slot;
    }

    void Fail(size_t index, std::u16string_view why, std::u16string_view status = kNotRecovered) {
        host_.AddLogEntry(EntryPath(entries_, chain_, index), why, status, kLogFailure);
    }

    void CreateFolders(const std::vector<size_t>& folders) {
        for (size_t n = 0; n < folders.size() && !Stopped(); ++n) {
            const size_t index = folders[n];
            const OutputTree::Slot slot = SlotFor(index);
            std::string error;
            if (!tree_.EnsureFolder(slot, error)) {
                ++result_.foldersFailed;
                Fail(index, FromUtf8(error));
            } else {
                ++result_.folders;
                created_.emplace_back(slot, index);
            }
            if (n % kPumpEveryFolders == kPumpEveryFolders - 1) Pump();
        }
    }

    // Creates one file and fills it with what `read` gives. Returns the
    // report of a file written and closed, or nothing (the failure has been
    // logged, or Stop was pressed; no partial file is left behind).
    template <typename Read>
    std::optional<ReadReport> WriteFile(size_t index, OutputTree::Slot folder, std::u16string_view name, Read read) {
        OutputTree::NewFile file;
        std::string error;
        int errnoValue = 0;
        if (!tree_.CreateFile(folder, name, file, error, errnoValue)) {
            FileFailed(index, Fill(ids::kCannotCreateFile, {FromUtf8(error)}), errnoValue);
            return std::nullopt;
        }
        FileSink sink(file.fd, host_);
        ReadReport report = read(sink);
        if (!report.sinkStopped && sink.error == 0) sink.Finish();
        if (sink.stopped || (report.sinkStopped && sink.error == 0)) {
            // Stopped inside a long file: an incomplete file is not left behind.
            tree_.DiscardFile(file);
            if (!host_.App().m_bAbort) quitting_ = true;
            return std::nullopt;
        }
        if (sink.error != 0) {
            tree_.DiscardFile(file);
            // A file with holes that does not fit (a huge sparse file on a
            // destination that cannot keep holes) fails alone: the room it
            // took is free again for the files after it.
            const bool thisFileOnly = sink.sawHoles && (sink.error == ENOSPC || sink.error == EFBIG);
            FileFailed(index, Fill(ids::kWriteFailed, {FromUtf8(std::strerror(sink.error))}),
                       thisFileOnly ? 0 : sink.error);
            return std::nullopt;
        }
        if (!report.failure.empty()) {
            tree_.DiscardFile(file);
            FileFailed(index, report.failure, 0);
            return std::nullopt;
        }
        timespec times[2];
        EntryTimes(entries_[index], ntfs_, times);
        ::futimens(file.fd, times);
        if (!tree_.CloseFile(file, error)) {
            tree_.DiscardFile(file);
            FileFailed(index, Fill(ids::kWriteFailed, {FromUtf8(error)}), 0);
            return std::nullopt;
        }
        lastName_ = file.name;
        return report;
    }

    void RecoverFile(EntryReader& reader, size_t index) {
        const EntryRecord& r = entries_[index];
        const OutputTree::Slot folder = SlotFor(chain_.ParentOf(index));
        const auto report = WriteFile(index, folder, r.name, [&](DataSink& sink) { return reader.Read(r, sink); });
        if (!report) return;
        ++result_.recovered;
        result_.bytes += report->written - report->skipped;
        unreadableOfFile_ = 0;
        bool warned = ReportWarnings(index, *report);
        if (request_.namedStreams) warned = RecoverStreams(reader, index, folder) || warned;
        if (warned) ++result_.partly;
        if (unreadableOfFile_ > 0) ++result_.unreadable;
        ShowProgress();
    }

    // "12 Files Recovered (12 of 60 files, 1.5 of 20 MB)": files done
    // (written or not) and bytes written, then Stop gets its chance.
    void ShowProgress() {
        if (app_.m_bAbort) return;
        // The "Files Recovered" counter, then how far the whole run is.
        const uint32_t done = result_.recovered + result_.failed;
        host_.SetProgressCaption(Number(result_.recovered) + u" " + LoadString(IDS_FILES_RECOVERED) + u" (" +
                                 Fill(ids::kRecoverProgress, {Number(done), Number(totalFiles_),
                                                              Megabytes(result_.bytes), Megabytes(totalBytes_)}) +
                                 u")");
        host_.StepProgress();
        Pump();
    }

    static std::u16string Megabytes(uint64_t bytes) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", double(bytes) / 1e6);
        return FromUtf8(text);
    }

    // NTFS alternate streams, each beside the file as "name:stream".
    // True when something needed a log row beyond the stream's own.
    bool RecoverStreams(EntryReader& reader, size_t index, OutputTree::Slot folder) {
        const EntryRecord& r = entries_[index];
        const std::string fileName = lastName_;
        bool warned = false;
        for (const std::u16string& stream : reader.StreamNames(r)) {
            const auto report = WriteFile(index, folder, r.name + u":" + stream,
                                          [&](DataSink& sink) { return reader.ReadStream(r, stream, sink); });
            if (!report) {
                warned = true;
                if (Stopped()) break;
                continue;
            }
            ++result_.streams;
            result_.bytes += report->written - report->skipped;
            host_.AddLogEntry(EntryPath(entries_, chain_, index),
                              Fill(ids::kStreamWrittenAs, {stream, FromUtf8(lastName_)}), kNamedStream, kLogInfo);
            ReadReport checked = *report;
            checked.expected = report->written;  // a stream's size is its own, not the file's
            warned = ReportWarnings(index, checked) || warned;
        }
        lastName_ = fileName;
        return warned;
    }

    void FileFailed(size_t index, std::u16string_view why, int errnoValue) {
        ++result_.failed;
        Fail(index, why);
        if (DestinationUnusable(errnoValue)) {
            fatal_ = true;
            host_.AddLogEntry(FromUtf8(request_.destination), FromUtf8(std::strerror(errnoValue)), kProcessFailed,
                              kLogFailure);
            return;
        }
        ShowProgress();
    }

    // Log rows for a file written incompletely or from clusters that other
    // files own now. True when there was any.
    bool ReportWarnings(size_t index, const ReadReport& report) {
        bool any = false;
        const std::u16string path = EntryPath(entries_, chain_, index);
        const uint64_t good = report.written - std::min(report.written, report.zeroFilled);
        if (report.written < report.expected || report.zeroFilled > 0) {
            ++unreadableOfFile_;
            std::u16string text = Fill(ids::kBytesRecovered, {Number(good), Number(report.expected)});
            if (report.runsOutsideVolume) text += LoadString(ids::kPartOutsideVolume);
            if (report.zeroFilled > 0) text += LoadString(ids::kMissingBytesZero);
            host_.AddLogEntry(path, text, kRecoveredPartly, kLogFailure);
            any = true;
        }
        if (report.clustersInUse > 0) {
            host_.AddLogEntry(path, Fill(ids::kClustersInUse, {Number(report.clustersInUse)}), kMayBeOverwritten,
                              kLogFailure);
            any = true;
        }
        for (const std::u16string& note : report.notes) {
            host_.AddLogEntry(path, note, kRecoveredWithWarning, kLogInfo);
            any = true;
        }
        return any;
    }

    void SetFolderTimes() {
        // Last: writing the files changed the folders' times.
        for (const auto& [slot, index] : created_) {
            timespec times[2];
            EntryTimes(entries_[index], ntfs_, times);
            tree_.SetFolderTimes(slot, times);
        }
    }

    std::u16string Summary() const {
        const std::u16string summary = Fill(result_.streams ? ids::kRecoverySummaryStreams : ids::kRecoverySummary,
                    {Number(result_.recovered), Number(result_.bytes), Number(result_.partly), Number(result_.failed),
                     Number(result_.folders), Number(result_.streams), Number(result_.unreadable)});
        std::u16string text = summary;
        if (result_.foldersFailed > 0) text += u", " + Fill(ids::kFoldersNotCreated, {Number(result_.foldersFailed)});
        return filterNote_.empty() ? text : text + u" (" + filterNote_ + u")";
    }

    ProcessHost& host_;
    AppState& app_;
    const EntryList& entries_;
    const RecoverRequest& request_;
    RecoverResult& result_;
    FolderChain chain_;
    bool ntfs_;  // the records keep file times (NTFS, exFAT), not DOS dates
    OutputTree tree_;
    std::unordered_map<size_t, OutputTree::Slot> slotOf_;
    std::vector<size_t> climb_;  // reused by SlotFor
    std::vector<std::pair<OutputTree::Slot, size_t>> created_;
    std::string lastName_;  // the name the last file written got
    uint32_t unreadableOfFile_ = 0;
    uint32_t totalFiles_ = 0;
    uint64_t totalBytes_ = 0;
    std::u16string filterNote_;  // the current file's pieces (data, streams) with unreadable bytes
    bool quitting_ = false;
    bool fatal_ = false;
};

// "File filter: only *.doc; *.txt, 60 files left out".
std::u16string FilterNote(const FileFilter& filter, size_t leftOut) {
    std::u16string texts;
    for (const std::u16string& t : filter.Texts()) texts += (texts.empty() ? u"" : u"; ") + t;
    return Fill(filter.Mode() == FilterMode::Include ? ids::kFilterOnly : ids::kFilterExcept,
                {texts, Number(leftOut)});
}

// Makes sure the destination is a folder that may be written, creating it
// when asked. False after telling the user why not.
bool PrepareDestination(ProcessHost& host, const VolumeSource& source, const RecoverRequest& request,
                        RecoverResult& result) {
    auto refuse = [&](const std::string& message, bool guard) {
        result.message = message;
        result.refused = guard;
        host.AddLogEntry(kRecoveringFiles, FromUtf8(message), kProcessFailed, kLogFailure);
        host.ShowMessage(FromUtf8(message));
        return false;
    };
    bool goAhead = request.allowUnprovenDestination;
    // True when `folder` may be written; otherwise the refusal has been told.
    auto guardAllows = [&](const std::string& folder) {
        const GuardVerdict v = CheckDestination(source, folder);
        if (!v.refused) return true;
        if (v.unproven) {
            if (!goAhead && request.confirmUnprovenDestination) goAhead = request.confirmUnprovenDestination(v.reason);
            if (goAhead) {
                host.AddLogEntry(kRecoveringFiles, FromUtf8(v.reason), LoadString(ids::kUnprovenGoingAhead), kLogInfo);
                return true;
            }
            if (!request.unprovenOption.empty())
                return refuse(v.reason + " " + ToUtf8(Fill(ids::kUnprovenOptionHint, {FromUtf8(request.unprovenOption)})),
                              true);
        }
        return refuse(v.reason, true);
    };
    const std::string& destination = request.destination;
    auto text = [](uint32_t id, std::initializer_list<std::u16string_view> args) { return ToUtf8(Fill(id, args)); };
    if (destination.empty()) return refuse(text(ids::kNoDestination, {}), false);
    struct stat st{};
    if (::stat(destination.c_str(), &st) != 0) {
        const int error = errno;
        if (error != ENOENT || !request.createDestination)
            return refuse(destination + ": " + std::strerror(error), false);
        // Even creating the folder writes to the file system that holds it.
        std::string parent = std::filesystem::path(destination).parent_path().string();
        if (parent.empty()) parent = ".";
        if (!guardAllows(parent)) return false;
        if (::mkdir(destination.c_str(), 0755) != 0)
            return refuse(text(ids::kCannotCreateDestination, {FromUtf8(destination), FromUtf8(std::strerror(errno))}),
                          false);
    } else if (!S_ISDIR(st.st_mode)) {
        return refuse(text(ids::kNotAFolder, {FromUtf8(destination)}), false);
    }
    return guardAllows(destination);
}

}  // namespace

RecoverResult RecoverEntries(ProcessHost& host, const RecoverRequest& request) {
    RecoverResult result;
    AppState& app = host.App();
    auto tell = [&](std::u16string_view message) {
        result.message = ToUtf8(message);
        host.ShowMessage(message);
        return result;
    };
    if (!app.scanner || host.Entries().Empty()) return tell(kNoScan);
    const RecoverySet set = SelectForRecovery(host.Entries(), request.scope, request.filter);
    // A filter set long ago and forgotten must not drop files silently.
    std::u16string filterNote;
    if (request.filter && !request.filter->Empty()) {
        const size_t unfiltered = SelectForRecovery(host.Entries(), request.scope, nullptr).files.size();
        filterNote = FilterNote(*request.filter, unfiltered - std::min(unfiltered, set.files.size()));
        result.filterNote = ToUtf8(filterNote);
    }
    if (set.files.empty() && set.folders.empty()) {
        if (!filterNote.empty()) return tell(kNothingToRecover.Text() + u" (" + filterNote + u")");
        return tell(kNothingToRecover);
    }
    // A scan read back from a file reads only from a source that has been
    // checked against what the file remembers of its volume.
    if (app.origin.fromScanFile && !app.origin.sourceChecked) return tell(kDriveUnavailable);
    auto source = VolumeTable::Lookup(app.scanner->driveCode);
    if (!source) return tell(kDriveUnavailable);
    // A container's volume offsets are inside the disk it holds: all of its
    // file is what must not be written to.
    if (IsContainerKind(VolumeSourceKind(app.scanner->driveCode))) source->byteOffset = source->byteLength = 0;
    if (!PrepareDestination(host, *source, request, result)) return result;

    RecoveryRun run(host, request, result);
    std::string error;
    if (!run.OpenDestination(error)) {
        result.message = error;
        host.ShowMessage(FromUtf8(error));
        return result;
    }
    run.Run(set, filterNote);
    return result;
}

}  // namespace tamsire
