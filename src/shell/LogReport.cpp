#include "LogReport.h"

#include "scan/TextUtil.h"

namespace tamsire {

std::string BuildLogReport(const std::vector<LogRowText>& rows, const std::u16string& title) {
    const std::string dashes19(19, '-');
    const std::string indent(20, ' ');
    std::string out = dashes19 + ToUtf8(title) + dashes19 + "\r\n\r\n";
    bool first = true;
    for (const LogRowText& row : rows) {
        if (!row.activity.empty()) {
            // Only rows that open a new activity are separated; end rows
            // (no activity) run on under the row that started them.
            if (!first) out += std::string(79, '-') + "\r\n";
            out += ToUtf8(row.activity) + "\r\n";
        }
        if (!row.text.empty()) out += indent + ToUtf8(row.text) + "\r\n";
        if (!row.status.empty()) out += indent + ToUtf8(row.status) + "\r\n";
        first = false;
    }
    return out;
}

std::string LogReportPath(const std::string& chosenPath) { return chosenPath + ".Txt"; }

}  // namespace tamsire
