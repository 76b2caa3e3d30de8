#pragma once
// The message log as a text report: a header, then each row's activity and
// its indented text and status, CR LF line ends, UTF-8 (this system's code
// page), no byte-order mark.

#include <string>
#include <vector>

namespace tamsire {

struct LogRowText {
    std::u16string activity, text, status;
};

std::string BuildLogReport(const std::vector<LogRowText>& rows, const std::u16string& title);

// The file the report goes to: the chosen name with ".Txt" appended always.
std::string LogReportPath(const std::string& chosenPath);

}  // namespace tamsire
