/*
 * Keeps all temporary folders and unpacked fixtures under one directory, made by mkdtemp on first
 * use and removed with everything in it when its static holder is destroyed at exit. FixtureImage
 * decompresses a gzip fixture through the shell once per name and caches the path. RunCli,
 * RunCliWithMessages and CaptureCommand run a command through popen and collect its standard
 * output.
 */
#include "Fixtures.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

namespace tamsire::test {

namespace fs = std::filesystem;

namespace {
// mkdtemp fills in the XXXXXX in place, hence the mutable string. If it fails, path stays empty
// and the destructor removes nothing.
struct TempRoot {
    fs::path path;
    TempRoot() {
        std::string pattern = (fs::temp_directory_path() / "tamsire-test-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~TempRoot() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};
// A function-local static, made on the first call and destroyed at process exit, which deletes the
// whole tree.
TempRoot& Root() {
    static TempRoot root;
    return root;
}
}  // namespace

std::string TempDir() {
    // The counter makes successive calls return d0, d1, and so on, so no folder is handed out
    // twice in one process.
    static int counter = 0;
    fs::path dir = Root().path / ("d" + std::to_string(counter++));
    fs::create_directories(dir);
    return dir.string();
}

std::string FixtureImage(const std::string& name) {
    static std::map<std::string, std::string> unpacked;
    // A name already unpacked returns its earlier path without running gzip again.
    if (auto it = unpacked.find(name); it != unpacked.end()) return it->second;
    const fs::path packed = fs::path(TAMSIRE_FIXTURES) / (name + ".gz");
    if (!fs::exists(packed)) {
        ADD_FAILURE() << "missing fixture " << packed;
        return {};
    }
    const fs::path image = Root().path / name;
    fs::create_directories(image.parent_path());  // names may carry a folder ("dftt/...")
    // Both paths are wrapped in single quotes for the shell.
    const std::string command = "gzip -dc '" + packed.string() + "' > '" + image.string() + "'";
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << "cannot unpack " << packed;
        return {};
    }
    // A name is recorded only after gzip succeeds, so a failed unpack is tried again on the next
    // call.
    unpacked[name] = image.string();
    return image.string();
}

namespace {
// Reads a child's stdout to the end; returns its exit status.
int ReadAll(const std::string& command, std::string& out) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buf[65536];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, got);
    // pclose returns the child's wait status, not its exit code, which is why callers decode it
    // with WIFEXITED and WEXITSTATUS.
    return ::pclose(pipe);
}
}  // namespace

CliResult RunCli(const std::string& args) {
    CliResult result;
    // Standard error is discarded, so out holds standard output alone.
    const int status = ReadAll(std::string(TAMSIRE_CLI) + " " + args + " 2>/dev/null", result.out);
    // The exit code is -1 when popen failed or the child did not exit normally, for example when a
    // signal ended it.
    result.exitCode = (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    return result;
}

CliResult RunCliWithMessages(const std::string& args) {
    CliResult result;
    // 2>&1 sends messages into the same pipe, so they appear interleaved with the output.
    const int status = ReadAll(std::string(TAMSIRE_CLI) + " " + args + " 2>&1", result.out);
    result.exitCode = (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string CaptureCommand(const std::string& command) {
    std::string out;
    // The child's exit status is ignored here.
    ReadAll(command, out);
    return out;
}

std::vector<std::string> SplitText(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

}  // namespace tamsire::test
