#pragma once
// Fixture images: kept compressed in tests/fixtures, unpacked on demand.

#include <string>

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

}  // namespace tamsire::test
