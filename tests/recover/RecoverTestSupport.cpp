/*
 * Scans a fixture image for the recovery tests and reads back what recovery wrote. ScannedImage
 * registers the image under drive code 0, probes its file system and runs the scan into its
 * RecordingHost. IndexOf and Recover then work on the host's entry list, and Recover hands a
 * RecoverRequest to RecoverEntries. Every instance assigns the same drive code 0 slot. Md5 and
 * Shell go through external commands.
 */
#include "RecoverTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "drives/ScanStart.h"
#include "scan/SectorReader.h"
#include "scan/TextUtil.h"
#include "scan/VolumeProbe.h"
#include "scan/VolumeTable.h"

namespace tamsire::test {

namespace fs = std::filesystem;

ScannedImage::ScannedImage(const std::string& imagePath) {
    VolumeTable::Assign(0, VolumeSource{imagePath, 0, 0});
    ScanTarget target;
    target.driveCode = 0;
    target.fileSystem = ProbeVolume(0);
    std::error_code ec;
    // Integer division drops a trailing partial sector.
    target.totalSectors = fs::file_size(imagePath, ec) / kSectorSize;
    found = RunScan(host, target);
}

size_t ScannedImage::IndexOf(const std::string& path) const {
    const EntryList& list = host.Entries();
    for (size_t i = 0; i < list.Size(); ++i) {
        std::string p;
        size_t at = i;
        // Walks parent ids upward, prepending names until it reaches index 0, whose name is not
        // added, or a parent that is not found. For dir1/dir2 the walk gives "dir2", then
        // "dir1/dir2". The 1000-step cap ends looping parent links.
        for (int depth = 0; depth < 1000 && at != 0 && at != EntryList::npos; ++depth) {
            p = p.empty() ? ToUtf8(list[at].name) : ToUtf8(list[at].name) + "/" + p;
            at = list.FindFolderById(list[at].parentId);
        }
        if (p == path) return i;
    }
    return EntryList::npos;
}

RecoverResult ScannedImage::Recover(const std::string& destination, RecoverScope scope, const FileFilter* filter) {
    RecoverRequest request;
    request.scope = scope;
    request.destination = destination;
    request.filter = filter;
    return RecoverEntries(host, request);
}

// If an assertion fails, files keeps whatever it held before.
void RecoverAllCleanly(ScannedImage& scan, std::map<std::string, std::string>& files) {
    const std::string out = TempDir();
    const RecoverResult result = scan.Recover(out);
    ASSERT_TRUE(result.ran);
    EXPECT_EQ(result.failed, 0u);
    EXPECT_EQ(result.partly, 0u);
    files = FilesBelow(out);
}

std::map<std::string, std::string> FilesBelow(const std::string& root) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    // An error ends the walk and keeps what was gathered. Folders are not listed, so an empty
    // folder leaves no entry.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) files[fs::relative(it->path(), root).string()] = ReadWhole(it->path().string());
    return files;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string Md5(const std::string& bytes) {
    const fs::path tmp = fs::path(TempDir()) / "md5-input";
    std::ofstream(tmp, std::ios::binary) << bytes;
    FILE* pipe = ::popen(("md5sum '" + tmp.string() + "'").c_str(), "r");
    char sum[33] = {};
    if (pipe) {
        // md5sum starts its line with the 32 hex digits. A short read or a failed popen gives an
        // empty string.
        if (std::fread(sum, 1, 32, pipe) != 32) sum[0] = 0;
        ::pclose(pipe);
    }
    return sum;
}

std::string Repeated(const std::string& line, size_t size) {
    std::string out;
    while (out.size() < size) out += line + "\n";
    // For example, Repeated("ab", 7) builds "ab\nab\nab\n" and cuts it to "ab\nab\na".
    out.resize(size);
    return out;
}

bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::vector<std::string> RowsWithStatus(const RecordingHost& host, std::u16string_view status) {
    std::vector<std::string> out;
    for (const LogRow& row : host.rows)
        if (row.status == status) out.push_back(ToUtf8(row.activity) + ": " + ToUtf8(row.text));
    return out;
}

}  // namespace tamsire::test
