#pragma once
// Fixture images: kept compressed in tests/fixtures, unpacked on demand.

#include <string>
#include <vector>

namespace tamsire::test {

// Unpacks tests/fixtures/<name>.gz (once per test process) into a temporary
// folder and returns the image's path. Fails the test when it is missing.
std::string FixtureImage(const std::string& name);

// A fresh temporary folder, removed at process exit.
std::string TempDir();

// Runs the command-line tool with `args`; returns its exit code and stdout.
struct CliResult {
    int exitCode = -1;
    std::string out;
};
CliResult RunCli(const std::string& args);
// The same with what it says on stderr in `out` too.
CliResult RunCliWithMessages(const std::string& args);

// Runs a shell command and returns what it printed on stdout.
std::string CaptureCommand(const std::string& command);
// `text` cut at every `separator` (a trailing separator gives no empty part).
std::vector<std::string> SplitText(const std::string& text, char separator);

}  // namespace tamsire::test
