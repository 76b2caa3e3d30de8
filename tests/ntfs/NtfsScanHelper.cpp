/*
 * Runs the scan start on an NTFS image for tests and answers lookups on what it listed. Each
 * constructor assigns the image to volume 0 of the volume table, read through a given byte source
 * when one is passed, then scans it with the recording host and keeps RunScan's result in `found`.
 * The lookups rebuild slash-joined paths from the host's entry list by following parent ids, then
 * search those paths or count ids.
 */
#include "NtfsScanHelper.h"

#include "drives/ScanStart.h"
#include "scan/SectorReader.h"
#include "scan/TextUtil.h"
#include "scan/VolumeTable.h"

#include <filesystem>

namespace tamsire::test {

NtfsScan::NtfsScan(const std::string& imagePath, int stopAfterPumps) { Run(imagePath, nullptr, stopAfterPumps); }

NtfsScan::NtfsScan(const std::string& imagePath, std::shared_ptr<ByteSource> source) {
    Run(imagePath, std::move(source), -1);
}

void NtfsScan::Run(const std::string& imagePath, std::shared_ptr<ByteSource> source, int stopAfterPumps) {
    VolumeTable::Assign(0, VolumeSource{imagePath, 0, 0}, std::move(source));
    ScanTarget target;
    target.driveCode = 0;
    target.fileSystem = "NTFS";
    std::error_code ec;
    // The error_code overload of file_size does not throw when the size cannot be read; integer
    // division drops any partial last sector.
    target.totalSectors = std::filesystem::file_size(imagePath, ec) / kSectorSize;
    // The source-taking constructor passes -1 here.
    host.stopAfterPumps = stopAfterPumps;
    found = RunScan(host, target);
}

std::vector<std::string> NtfsScan::Paths() const {
    const EntryList& list = Entries();
    std::vector<std::string> paths(list.Size());
    for (size_t i = 0; i < list.Size(); ++i) {
        std::string path;
        size_t at = i;
        // Parent chains are short; a bound keeps a broken chain finite.
        for (int depth = 0; depth < 1000 && at != 0 && at != EntryList::npos; ++depth) {
            // Each step puts the parent's name in front: for "b" under "a" under the root, the
            // path goes "b" then "a/b".
            path = path.empty() ? ToUtf8(list[at].name) : ToUtf8(list[at].name) + "/" + path;
            at = list.FindFolderById(list[at].parentId);
        }
        paths[i] = path;
    }
    return paths;
}

size_t NtfsScan::IndexOf(const std::string& path) const {
    // Every call rebuilds all paths, so each lookup costs a full Paths() pass.
    const auto paths = Paths();
    for (size_t i = 0; i < paths.size(); ++i)
        if (paths[i] == path) return i;
    return EntryList::npos;
}

const EntryRecord* NtfsScan::ByPath(const std::string& path) const {
    const size_t i = IndexOf(path);
    // The pointer points into the host's entry list.
    return i == EntryList::npos ? nullptr : &Entries()[i];
}

size_t NtfsScan::CountId(uint32_t id) const {
    size_t n = 0;
    for (const EntryRecord& r : Entries())
        if (r.id == id) ++n;
    return n;
}

}  // namespace tamsire::test
