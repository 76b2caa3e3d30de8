#pragma once
// Scanning a fixture image for recovery tests, and looking at what landed
// in the destination folder.

#include <map>
#include <string>
#include <string_view>

#include "recover/Recovery.h"
#include "scan/AppState.h"
#include "support/Fixtures.h"
#include "support/RecordingHost.h"

namespace tamsire::test {

// Scans `imagePath` (FAT or NTFS, as the probe says) at drive code 0.
class ScannedImage {
public:
    explicit ScannedImage(const std::string& imagePath);
    AppState app;
    RecordingHost host{app};
    bool found = false;

    // Index of the first entry with this path ("dir/name"), or npos.
    size_t IndexOf(const std::string& path) const;
    RecoverResult Recover(const std::string& destination, RecoverScope scope = RecoverScope::All,
                          const FileFilter* filter = nullptr);
};

// Recovers everything `scan` found into a new folder, expecting the run to
// happen with no failed and no partly recovered file, and gives the files
// written there (use inside ASSERT_NO_FATAL_FAILURE).
void RecoverAllCleanly(ScannedImage& scan, std::map<std::string, std::string>& files);

// Every regular file below `root`, by path relative to it.
std::map<std::string, std::string> FilesBelow(const std::string& root);
std::string Md5(const std::string& bytes);
std::string ReadWhole(const std::string& path);
// What `yes LINE | head -c SIZE` writes: the fixture scripts' file content.
std::string Repeated(const std::string& line, size_t size);
// Runs a shell command; true when it exits 0.
bool Shell(const std::string& command);
// Rows of the log whose status is `status`, as "activity: text" (UTF-8).
std::vector<std::string> RowsWithStatus(const RecordingHost& host, std::u16string_view status);
// A text constant of the program as a string (it may be a fixed text or
// one looked up in the string table).
inline std::u16string Text(std::u16string_view text) { return std::u16string(text); }

}  // namespace tamsire::test
