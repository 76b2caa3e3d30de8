/*
 * Starts the command-line tool in a forked child with its output and messages sent to files. Waits
 * for it and reports its exit code and peak resident memory from wait4.
 */
#include "MeasuredRun.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tamsire::test {

MeasuredRun RunTamsireMeasured(const std::vector<std::string>& args, const std::string& outputPath,
                               const std::string& messagesPath) {
    std::vector<std::string> all{TAMSIRE_CLI};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // execv needs non-const pointers, which point into `all`, so it must outlive the call.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    MeasuredRun result;
    const pid_t child = ::fork();
    // A failed fork returns exit code -1 and peak 0.
    if (child < 0) return result;
    if (child == 0) {
        const int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(messagesPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Failing to open either file, or to exec, makes the child exit with 127.
        if (out < 0 || err < 0) ::_exit(127);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child) return result;
    result.peakKib = usage.ru_maxrss;
    // A child ended by a signal keeps exit code -1.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

}  // namespace tamsire::test
