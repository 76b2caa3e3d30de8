#pragma once
// Runs the command-line tool as a child process and reports the peak
// memory it took, so that a test can bound memory by a count rather than
// by a clock.

#include <string>
#include <vector>

namespace tamsire::test {

struct MeasuredRun {
    int exitCode = -1;     // -1 when it did not exit normally
    long peakKib = 0;      // the child's maximum resident set size
};

// Runs the built tamsire with `args`, its output going to `outputPath`
// ("/dev/null" to throw it away) and its messages to `messagesPath`.
MeasuredRun RunTamsireMeasured(const std::vector<std::string>& args, const std::string& outputPath = "/dev/null",
                               const std::string& messagesPath = "/dev/null");

// Peak memory a child may take on these inputs: far below what the
// unbounded walks took (gigabytes), far above what a sound walk takes.
// Builds with sanitizers keep shadow memory and quarantines besides.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
inline constexpr long kPeakLimitKib = (kSanitized ? 1536 : 512) * 1024;

}  // namespace tamsire::test
